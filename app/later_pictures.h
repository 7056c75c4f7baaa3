// The pictures the scenes after the title load whole, in the order a player
// meets them, with the largest scale each is drawn at: decoded while the title
// shows, they cost their first scene nothing, and those only drawn small are
// kept small.
#pragma once

#include <string>
#include <vector>

#include "kit/pictures/picture_preloader.h"

const std::vector<kit::PictureToPreload>& PicturesLoadedAfterTheTitle();

// The title's own picture, decoded while the kit starts.
const std::vector<kit::PictureToPreload>& PicturesOfTheFirstScene();

// The sounds the scenes after the title load, in the order a player meets
// them: decoded while the title shows, like the pictures.
const std::vector<std::string>& SoundsLoadedAfterTheTitle();

// The font files of the scenes after the title that the title does not load.
const std::vector<std::string>& FontsLoadedAfterTheTitle();
