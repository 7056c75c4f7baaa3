// What the scenes after the title load and the title does not, gathered from
// the scenes' own tables (scene_files.h) in the order a player meets them:
// decoded while the title shows, it costs those scenes nothing at their
// hand-over. Pictures come with the largest scale each is drawn at, so those
// only drawn small are kept small.
#pragma once

#include <string>
#include <vector>

#include "kit/pictures/picture_preloader.h"

const std::vector<kit::PictureToPreload>& PicturesLoadedAfterTheTitle();

// The title's own picture, decoded while the kit starts.
const std::vector<kit::PictureToPreload>& PicturesOfTheFirstScene();

const std::vector<std::string>& SoundsLoadedAfterTheTitle();
const std::vector<std::string>& FontsLoadedAfterTheTitle();
