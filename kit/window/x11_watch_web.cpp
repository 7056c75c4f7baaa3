#include "kit/window/x11_watch.h"

// No X server in a browser.
namespace kit {
void WatchX11Window(SDL_Window*) {}
bool X11WindowGone(const SDL_Event&) { return false; }
bool X11WindowGone() { return false; }
void SetX11LegacyTitle(SDL_Window*, const char*) {}
bool X11OpenGlIsSoftware(SDL_Window*) { return false; }
void SettleX11Errors() {}
void StopWatchingX11Window() {}
}  // namespace kit
