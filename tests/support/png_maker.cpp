/*
 * Builds a PNG in memory chunk by chunk: signature, header, optional palette and transparency, one
 * compressed data chunk, end marker. Encode copies the layout's fields into the file without
 * checking that they agree, so a test can describe a picture that a decoder should refuse. Rgba
 * fills in a layout for Encode, and WriteTemp puts finished or deliberately damaged bytes on disk.
 */
#include "tests/support/png_maker.h"

#include <zlib.h>

#include <cstdio>

#include "tests/support/scratch_dir.h"

namespace testpng {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written because the CRC covers the type and data but not the
    // length. IEND, with no data, gets length 0 and a CRC over its four letters.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

int Channels(int colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

}  // namespace

std::vector<uint8_t> Encode(const PngLayout& layout) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, layout.width);
    Put32(header, layout.height);
    header.insert(header.end(), {static_cast<uint8_t>(layout.bitDepth), static_cast<uint8_t>(layout.colourType), 0, 0, 0});
    Chunk(out, "IHDR", header);
    if (!layout.palette.empty()) Chunk(out, "PLTE", layout.palette);
    if (!layout.transparency.empty()) Chunk(out, "tRNS", layout.transparency);
    // Bits round up to whole bytes: five 1-bit grey pixels take (5 + 7) / 8 = 1 byte. The layout's
    // rows must hold height times this many bytes, since the copy below does not check.
    size_t rowBytes = (static_cast<size_t>(layout.width) * Channels(layout.colourType) * layout.bitDepth + 7) / 8;
    std::vector<uint8_t> raw;
    for (int y = 0; y < layout.height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), layout.rows.begin() + y * rowBytes, layout.rows.begin() + (y + 1) * rowBytes);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> Rgba(int width, int height, const std::vector<uint32_t>& argb) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    for (uint32_t p : argb)
        layout.rows.insert(layout.rows.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                           static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
    return Encode(layout);
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testscratch::Path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

}  // namespace testpng
