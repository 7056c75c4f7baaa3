// Internal link between the window's event pump and the input devices.
#pragma once

#include <SDL.h>

namespace kit {

// KitInit / KitShutdown: open the first game controller that is already
// plugged in and take the window the pointer lies in (null when headless),
// or forget every device.
void OpenInput(SDL_Window* pointerWindow);
void CloseInput();

enum class InputAction { None, ToggleFullscreen };

// Text typed while text input is on (SetTextInputEnabled), as SDL's text
// events bring it; the tests' stand-in for a keyboard too.
void FeedTypedText(const char* utf8);

// Every window event passes through here; Alt+Enter and F11 come back as an
// action (their keys never reach the game).
InputAction HandleInputEvent(const SDL_Event& event);

// The letterbox the back screen is shown in, in window coordinates, which the
// pointer functions map through.
struct Letterbox {
    double left = 0, top = 0, scale = 1;
};
void SetLetterbox(const Letterbox& box);

// A window pixel to the back-screen pixel under it (clamped to the screen),
// and a back-screen pixel to the window pixel that shows its centre.
void WindowToBackScreen(const Letterbox& box, int windowX, int windowY, int* x, int* y);
void BackScreenToWindow(const Letterbox& box, int x, int y, int* windowX, int* windowY);

}  // namespace kit
