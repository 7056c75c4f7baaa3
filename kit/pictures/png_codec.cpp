/*
 * Converts between PNG and plain 8-bit pixel arrays with libpng's simplified API, whose png_image
 * struct holds the state of a single call. Reading goes in two steps: the header is parsed first
 * so the size can be checked, then the pixels are decoded into a buffer sized from it. Both
 * writers end in WritePng, the RGB one after repacking its words into bytes. *why is written on
 * failure alone.
 */
#include "kit/pictures/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace kit {

bool DecodePng(const uint8_t* data, size_t size, RgbaPicture* out, std::string* why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!data || size == 0) {
        *why = "empty file";
        return false;
    }
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *why = image.message;
        png_image_free(&image);
        return false;
    }
    // Both limits matter: 16384x4096 is exactly 2^26 pixels and passes, while 16384x16384 keeps to
    // the side limit but has four times too many. The product is taken in 64 bits.
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        int64_t{image.width} * image.height > kMaxImagePixels) {
        *why = "picture too large (" + std::to_string(image.width) + "x" + std::to_string(image.height) + ")";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Without this libpng takes 16-bit samples as linear light and darkens them.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        *why = image.message;
        png_image_free(&image);
        return false;
    }
    // *out is first touched here, so a failed decode leaves the caller's picture as it was.
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba = std::move(pixels);
    png_image_free(&image);
    return true;
}

namespace {

bool WritePng(const char* path, png_uint_32 format, const uint8_t* bytes, int width, int height, std::string* why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // The stride counts components, 3 or 4 per pixel by format, and assumes rows without padding.
    if (!png_image_write_to_file(&image, path, 0, bytes, static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)), nullptr)) {
        *why = image.message;
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

}  // namespace

bool WritePngRgb(const char* path, const uint32_t* pixels, int width, int height, std::string* why) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        // The top byte is dropped: 0x00123456 becomes 0x12, 0x34, 0x56.
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return WritePng(path, PNG_FORMAT_RGB, rgb.data(), width, height, why);
}

bool WritePngRgba(const char* path, const uint8_t* rgba, int width, int height, std::string* why) {
    return WritePng(path, PNG_FORMAT_RGBA, rgba, width, height, why);
}

}  // namespace kit
