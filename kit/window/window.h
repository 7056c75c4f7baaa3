// Internal: the kit's SDL window, for the kit's lifecycle and the input
// module's pointer mapping.
#pragma once

#include <SDL.h>

namespace kit {
// Null when headless or outside KitInit .. KitShutdown.
SDL_Window* Window();

// KitInit's and KitShutdown's part: the window, none when headless. False
// when it cannot be made, with nothing left open.
bool OpenWindow();
void CloseWindow();
}  // namespace kit
