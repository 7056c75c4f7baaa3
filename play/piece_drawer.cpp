/*
 * Turns the piece list into piles and sends each pile to the kit as runs of repeating colours.
 * Draw measures the tiles first, because culling, the grid and the overlap test all depend on that
 * size. It then walks the pieces in list order: SpotAt finds or creates the spot for a position,
 * LinkOverlapping ties a new spot to those it overlaps, and these links decide which piles a piece
 * closes. Finally the colours are sorted by pile and LongestRepeat cuts each pile into runs.
 */
#include "play/piece_drawer.h"

#include <algorithm>
#include <cstdlib>

#include "kit/kit.h"

namespace {

constexpr int kLongestCycle = 16;

// The casts through uint32_t keep a negative y from spreading its sign bits over x's half, so
// distinct positions get distinct keys.
int64_t SpotKey(int32_t x, int32_t y) { return int64_t(uint64_t(uint32_t(x)) << 32 | uint32_t(y)); }

uint64_t Mix(int64_t key) {
    uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// The longest stretch from `start` that repeats a block of at most
// kLongestCycle colours: its block length and how many times it repeats.
void LongestRepeat(const uint8_t* colours, int count, int start, int* period, int* repeats) {
    *period = 1;
    *repeats = 1;
    // Colours 1 2 1 2 1 match three times at p = 2, giving two repeats that cover four; the last 1
    // is left for the next run. Only a longer cover wins, so 1 1 1 1 stays one colour four times.
    for (int p = 1; p <= kLongestCycle && start + 2 * p <= count; ++p) {
        int same = 0;  // colours after the first block that match the one p before
        while (start + p + same < count && colours[start + p + same] == colours[start + same]) ++same;
        const int reps = 1 + same / p;
        if (reps >= 2 && reps * p > *repeats * *period) {
            *period = p;
            *repeats = reps;
        }
    }
}

}  // namespace

void PieceDrawer::Draw(const std::vector<Block>& pieces, const int* tiles) {
    // The largest width and height stand for every tile. For a smaller tile this can only report
    // extra overlaps, which split piles but keep the order right.
    tileWidth_ = tileHeight_ = 0;
    for (int colour = 1; colour < TileCount; ++colour) {
        int w = 0, h = 0;
        if (GetImageSize(tiles[colour], &w, &h) == 0) {
            tileWidth_ = std::max(tileWidth_, w);
            tileHeight_ = std::max(tileHeight_, h);
        }
    }
    if (tileWidth_ <= 0 || tileHeight_ <= 0) return;

    // Start a fresh frame: spots, the key table and the grid are reused.
    if (++stamp_ == 0) {
        // After a wrap, slots from long-past frames could match a reused stamp, and 0 must keep
        // meaning free.
        for (Slot& slot : slots_) slot.stamp = 0;
        stamp_ = 1;
    }
    spotsUsed_ = 0;
    // These indexes belong to the previous grid, so they are cleared before the resize.
    for (int32_t cell : gridCellsUsed_) grid_[cell].clear();
    gridCellsUsed_.clear();
    gridColumns_ = kit::kScreenWidth / tileWidth_ + 2;
    grid_.resize(size_t(gridColumns_) * (kit::kScreenHeight / tileHeight_ + 2));
    pileOfDraw_.clear();
    colourOfDraw_.clear();
    pileSpot_.clear();

    for (const Block& piece : pieces) {
        if (piece.colour <= 0 || piece.colour >= TileCount || tiles[piece.colour] == -1) continue;
        if (piece.x <= -tileWidth_ || piece.x >= kit::kScreenWidth || piece.y <= -tileHeight_ ||
            piece.y >= kit::kScreenHeight)
            continue;
        const int spot = SpotAt(piece.x, piece.y);
        Spot& s = spots_[spot];
        if (s.openPile < 0) {
            s.openPile = int32_t(pileSpot_.size());
            pileSpot_.push_back(spot);
        }
        pileOfDraw_.push_back(s.openPile);
        colourOfDraw_.push_back(uint8_t(piece.colour));
        // Anything drawn here from now on must stay behind this piece where
        // the two overlap.
        for (int32_t other : s.overlapping) spots_[other].openPile = -1;
    }

    // Each pile's colours in draw order, piles in the order they began.
    const size_t piles = pileSpot_.size();
    // A counting sort that keeps draw order within a pile: draws in piles 0, 1, 0 give offsets 0,
    // 2, 3.
    pileOffset_.assign(piles + 1, 0);
    for (int32_t pile : pileOfDraw_) ++pileOffset_[pile + 1];
    for (size_t p = 0; p < piles; ++p) pileOffset_[p + 1] += pileOffset_[p];
    pileColours_.resize(pileOfDraw_.size());
    pileFill_.assign(pileOffset_.begin(), pileOffset_.end() - 1);
    for (size_t d = 0; d < pileOfDraw_.size(); ++d) pileColours_[pileFill_[pileOfDraw_[d]]++] = colourOfDraw_[d];

    int handles[kLongestCycle];
    for (size_t p = 0; p < piles; ++p) {
        const Spot& s = spots_[pileSpot_[p]];
        const uint8_t* colours = pileColours_.data() + pileOffset_[p];
        const int count = pileOffset_[p + 1] - pileOffset_[p];
        for (int i = 0; i < count;) {
            int period, repeats;
            LongestRepeat(colours, count, i, &period, &repeats);
            if (repeats == 1) {
                DrawImage(s.x, s.y, tiles[colours[i]], 1);
            } else {
                for (int k = 0; k < period; ++k) handles[k] = tiles[colours[i + k]];
                DrawImageCycle(s.x, s.y, handles, period, repeats, 1);
            }
            i += period * repeats;
        }
    }
}

int PieceDrawer::SpotAt(int32_t x, int32_t y) {
    // At most half the slots are in use, so every probe reaches a free one. The size stays a power
    // of two, as the index masks require.
    if (slots_.size() < size_t(2 * (spotsUsed_ + 1))) {
        // Grow and re-enter this frame's spots.
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{0, -1, 0});
        for (const Slot& slot : old) {
            if (slot.stamp != stamp_) continue;
            size_t i = Mix(slot.key) & (slots_.size() - 1);
            while (slots_[i].stamp == stamp_) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }
    const int64_t key = SpotKey(x, y);
    size_t i = Mix(key) & (slots_.size() - 1);
    for (; slots_[i].stamp == stamp_; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].key == key) return slots_[i].spot;
    const int spot = spotsUsed_++;
    if (size_t(spot) == spots_.size()) spots_.emplace_back();
    Spot& s = spots_[spot];
    s.x = x;
    s.y = y;
    s.openPile = -1;
    s.overlapping.clear();
    slots_[i] = Slot{key, spot, stamp_};
    LinkOverlapping(spot);
    return spot;
}

// Overlapping tiles lie at most one grid cell apart.
void PieceDrawer::LinkOverlapping(int spot) {
    Spot& s = spots_[spot];
    // Draw admits only x above -tileWidth_, so the shifted value is positive. With 90-pixel tiles,
    // -89 falls in column 0 and 0 in column 1.
    const int column = (s.x + tileWidth_) / tileWidth_;
    const int row = (s.y + tileHeight_) / tileHeight_;
    const int rows = int(grid_.size()) / gridColumns_;
    for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
        for (int c = std::max(0, column - 1); c <= std::min(gridColumns_ - 1, column + 1); ++c) {
            for (int32_t other : grid_[size_t(r) * gridColumns_ + c]) {
                Spot& o = spots_[other];
                if (std::abs(o.x - s.x) < tileWidth_ && std::abs(o.y - s.y) < tileHeight_) {
                    o.overlapping.push_back(spot);
                    s.overlapping.push_back(other);
                }
            }
        }
    }
    // Entered only after the search, so a spot never links to itself.
    const int32_t cell = row * gridColumns_ + column;
    if (grid_[cell].empty()) gridCellsUsed_.push_back(cell);
    grid_[cell].push_back(spot);
}
