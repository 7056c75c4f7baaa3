#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "kit/window/touch_buttons.h"

// The page keeps the buttons as bit masks by pad button index.
EM_JS(int, ReadPageTouchButtons, (), {
    var pad = Module.touchPad;
    if (!pad) return 0;
    var held = pad.down | pad.tapped;
    pad.tapped = 0;
    return held;
});

void kit::AddTouchButtons(uint8_t buttons[16]) {
    const int held = ReadPageTouchButtons();
    for (int i = 0; i < 16; ++i)
        if (held & (1 << i)) buttons[i] = 1;
}
#endif
