// Internal: the window seen from the X server's side, where another program
// can take it away (a window manager's or xkill's "destroy"). Nothing here
// outside X11.
#pragma once

#include <SDL.h>

namespace kit {

// Starts watching the window: errors about it after it is gone are no longer
// fatal, and a lost connection to the server ends the game with status 0.
void WatchX11Window(SDL_Window* window);
// True once the window was destroyed from outside (seen in this event or before).
bool X11WindowGone(const SDL_Event& event);
bool X11WindowGone();
// Waits for the server's answer to every request made so far, so errors
// about the window arrive while they are still expected (before SDL_Quit).
void SettleX11Errors();
void StopWatchingX11Window();

// For an X11 window: sets the legacy title property (WM_NAME) to the title
// in a form that says how it is encoded. SDL writes UTF-8 bytes there marked
// as Latin-1, which older window lists show garbled; call after SDL's.
void SetX11LegacyTitle(SDL_Window* window, const char* utf8Title);

// For an X11 window: true when OpenGL on that server can only run on the CPU,
// told without making a context: the server offers no direct rendering
// (DRI2, DRI3) and no NVIDIA GLX of its own, as with Xvfb or Xvnc.
bool X11OpenGlIsSoftware(SDL_Window* window);

}  // namespace kit
