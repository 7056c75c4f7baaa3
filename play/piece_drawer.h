// Draws the board's pieces: every coloured piece in list order with its
// block tile, later over earlier, leaving exactly the pixels that one
// DrawImage per piece would.
//
// Boards pile up: START stacks sixteen pieces a frame on the same spots, and
// a press gathers pieces onto the cursor. The pieces are therefore regrouped
// into piles, one per spot: a piece joins the pile at its spot unless a piece
// at an overlapping other spot was drawn since the pile began (draws that do
// not overlap may change places without changing a pixel). Each pile goes to
// the kit in one DrawImageCycle call per repeating run of tiles, which costs
// the same for ten pieces as for ten thousand. Pieces entirely off the screen
// are left out.
#pragma once

#include <cstdint>
#include <vector>

#include "play/block.h"

class PieceDrawer final {
public:
    // tiles[colour] for colours 1..5.
    void Draw(const std::vector<Block>& pieces, const int* tiles);

private:
    struct Spot {
        int32_t x, y;
        int32_t openPile;  // the pile new pieces here join, or -1
        std::vector<int32_t> overlapping;  // other spots whose tiles overlap this one's
    };
    struct Slot {
        int64_t key;
        int32_t spot;
        uint32_t stamp;
    };

    int SpotAt(int32_t x, int32_t y);
    void LinkOverlapping(int spot);

    // Scratch kept between frames so that drawing allocates nothing once warm.
    int tileWidth_ = 0, tileHeight_ = 0;
    std::vector<Spot> spots_;
    int spotsUsed_ = 0;
    std::vector<Slot> slots_;  // open addressing, key -> spot; stamp marks this frame's entries
    uint32_t stamp_ = 0;
    std::vector<std::vector<int32_t>> grid_;  // spots by tile-sized screen cell
    std::vector<int32_t> gridCellsUsed_;
    int gridColumns_ = 0;
    std::vector<int32_t> pileOfDraw_;
    std::vector<uint8_t> colourOfDraw_;
    std::vector<int32_t> pileSpot_;
    std::vector<int32_t> pileOffset_;
    std::vector<int32_t> pileFill_;
    std::vector<uint8_t> pileColours_;
};
