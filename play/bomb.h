// The play scene's bomb tool. The board reads its state: a press while the
// bomb is Selected destroys instead of grabbing.
#pragma once

#include <cstdint>

struct Cursor;

enum BombState : int32_t {
    Idle = 0,
    Selected = 1,
    Exploding = 2,
};

constexpr int32_t ExplosionFrames = 51;

struct Bomb {
    int32_t stock = 1;  // never used up; selecting needs at least one
    int32_t state = Idle;
    int32_t x = 0;  // where the bomb or its explosion is drawn
    int32_t y = 0;
    Cursor* cursor = nullptr;
    int32_t countdown = 0;  // explosion frames left
    int bombImage = -1;
    int explosionImage = -1;
    int sound = -1;
};
