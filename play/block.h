// One record for both the board's movable pieces and its target cells.
#pragma once

#include <cstdint>

// The block tiles, indexed by colour; tile 0 is never drawn.
constexpr int TileCount = 6;

struct Block {
    int32_t cellX = 0;  // the building-area cell this block was made for
    int32_t cellY = 0;
    int32_t x = 0;  // a piece's top-left corner; unused for cells
    int32_t y = 0;
    int32_t colour = 0;  // tile index 1..5; 0 is empty (or bombed, for a piece)
    bool held = false;   // a piece attached to the cursor
    bool filled = false;  // a cell that has taken a piece and takes no more

    bool operator==(const Block&) const = default;
};
