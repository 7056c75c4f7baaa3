// The program-wide gamepad snapshot, taken once per frame between Update and
// Draw, so every Update sees the previous frame's buttons.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace PadButton {
enum : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Start = 4,
    Back = 5,
    A = 12,
    B = 13,
    X = 14,
    Y = 15,
};
}  // namespace PadButton

struct PadStateData {
    PadRecord rawState{};
    uint8_t now[16]{};
    uint8_t prev[16]{};
    int16_t stickX = 0;
    int16_t stickY = 0;
};

extern PadStateData PadState;

// Reads pad 1 into PadState and shifts now into prev.
void TakePadSnapshot();
// Down in this snapshot and up in the one before.
bool PadPressed(int button);
// Down in this snapshot.
bool PadHeld(int button);
