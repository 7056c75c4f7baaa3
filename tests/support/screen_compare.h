// Comparing captured screens with reference images.
#pragma once

#include <string>

#include "kit/pictures/png_codec.h"

namespace testscreen {

bool ReadPngFile(const std::string& path, kit::RgbaPicture* picture, std::string* why);

struct Difference {
    bool sameSize = false;
    long pixels = 0;  // pixels with a colour channel off by more than the tolerance
    int worst = 0;    // the largest channel difference
};

// Alpha is left out: captures are opaque.
Difference Compare(const kit::RgbaPicture& a, const kit::RgbaPicture& b, int channelTolerance);

}  // namespace testscreen
