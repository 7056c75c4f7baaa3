#ifndef __EMSCRIPTEN__
#include "kit/window/touch_buttons.h"

// A desktop touch screen reaches the game as SDL's mouse; it has no buttons of its own.
void kit::AddTouchButtons(uint8_t*) {}
#endif
