// The pictures the scenes after the title load whole, in the order a player
// meets them: decoded while the title shows, they cost their first scene
// nothing.
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& PicturesLoadedAfterTheTitle();

// The title's own picture, decoded while the kit starts.
const std::vector<std::string>& PicturesOfTheFirstScene();
