// PieceDrawer against one DrawImage per coloured piece in list order: random
// piles, overlapping and partly off-screen pieces, soft-edged tiles of
// unequal sizes, a missing tile, and the game's own block tiles.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "play/piece_drawer.h"

namespace {

class PieceDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetDrawState();
        ReleaseAllImages();
    }
    void TearDown() override { ReleaseAllImages(); }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // A tile with a soft edge: clear corners, a ring of faint to strong
    // alpha, an opaque middle.
    int SoftTile(int width, int height) {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(Uniform(0, 255));
                const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
                static constexpr int kRing[] = {0, 1, 3, 40, 130, 220, 254};
                p[3] = uint8_t(edge < 7 ? kRing[edge] : 255);
            }
        }
        return kit::AddImage(kit::MakeImageFromRgba(rgba.data(), width, height, width * 4));
    }

    std::vector<Block> RandomPieces(int count) {
        // Few spots, so that piles form; some a few pixels apart or a single
        // pixel short of a tile apart, so that piles overlap; some across the
        // screen's edges.
        const int spots[][2] = {{900, 900},  {990, 900},   {903, 870}, {989, 900}, {1170, 360},
                                {1100, 450}, {1259, 449},  {-89, 500}, {-90, 40},  {1900, 1060},
                                {1919, 10},  {1920, 20},   {600, 1079}};
        constexpr int kSpots = sizeof spots / sizeof spots[0];
        std::vector<Block> pieces;
        while (int(pieces.size()) < count) {
            const int* at = spots[Uniform(0, kSpots - 1)];
            // Runs of a repeating block of colours, as piles are made of.
            std::vector<int> block(size_t(Uniform(1, 4)));
            for (int& c : block) c = Uniform(0, 5);
            const int repeats = Uniform(1, 40);
            for (int r = 0; r < repeats; ++r)
                for (int c : block) pieces.push_back(Block{0, 0, at[0], at[1], c, false, false});
            // Now and then a piece somewhere else between them.
            if (Uniform(0, 2) == 0) {
                const int* other = spots[Uniform(0, kSpots - 1)];
                pieces.push_back(Block{0, 0, other[0], other[1], Uniform(1, 5), false, false});
            }
        }
        return pieces;
    }

    std::mt19937 rng_{11};
};

std::vector<uint32_t> Screen() {
    const uint32_t* s = kit::BackScreenPixels();
    return std::vector<uint32_t>(s, s + kit::kScreenWidth * kit::kScreenHeight);
}

void Paint(uint32_t seed) {
    uint32_t* s = kit::BackScreenPixels();
    for (int i = 0; i < kit::kScreenWidth * kit::kScreenHeight; ++i) s[i] = (seed + uint32_t(i) * 2654435761u) >> 8;
}

std::vector<uint32_t> DrawnOneByOne(const std::vector<Block>& pieces, const int* tiles, uint32_t seed) {
    Paint(seed);
    for (const Block& p : pieces)
        if (p.colour > 0) DrawImage(p.x, p.y, tiles[p.colour], 1);
    return Screen();
}

TEST_F(PieceDrawing, LeavesThePixelsOfOneDrawPerPiece) {
    const int tiles[TileCount] = {SoftTile(90, 90), SoftTile(90, 90), SoftTile(90, 90),
                                  SoftTile(60, 100), -1, SoftTile(90, 90)};
    PieceDrawer drawer;
    for (uint32_t trial = 0; trial < 12; ++trial) {
        const std::vector<Block> pieces = RandomPieces(Uniform(1, 600));
        const std::vector<uint32_t> expected = DrawnOneByOne(pieces, tiles, trial);
        Paint(trial);
        drawer.Draw(pieces, tiles);
        ASSERT_TRUE(Screen() == expected) << "trial " << trial;
    }
}

TEST_F(PieceDrawing, LeavesThePixelsOfOneDrawPerPieceWithTheGameTiles) {
    int tiles[TileCount];
    const std::string path = std::string(PITAPITA_SOURCE_DIR) + "/data/Resource/Images/2-4a/block.png";
    ASSERT_EQ(LoadImageTiles(path.c_str(), TileCount, TileCount, 1, 90, 90, tiles), 0);
    PieceDrawer drawer;
    for (uint32_t trial = 0; trial < 4; ++trial) {
        const std::vector<Block> pieces = RandomPieces(2000);
        const std::vector<uint32_t> expected = DrawnOneByOne(pieces, tiles, trial);
        Paint(trial);
        drawer.Draw(pieces, tiles);
        ASSERT_TRUE(Screen() == expected) << "trial " << trial;
    }
}

}  // namespace
