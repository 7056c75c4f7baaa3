// PNG reading and writing through libpng. Any colour type and bit depth reads
// as 8-bit straight-alpha RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Pictures larger than this are refused before any pixel memory is taken.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes a whole PNG file held in memory; on failure returns false and says
// why in *why. Never reads outside data[0..size).
bool DecodePng(const uint8_t* data, size_t size, RgbaPicture* out, std::string* why);

// Writes 0x00RRGGBB pixels (rows of width) as an RGB PNG file.
bool WritePngRgb(const char* path, const uint32_t* pixels, int width, int height, std::string* why);

// Writes straight-alpha RGBA bytes (rows of width * 4) as an RGBA PNG file.
bool WritePngRgba(const char* path, const uint8_t* rgba, int width, int height, std::string* why);

}  // namespace kit
