// PNG reading of every colour type and depth into straight RGBA, and damaged
// files turned away with a reason instead of a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/pictures/png_codec.h"
#include "tests/support/png_maker.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row of the colour table: the layout is encoded to a PNG in memory, and expectedRgba lists
// four bytes per pixel, red first, from left to right. The text in what only labels failures.
struct ColourCase {
    const char* what;
    testpng::PngLayout layout;
    Bytes expectedRgba;
};

// rows takes the packed samples without a filter byte, so three 1-bit pixels are the single byte
// 0b10100000. palette is RGB triples. trns is raw tRNS data: 16-bit samples for a grey or RGB key,
// one alpha byte per entry for a palette.
testpng::PngLayout Make(int w, int h, int type, int depth, Bytes rows, Bytes palette = {}, Bytes trns = {}) {
    testpng::PngLayout s;
    s.width = w;
    s.height = h;
    s.colourType = type;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    s.palette = std::move(palette);
    s.transparency = std::move(trns);
    return s;
}

TEST(PngCodec, EveryColourTypeAndDepthReadsAsStraightRgba) {
    // Short samples are spread over the full range and 16-bit ones keep their high byte: 4-bit 5
    // becomes 5 * 17 = 0x55, and 0x1234 becomes 0x12. A keyed pixel keeps its colour and only its
    // alpha drops to 0. In the 2-bit palette case 0b00011000 holds the indices 0, 1, 2 and two
    // bits of padding; tRNS covers entries 0 and 1 only, so entry 2 stays opaque.
    const ColourCase cases[] = {
        {"grey 1-bit", Make(3, 1, 0, 1, {0b10100000}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 4-bit", Make(2, 1, 0, 4, {0xF5}), {255, 255, 255, 255, 0x55, 0x55, 0x55, 255}},
        {"grey 16-bit", Make(1, 1, 0, 16, {0x12, 0x34}), {0x12, 0x12, 0x12, 255}},
        {"grey with a transparent shade", Make(2, 1, 0, 8, {7, 8}, {}, {0, 7}), {7, 7, 7, 0, 8, 8, 8, 255}},
        {"grey+alpha 8-bit", Make(1, 1, 4, 8, {0x80, 0x40}), {0x80, 0x80, 0x80, 0x40}},
        {"grey+alpha 16-bit", Make(1, 1, 4, 16, {0xFF, 0xFF, 0x80, 0x80}), {255, 255, 255, 0x80}},
        {"RGB 8-bit", Make(1, 1, 2, 8, {1, 2, 3}), {1, 2, 3, 255}},
        {"RGB 16-bit", Make(1, 1, 2, 16, {0xFF, 0xFF, 0, 0, 0x80, 0x80}), {255, 0, 0x80, 255}},
        {"RGB with a colour key", Make(2, 1, 2, 8, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}),
         {1, 2, 3, 255, 4, 5, 6, 0}},
        {"RGBA 8-bit keeps straight alpha", Make(1, 1, 6, 8, {200, 100, 50, 10}), {200, 100, 50, 10}},
        {"RGBA 16-bit", Make(1, 1, 6, 16, {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x80}), {255, 0, 0, 0x80}},
        {"palette 2-bit, short tRNS", Make(3, 1, 3, 2, {0b00011000}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 0}),
         {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255}},
        {"palette 8-bit", Make(2, 1, 3, 8, {1, 0}, {9, 8, 7, 6, 5, 4}), {6, 5, 4, 255, 9, 8, 7, 255}},
    };
    for (const ColourCase& c : cases) {
        Bytes file = testpng::Encode(c.layout);
        kit::RgbaPicture picture;
        std::string why;
        ASSERT_TRUE(kit::DecodePng(file.data(), file.size(), &picture, &why)) << c.what << ": " << why;
        EXPECT_EQ(picture.width, c.layout.width) << c.what;
        EXPECT_EQ(picture.height, c.layout.height) << c.what;
        EXPECT_EQ(picture.rgba, c.expectedRgba) << c.what;
    }
}

TEST(PngCodec, DamagedFilesAreRefusedWithAReason) {
    Bytes good = testpng::Rgba(4, 4, std::vector<uint32_t>(16, 0xFF336699));
    Bytes badCrc = good;
    // IEND takes the last 12 bytes and the IDAT checksum the 4 before them, so 20 from the end
    // still falls in the compressed data.
    badCrc[good.size() - 20] ^= 0x55;  // inside IDAT
    Bytes huge = testpng::Encode(Make(1, 1, 0, 8, {0}));
    huge[16] = 0x7F;  // IHDR width 0x7F000001: refused before any pixel memory is taken
    Bytes paletteless = testpng::Encode(Make(1, 1, 3, 8, {0}));
    // The signature is 8 bytes and the IHDR fields start at byte 16, so a cut at 20 leaves the
    // width but not the height. The empty case may pass a null pointer with size 0.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"cut inside IHDR", Bytes(good.begin(), good.begin() + 20)},
        {"cut inside IDAT", Bytes(good.begin(), good.end() - 20)},
        {"garbage", Bytes(300, 0xA5)},
        {"CRC error in image data", badCrc},
        {"absurd size", huge},
        {"palette image without a palette", paletteless},
    };
    for (const Case& c : cases) {
        kit::RgbaPicture picture;
        // Fresh for each case, so a reason left by the case before cannot satisfy the check.
        std::string why;
        EXPECT_FALSE(kit::DecodePng(c.bytes.data(), c.bytes.size(), &picture, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(PngCodec, LoadImageFileGivesMinusOneAndALogLineForBadFiles) {
    Bytes good = testpng::Rgba(2, 2, std::vector<uint32_t>(4, 0xFF000000));
    std::string truncated = testpng::WriteTemp("truncated.png", Bytes(good.begin(), good.begin() + good.size() / 2));
    // Only the two LoadImageFile calls are captured; the tile call below logs to the real stderr.
    testing::internal::CaptureStderr();
    int handle = LoadImageFile(truncated.c_str());
    int missing = LoadImageFile("Resource/no/such/picture.png");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(missing, -1);
    EXPECT_NE(log.find("truncated.png"), std::string::npos) << log;
    EXPECT_NE(log.find("picture.png"), std::string::npos) << log;
    // Starting from 0 shows that the failed call itself writes -1 into both slots, so a caller
    // that ignores the result holds no handle that looks valid.
    int tiles[2] = {0, 0};
    EXPECT_EQ(LoadImageTiles(truncated.c_str(), 2, 2, 1, 1, 1, tiles), -1);
    EXPECT_EQ(tiles[0], -1);
    EXPECT_EQ(tiles[1], -1);
}

TEST(PngCodec, WrittenScreensReadBackAsTheSamePixels) {
    // Pixels are 0xRRGGBB with the top byte unused; the file carries no alpha, which is why every
    // pixel must read back as 255.
    std::vector<uint32_t> pixels = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF};
    std::string path = testpng::WriteTemp("written.png", {});
    std::string why;
    ASSERT_TRUE(kit::WritePngRgb(path.c_str(), pixels.data(), 3, 2, &why)) << why;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes file;
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) file.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    kit::RgbaPicture picture;
    ASSERT_TRUE(kit::DecodePng(file.data(), file.size(), &picture, &why)) << why;
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Packs the bytes back into the form that was written: 0x12, 0x34, 0x56 gives 0x123456.
        uint32_t rgb = (uint32_t{picture.rgba[i * 4]} << 16) | (picture.rgba[i * 4 + 1] << 8) | picture.rgba[i * 4 + 2];
        EXPECT_EQ(rgb, pixels[i]) << i;
        EXPECT_EQ(picture.rgba[i * 4 + 3], 255);
    }
    EXPECT_FALSE(kit::WritePngRgb("/no/such/folder/out.png", pixels.data(), 3, 2, &why));
}

}  // namespace
