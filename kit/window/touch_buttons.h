// The page's on-screen buttons, which stand in for the pad on touch screens
// as the keyboard does on the desktop. Only the browser has them.
#pragma once

#include <cstdint>

namespace kit {

// Sets the pad record's button bytes of every on-screen button held now or
// pressed since the last call (a tap shorter than a frame still counts once).
void AddTouchButtons(uint8_t buttons[16]);

}  // namespace kit
