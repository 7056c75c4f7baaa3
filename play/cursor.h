// The play scene's hand cursor. The board reads its position.
#pragma once

#include <cstdint>

struct Cursor {
    int image = -1;
    int32_t x = 0;  // the mouse pointer's position in screen pixels
    int32_t y = 0;
    bool visible = true;
    bool locked = false;  // the pointer is pinned at (x, y) during an explosion
};
