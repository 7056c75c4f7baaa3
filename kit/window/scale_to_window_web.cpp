// The page scales the canvas itself, which keeps the back screen's size:
// this only serves a canvas made another size, through SDL's own stretch.
#include "kit/window/scale_to_window.h"

#include <SDL.h>

namespace kit {

bool ScaleToWindow(const uint32_t* source, int width, int height, const ScaleTarget& target) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(source), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_RGB888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(target.pixels, target.surfaceWidth, target.surfaceHeight, 32,
                                                         target.pitchBytes, SDL_PIXELFORMAT_RGB888);
    SDL_Rect rect{target.x, target.y, target.width, target.height};
    const bool done = from && to && SDL_SoftStretchLinear(from, nullptr, to, &rect) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return done;
}

// The page's canvas is rarely another size: it is scaled whole.
bool ScaleToWindow(const uint32_t* source, int width, int height, const ScaleTarget& target, RowSpan,
                   RowSpan* rewritten) {
    *rewritten = RowSpan{0, 0};
    if (!ScaleToWindow(source, width, height, target)) return false;
    *rewritten = RowSpan{0, target.height};
    return true;
}

}  // namespace kit
