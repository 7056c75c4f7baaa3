// Reading what an X server shows, for the tests that play the real game in a
// real window.
#pragma once

#include <string>

#include "kit/pictures/png_codec.h"

namespace testscreen {

// The whole root window of the display (":N") as opaque RGBA.
bool GrabXScreen(const std::string& display, kit::RgbaPicture* picture, std::string* why);

// A window's legacy title property (WM_NAME), decoded as its type says, in UTF-8.
bool ReadLegacyWindowTitle(const std::string& display, unsigned long window, std::string* utf8, std::string* why);

}  // namespace testscreen
