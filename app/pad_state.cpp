/*
 * Turns the pad's raw buttons into press and hold answers by comparing two successive snapshots.
 */
#include "app/pad_state.h"

#include <cstring>

PadStateData PadState;

void TakePadSnapshot() {
    ReadGamepad(kInputPad1, &PadState.rawState);
    PadState.stickX = PadState.rawState.leftX;
    PadState.stickY = PadState.rawState.leftY;
    // The old buttons must be saved before the new ones overwrite them, or no press would show.
    std::memcpy(PadState.prev, PadState.now, sizeof PadState.now);
    std::memcpy(PadState.now, PadState.rawState.buttons, sizeof PadState.now);
}

bool PadPressed(int button) {
    if (button < 0 || button >= 16) return false;
    return PadState.now[button] == 1 && PadState.prev[button] == 0;
}

bool PadHeld(int button) {
    if (button < 0 || button >= 16) return false;
    return PadState.now[button] == 1;
}
