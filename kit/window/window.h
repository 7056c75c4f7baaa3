// Internal: the kit's SDL window, for the input module's pointer mapping.
#pragma once

#include <SDL.h>

namespace kit {
// Null when headless or outside KitInit .. KitShutdown.
SDL_Window* Window();
}  // namespace kit
