// Reloading a picture reuses what was decoded from the same bytes, and only that.
#include "kit/pictures/decoded_pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/pictures/image_store.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/kit.h"
#include "tests/support/png_maker.h"

namespace {

// Writes small PNG files, loads them through the image calls and checks whether their pixels were
// shared or decoded again. Two handles that give the same kit::FindImage pointer share one decoded
// picture, and kit::DecodedPictureBytes shows whether the store of decoded pictures grew. The
// preload tests queue pictures for a helper that decodes alongside, so byte counts are read after
// kit::WaitForPreloadedPictures. Handles and store outlive a single test, which is why the fixture
// empties both before and after.
class DecodedPictures : public testing::Test {
protected:
    void SetUp() override {
        ReleaseAllImages();
        // A budget of zero drops what the store keeps; the next call gives back 256 MiB, so that
        // the test starts empty but with room.
        kit::SetDecodedPictureBudget(0);
        kit::SetDecodedPictureBudget(size_t{256} << 20);
    }
    void TearDown() override {
        // The same reset again, so that a test that shrank the budget or left pictures behind does
        // not affect the next.
        ReleaseAllImages();
        kit::SetDecodedPictureBudget(0);
        kit::SetDecodedPictureBudget(size_t{256} << 20);
    }
    // Makes a picture of one colour, given as 0xAARRGGBB, and returns its path. Writing a name
    // again replaces the file, which the rewriting test relies on.
    static std::string Write(const char* name, uint32_t argb, int width = 8, int height = 4) {
        return testpng::WriteTemp(name, testpng::Rgba(width, height, std::vector<uint32_t>(width * height, argb)));
    }
    // The top left pixel without its alpha: a file of 0xFF102030 reads back as 0x102030. The
    // handle must name a loaded image, because the pointer is used at once.
    static uint32_t FirstPixel(int handle) { return kit::FindImage(handle)->ColourRow(0)[0]; }
};

TEST_F(DecodedPictures, ASceneLoadingWhatTheLastOneLoadedSharesItsPixels) {
    const std::string path = Write("shared.png", 0xFF102030);
    const int first = LoadImageFile(path.c_str(), 0);
    const kit::Image* pixels = kit::FindImage(first);
    ASSERT_NE(pixels, nullptr);
    const int second = LoadImageFile(path.c_str(), 0);
    // The handles must differ although the image is one, since both are released separately below.
    EXPECT_NE(second, first);
    EXPECT_EQ(kit::FindImage(second), pixels);
    ASSERT_EQ(ReleaseImage(first), 0);
    ASSERT_EQ(ReleaseImage(second), 0);
    // Released by every handle, still kept for the next scene.
    const int third = LoadImageFile(path.c_str(), 0);
    EXPECT_EQ(kit::FindImage(third), pixels);
    EXPECT_EQ(FirstPixel(third), 0x102030u);
}

TEST_F(DecodedPictures, AFileRewrittenUnderTheSameNameIsDecodedAfresh) {
    const std::string path = Write("rewritten.png", 0xFF102030);
    const int before = LoadImageFile(path.c_str(), 0);
    // Same path and same 8 by 4 size, with another colour: neither name nor dimensions can tell
    // the two files apart, so the contents have to.
    Write("rewritten.png", 0xFFA0B0C0);
    const int after = LoadImageFile(path.c_str(), 0);
    EXPECT_NE(kit::FindImage(after), kit::FindImage(before));
    EXPECT_EQ(FirstPixel(before), 0x102030u);
    EXPECT_EQ(FirstPixel(after), 0xA0B0C0u);
}

TEST_F(DecodedPictures, TilesCutAnotherWayAreCutAgain) {
    std::vector<uint32_t> picture(4 * 2);
    // Pixels are numbered along the rows, 0 to 3 above 4 to 7, so a tile's first pixel tells where
    // it was cut. The second half starts at x = 2 and reads 2; the fourth column reads 3.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const std::string path = testpng::WriteTemp("cut.png", testpng::Rgba(4, 2, picture));
    int whole = LoadImageFile(path.c_str(), 0);
    int halves[2], columns[4], again[2];
    ASSERT_EQ(LoadImageTiles(path.c_str(), 2, 2, 1, 2, 2, halves, 0, 0, 0), 0);
    ASSERT_EQ(LoadImageTiles(path.c_str(), 4, 4, 1, 1, 2, columns, 0, 0, 0), 0);
    // The same cut as halves, made after a different one, so the columns must not have displaced
    // the halves.
    ASSERT_EQ(LoadImageTiles(path.c_str(), 2, 2, 1, 2, 2, again, 0, 0, 0), 0);
    int w = 0, h = 0;
    ASSERT_EQ(GetImageSize(whole, &w, &h), 0);
    EXPECT_EQ(w, 4);
    ASSERT_EQ(GetImageSize(halves[1], &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(FirstPixel(halves[1]), 2u);
    ASSERT_EQ(GetImageSize(columns[3], &w, &h), 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(FirstPixel(columns[3]), 3u);
    EXPECT_EQ(kit::FindImage(again[0]), kit::FindImage(halves[0]));
    EXPECT_EQ(kit::FindImage(again[1]), kit::FindImage(halves[1]));
}

TEST_F(DecodedPictures, TheLeastRecentlyUsedGoOnceTheBudgetIsSpent) {
    const std::string a = Write("a.png", 0xFF000001, 64, 64), b = Write("b.png", 0xFF000002, 64, 64);
    const int first = LoadImageFile(a.c_str(), 0);
    const size_t one = kit::DecodedPictureBytes();
    // 64 * 64 * 8 is 32768: a kept picture counts for more than eight bytes a pixel.
    ASSERT_GT(one, size_t{64 * 64 * 8});
    // Room for one and a half pictures of this size, so the second cannot be kept beside the
    // first.
    kit::SetDecodedPictureBudget(one + one / 2);
    const int second = LoadImageFile(b.c_str(), 0);
    EXPECT_LE(kit::DecodedPictureBytes(), one + one / 2);
    // b is kept, a is not: a fresh load of a decodes it again (its handle keeps the old pixels alive).
    EXPECT_EQ(kit::FindImage(LoadImageFile(b.c_str(), 0)), kit::FindImage(second));
    // This comes after the check of b because the budget cannot hold both. While first is held,
    // the old image's address cannot be reused, so a different pointer does mean a new decode.
    EXPECT_NE(kit::FindImage(LoadImageFile(a.c_str(), 0)), kit::FindImage(first));
    kit::SetDecodedPictureBudget(0);
    EXPECT_EQ(kit::DecodedPictureBytes(), 0u);
}

TEST_F(DecodedPictures, ADamagedFileIsNeitherDecodedNorKept) {
    std::vector<uint8_t> bytes = testpng::Rgba(8, 8, std::vector<uint32_t>(64, 0xFF00FF00));
    // Half of a valid PNG: the file begins properly and then breaks off.
    bytes.resize(bytes.size() / 2);
    const std::string path = testpng::WriteTemp("half.png", bytes);
    EXPECT_EQ(LoadImageFile(path.c_str(), 0), -1);
    EXPECT_EQ(LoadImageFile(path.c_str(), 0), -1);
    EXPECT_EQ(kit::DecodedPictureBytes(), 0u);
}

TEST_F(DecodedPictures, PreloadedPicturesAreReadyForTheirFirstLoad) {
    const std::string a = Write("early-a.png", 0xFF405060, 32, 16), b = Write("early-b.png", 0xFF708090, 16, 32);
    std::vector<uint8_t> damaged = testpng::Rgba(8, 8, std::vector<uint32_t>(64, 0xFF00FF00));
    damaged.resize(damaged.size() / 2);
    const std::string half = testpng::WriteTemp("early-half.png", damaged);
    // The missing and the damaged file stand between the good ones, so b is ready only if the
    // helper carries on after a failure.
    kit::PreloadPictures({{a}, {"no/such/picture.png"}, {half}, {b}});
    kit::WaitForPreloadedPictures();
    const size_t preloaded = kit::DecodedPictureBytes();
    // Both sizes are counted two pixels larger each way, 32 by 16 as 34 by 18: (612 + 612) * 8 =
    // 9792 bytes at least.
    EXPECT_GE(preloaded, size_t{(34 * 18 + 18 * 34) * 8});
    const int first = LoadImageFile(a.c_str(), 0), second = LoadImageFile(b.c_str(), 0);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    EXPECT_EQ(FirstPixel(first), 0x405060u);
    EXPECT_EQ(FirstPixel(second), 0x708090u);
    // Both came from the helper: loading them decoded nothing more.
    EXPECT_EQ(kit::DecodedPictureBytes(), preloaded);
    EXPECT_EQ(LoadImageFile(half.c_str(), 0), -1);
}

TEST_F(DecodedPictures, PreloadedTilesAreCutAheadForTheirFirstLoad) {
    std::vector<uint32_t> picture(4 * 2);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const std::string path = testpng::WriteTemp("cut-ahead.png", testpng::Rgba(4, 2, picture));
    // Cut in halves as LoadImageTiles(path, 2, 2, 1, 2, 2, ...) cuts it.
    kit::PreloadPictures({{path, 1.0, {2, 2, 2, 2, 2, 2}}});
    kit::WaitForPreloadedPictures();
    const size_t preloaded = kit::DecodedPictureBytes();
    // Without this, the equal byte counts below could be two zeros.
    ASSERT_GT(preloaded, 0u);
    int halves[2], columns[4];
    ASSERT_EQ(LoadImageTiles(path.c_str(), 2, 2, 1, 2, 2, halves, 0, 0, 0), 0);
    EXPECT_EQ(kit::DecodedPictureBytes(), preloaded);
    int w = 0, h = 0;
    ASSERT_EQ(GetImageSize(halves[1], &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(FirstPixel(halves[1]), 2u);
    // Second pixel of the tile's second row: x = 2 + 1 and y = 1 in the picture, so 1 * 4 + 3 = 7.
    EXPECT_EQ(kit::FindImage(halves[1])->ColourRow(1)[1], 7u);
    // Another cut is not taken for the one preloaded.
    ASSERT_EQ(LoadImageTiles(path.c_str(), 4, 4, 1, 1, 2, columns, 0, 0, 0), 0);
    EXPECT_GT(kit::DecodedPictureBytes(), preloaded);
    EXPECT_EQ(FirstPixel(columns[3]), 3u);
}

// A tile load of a picture still in the helper's queue waits for it, as a
// whole picture's load does, instead of decoding it a second time alongside.
TEST_F(DecodedPictures, ATileLoadWaitsForThePreloadedCut) {
    // Two million pixels of noise take long to decode, so the helper is probably still on this
    // picture when the tiles of the next one are asked for.
    std::vector<uint32_t> noise(1920 * 1080);
    uint32_t x = 1;
    for (uint32_t& pixel : noise) pixel = 0xFF000000u | ((x = x * 1664525u + 1013904223u) >> 8);
    const std::string busy = testpng::WriteTemp("keeps-the-helper-busy.png", testpng::Rgba(1920, 1080, noise));
    const std::string path = Write("cut-behind.png", 0xFF204060, 4, 2);
    kit::PreloadPictures({{busy}, {path, 1.0, {2, 2, 2, 2, 2, 2}}});
    // Counts decoding done by the loads themselves. If it stays the same, the tiles came from the
    // helper, whether or not the load had to wait.
    const size_t decodedBefore = kit::PicturesDecodedByLoads();
    int halves[2];
    ASSERT_EQ(LoadImageTiles(path.c_str(), 2, 2, 1, 2, 2, halves, 0, 0, 0), 0);
    EXPECT_EQ(kit::PicturesDecodedByLoads(), decodedBefore);
    EXPECT_EQ(FirstPixel(halves[1]), 0x204060u);
    kit::WaitForPreloadedPictures();
}

// A picture the game only draws small: the helper keeps the halved copies the
// drawing samples and not the full-size pixels, and every drawing, one at full
// size too, shows what it shows with the picture decoded the ordinary way.
TEST_F(DecodedPictures, APictureOnlyDrawnSmallIsKeptSmallAndDrawsTheSame) {
    constexpr int kW = 120, kH = 90;
    std::vector<uint32_t> argb(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
        // Alpha changes every 7 pixels in a cycle of 35: pixels 0 to 6 are clear, 7 to 13 have
        // alpha 40. A row of 120 is no multiple of 35, so the pattern shifts by 15 from row to
        // row.
        static constexpr uint32_t kAlphas[] = {0, 40, 128, 255, 255};
        argb[i] = (kAlphas[(i / 7) % 5] << 24) | (static_cast<uint32_t>(i) * 2654435761u >> 8);
    }
    const std::string path = testpng::WriteTemp("small-only.png", testpng::Rgba(kW, kH, argb));
    auto drawings = [](int handle) {
        kit::ResetDrawState();
        ClearScreen(nullptr);
        DrawImageTransformed(100, 100, 0.2, 0, handle, 1, 0, 0);
        DrawImageTransformed(300, 100, 0.3, 0.5, handle, 0, 1, 0);
        DrawRadialGauge(500, 100, 100.0, handle, 30.0, 0.2, 0, 0);
        // Full size comes last, since it brings back the full pixels; the reduced drawings before
        // it are made from the small copies. It ends at row 190, inside the 250 rows returned.
        DrawImage(700, 100, handle, 1);
        const uint32_t* screen = kit::BackScreenPixels();
        return std::vector<uint32_t>(screen, screen + kit::kScreenWidth * 250);
    };
    const int ordinary = LoadImageFile(path.c_str(), 0);
    ASSERT_NE(ordinary, -1);
    const size_t ordinaryBytes = kit::FindImage(ordinary)->PixelBytes();
    const std::vector<uint32_t> expected = drawings(ordinary);
    // The ordinary picture has to leave the store, or the load below would share its full-size
    // pixels and test nothing.
    ReleaseAllImages();
    kit::SetDecodedPictureBudget(0);
    kit::SetDecodedPictureBudget(size_t{256} << 20);

    // 0.3 is the largest scale among the reduced drawings above.
    kit::PreloadPictures({{path, 0.3}});
    kit::WaitForPreloadedPictures();
    const int small = LoadImageFile(path.c_str(), 0);
    ASSERT_NE(small, -1);
    const kit::Image* image = kit::FindImage(small);
    // Measured before drawings(small), which makes this same image grow again.
    EXPECT_LT(image->PixelBytes(), ordinaryBytes / 2);
    EXPECT_TRUE(image->premul.empty());
    int w = 0, h = 0;
    ASSERT_EQ(GetImageSize(small, &w, &h), 0);
    // The picture still reports its full size, not that of the copies kept.
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    const std::vector<uint32_t> drawn = drawings(small);
    EXPECT_TRUE(drawn == expected);
    // The full-size drawing took the pixels back.
    EXPECT_FALSE(image->premul.empty());
    kit::ResetDrawState();
}

}  // namespace
