// Reading what an X server shows, for the tests that play the real game in a
// real window.
#pragma once

#include <string>

#include "kit/pictures/png_codec.h"

namespace testscreen {

// The whole root window of the display (":N") as opaque RGBA.
bool GrabXScreen(const std::string& display, kit::RgbaPicture* picture, std::string* why);

}  // namespace testscreen
