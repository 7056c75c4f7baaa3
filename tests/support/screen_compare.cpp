/*
 * Loads PNG files as pixels and measures how far two pictures differ, comparing pixels only when
 * the sizes match.
 */
#include "tests/support/screen_compare.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace testscreen {

bool ReadPngFile(const std::string& path, kit::RgbaPicture* picture, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also yields no bytes, so missing and empty files both end here.
    if (bytes.empty()) {
        *why = "cannot read " + path;
        return false;
    }
    return kit::DecodePng(bytes.data(), bytes.size(), picture, why);
}

Difference Compare(const kit::RgbaPicture& a, const kit::RgbaPicture& b, int channelTolerance) {
    Difference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
    if (!d.sameSize) return d;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int most = 0;
        // Alpha is left out. Colours (10, 20, 30) and (12, 20, 25) give 5, which counts as a
        // differing pixel at tolerance 4 but not at 5.
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        d.worst = std::max(d.worst, most);
        d.pixels += most > channelTolerance;
    }
    return d;
}

}  // namespace testscreen
