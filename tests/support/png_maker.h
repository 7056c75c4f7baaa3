// Builds PNG files byte by byte for tests, so every colour type, bit depth
// and kind of damage can be made exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

struct PngLayout {
    int width = 1, height = 1;
    int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;
    std::vector<uint8_t> rows;  // packed sample rows without filter bytes
    std::vector<uint8_t> palette;  // RGB triples
    std::vector<uint8_t> transparency;  // tRNS contents
};

std::vector<uint8_t> Encode(const PngLayout& layout);

// An 8-bit RGBA PNG of the given straight-alpha pixels (0xAARRGGBB).
std::vector<uint8_t> Rgba(int width, int height, const std::vector<uint32_t>& argb);

// Writes bytes to a file in the build's test-files folder; returns its path.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace testpng
