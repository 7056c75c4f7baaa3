// The program-wide gamepad snapshot, taken once per frame between Update and
// Draw, so every Update sees the previous frame's buttons.
#pragma once

#include <cstdint>

#include "kit/kit.h"

// The buttons are kit.h's PadButton, the record's own layout.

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
