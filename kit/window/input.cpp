// The pad record, the Escape key, the pointer and typed text. The first SDL
// game controller fills the pad record (SDL's mapping database gives every pad
// the XInput layout); with none plugged in, the keyboard and the mouse stand in
// for it, by the names the screens show (the key labelled A is pad A), and so
// do the page's on-screen buttons in the browser. In headless mode the
// runner's script feeds both instead. While text input is on, the keys that
// type are the player's text instead of pad buttons.
#include "kit/window/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "kit/backend.h"
#include "kit/draw/backscreen.h"
#include "kit/kit.h"
#include "kit/log.h"
#include "kit/platform.h"

namespace kit {
namespace {

SDL_GameController* pad = nullptr;
std::array<bool, SDL_NUM_SCANCODES> keyDown{};
// Keys whose press belonged to a window shortcut: ignored until released.
std::array<bool, SDL_NUM_SCANCODES> keySwallowed{};
// Pressed since the last read: a tap that is let go again before the next
// frame still reads as down once (a quick finger, or a test's synthetic key).
std::array<bool, SDL_NUM_SCANCODES> keyTapped{};
// The pad button each key stood for when it went down, -1 for none: a key
// keeps its meaning until released, even if the layout changes meanwhile.
std::array<int8_t, SDL_NUM_SCANCODES> keyButton{};
bool mouseLeft = false, mouseRight = false, mouseMiddle = false;
bool mouseLeftTapped = false, mouseRightTapped = false, mouseMiddleTapped = false;
// Wheel notches not yet handed to the game, for the D-pad's up, down, left
// and right (the record's indices 0..3). Each notch is a press of its own:
// down in one read, up in the next, so the scenes see every one.
struct WheelNotches {
    int pending = 0;
    bool down = false;
};
std::array<WheelNotches, 4> wheel{};
// A wheel spun freely must not scroll the menus for seconds afterwards.
constexpr int kMaxPendingNotches = 4;

SDL_Window* pointerWindow = nullptr;  // the window, between OpenInput and CloseInput

bool textInput = false;
std::string typed;  // UTF-8, a backspace as '\b', in the order typed

// While text input is on, the keys of the buttons A, B, X and Y (letters and
// the space bar, in any layout) type; the arrows and Enter (the D-pad and
// START) keep their buttons.
bool Types(int button) { return button > PadButton::Start; }

PadRecord scriptedPad{};
int scriptedPointerX = 0, scriptedPointerY = 0;
bool scriptedDevices = false;

bool Scripted() { return Headless() || scriptedDevices; }

Letterbox letterbox;
// The last position the game put the pointer at and where that landed in the
// window: until the player moves the mouse, reading it back gives exactly the
// position set, even when the window is smaller than the back screen and
// before the window system has reported the move.
struct WarpMemo {
    bool valid = false;
    int x = 0, y = 0;
    int windowX = 0, windowY = 0;
    int fromX = 0, fromY = 0;  // where the mouse was when the game moved it
} warp;

void OpenFirstPad() {
    if (pad) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        pad = SDL_GameControllerOpen(i);
        if (pad) {
            Log("gamepad: %s", SDL_GameControllerName(pad));
            return;
        }
    }
}

void ClosePad() {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
}

constexpr struct {
    SDL_GameControllerButton sdl;
    int index;
} kButtonOrder[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RightStick},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
};

// Keys without a letter, by where they are.
constexpr struct {
    SDL_Scancode key;
    int index;
} kKeysByPosition[] = {
    {SDL_SCANCODE_UP, PadButton::Up},        {SDL_SCANCODE_DOWN, PadButton::Down},
    {SDL_SCANCODE_LEFT, PadButton::Left},    {SDL_SCANCODE_RIGHT, PadButton::Right},
    {SDL_SCANCODE_RETURN, PadButton::Start}, {SDL_SCANCODE_KP_ENTER, PadButton::Start},
    {SDL_SCANCODE_SPACE, PadButton::A},
};

// Letters, by the label the player's layout gives the key. Z as well as A,
// and the space bar above, are the keys players reach for first.
int ButtonOfLetter(char letter) {
    switch (letter) {
    case 'a':
    case 'z':
        return PadButton::A;
    case 'b':
        return PadButton::B;
    case 'x':
        return PadButton::X;
    case 'y':
        return PadButton::Y;
    default:
        return -1;
    }
}

int ButtonOfKey(const SDL_Keysym& key) {
    for (const auto& k : kKeysByPosition)
        if (k.key == key.scancode) return k.index;
    if (key.sym >= 'a' && key.sym <= 'z') return ButtonOfLetter(static_cast<char>(key.sym));
    // A layout without Latin letters (Cyrillic, Greek...): its letter keys by the US positions.
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return ButtonOfLetter(static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A)));
    return -1;
}

// SDL's stick Y grows downward; the record's grows upward.
int16_t Upward(int16_t sdlValue) { return static_cast<int16_t>(std::min(32767, -static_cast<int>(sdlValue))); }

uint8_t TriggerByte(int16_t sdlValue) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(sdlValue), 0, 32767) * 255 / 32767);
}

void FillFromPad(PadRecord* record) {
    for (const auto& b : kButtonOrder) record->buttons[b.index] = SDL_GameControllerGetButton(pad, b.sdl) ? 1 : 0;
    record->leftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    record->rightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    record->leftX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    record->leftY = Upward(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    record->rightX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    record->rightY = Upward(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
}

void FillFromKeyboard(PadRecord* record) {
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key)
        if ((keyDown[key] || keyTapped[key]) && keyButton[key] >= 0 && !(textInput && Types(keyButton[key])))
            record->buttons[keyButton[key]] = 1;
    // A click grabs or drops where the mouse points, as A does where the stick points.
    if (mouseLeft || mouseLeftTapped) record->buttons[PadButton::A] = 1;
    if (mouseRight || mouseRightTapped) record->buttons[PadButton::B] = 1;
    if (mouseMiddle || mouseMiddleTapped) record->buttons[PadButton::X] = 1;
    for (int direction = 0; direction < 4; ++direction) {
        WheelNotches& notches = wheel[direction];
        if (notches.down) {
            notches.down = false;
        } else if (notches.pending > 0) {
            --notches.pending;
            notches.down = true;
            record->buttons[direction] = 1;
        }
    }
    backend::AddTouchButtons(record->buttons);
}

void AddNotches(int direction, int count) {
    wheel[direction].pending = std::min(kMaxPendingNotches, wheel[direction].pending + count);
}

// Escape keeps its own tap: the frame loop asks for it apart from the pad.
void ForgetTaps() {
    const bool escape = keyTapped[SDL_SCANCODE_ESCAPE];
    keyTapped.fill(false);
    keyTapped[SDL_SCANCODE_ESCAPE] = escape;
    mouseLeftTapped = mouseRightTapped = mouseMiddleTapped = false;
}

void ReleaseAllKeys() {
    keyDown.fill(false);
    keySwallowed.fill(false);
    keyTapped.fill(false);
    keyButton.fill(-1);
    mouseLeft = mouseRight = mouseMiddle = false;
    mouseLeftTapped = mouseRightTapped = mouseMiddleTapped = false;
    wheel.fill(WheelNotches{});
}

}  // namespace

void OpenInput(SDL_Window* window) {
    pointerWindow = window;
    ReleaseAllKeys();
    warp = WarpMemo{};
    typed.clear();
    if (Headless()) return;
    OpenFirstPad();
    // SDL starts with text input on; an input method's window should only
    // show while the game asks for text.
    if (textInput)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void FeedTypedText(const char* utf8) {
    // A scene takes its text every frame; a flood beyond that is dropped whole.
    constexpr size_t kTypedMax = 4096;
    if (!textInput || !utf8) return;
    const size_t length = std::strlen(utf8);
    if (typed.size() + length <= kTypedMax) typed.append(utf8, length);
}

void CloseInput() {
    pointerWindow = nullptr;
    ClosePad();
    ReleaseAllKeys();
}

InputAction HandleInputEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        SDL_Scancode key = event.key.keysym.scancode;
        if (key < 0 || key >= SDL_NUM_SCANCODES) break;
        bool altEnter = (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
        if (altEnter || key == SDL_SCANCODE_F11) {
            keySwallowed[key] = true;
            keyDown[key] = false;
            return event.key.repeat ? InputAction::None : InputAction::ToggleFullscreen;
        }
        if (!keySwallowed[key]) {
            if (!keyDown[key]) keyButton[key] = static_cast<int8_t>(ButtonOfKey(event.key.keysym));
            keyDown[key] = true;
            if (!event.key.repeat) keyTapped[key] = true;
        }
        // Held, it deletes letter after letter, as in any text field.
        if (key == SDL_SCANCODE_BACKSPACE) FeedTypedText("\b");
        break;
    }
    case SDL_TEXTINPUT:
        FeedTypedText(event.text.text);
        break;
    case SDL_KEYUP: {
        SDL_Scancode key = event.key.keysym.scancode;
        if (key < 0 || key >= SDL_NUM_SCANCODES) break;
        keyDown[key] = false;
        keySwallowed[key] = false;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            mouseLeft = event.type == SDL_MOUSEBUTTONDOWN;
            mouseLeftTapped |= mouseLeft;
        }
        if (event.button.button == SDL_BUTTON_RIGHT) {
            mouseRight = event.type == SDL_MOUSEBUTTONDOWN;
            mouseRightTapped |= mouseRight;
        }
        if (event.button.button == SDL_BUTTON_MIDDLE) {
            mouseMiddle = event.type == SDL_MOUSEBUTTONDOWN;
            mouseMiddleTapped |= mouseMiddle;
        }
        break;
    case SDL_MOUSEWHEEL: {
        // Away from the player is up, whichever way the system scrolls pages.
        const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        const int up = event.wheel.y * flip, right = event.wheel.x * flip;
        if (up > 0) AddNotches(0, up);
        if (up < 0) AddNotches(1, -up);
        if (right < 0) AddNotches(2, -right);
        if (right > 0) AddNotches(3, right);
        break;
    }
    case SDL_WINDOWEVENT:
        // Keys released while another window has the focus never send their release here.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllKeys();
        break;
    case SDL_CONTROLLERDEVICEADDED:
        OpenFirstPad();
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == event.cdevice.which) {
            Log("gamepad unplugged");
            ClosePad();
            OpenFirstPad();
        }
        break;
    default:
        break;
    }
    return InputAction::None;
}

void SetLetterbox(const Letterbox& box) { letterbox = box; }

void WindowToBackScreen(const Letterbox& box, int windowX, int windowY, int* x, int* y) {
    double sx = std::floor((windowX + 0.5 - box.left) / box.scale);
    double sy = std::floor((windowY + 0.5 - box.top) / box.scale);
    *x = static_cast<int>(std::clamp(sx, 0.0, kScreenWidth - 1.0));
    *y = static_cast<int>(std::clamp(sy, 0.0, kScreenHeight - 1.0));
}

void BackScreenToWindow(const Letterbox& box, int x, int y, int* windowX, int* windowY) {
    *windowX = static_cast<int>(std::floor(box.left + (x + 0.5) * box.scale));
    *windowY = static_cast<int>(std::floor(box.top + (y + 0.5) * box.scale));
}

void SetScriptedPad(const PadRecord& record) { scriptedPad = record; }

void SetScriptedPointer(int x, int y) {
    // Like a desktop pointer, it stops at the screen's edge.
    scriptedPointerX = std::clamp(x, 0, kScreenWidth - 1);
    scriptedPointerY = std::clamp(y, 0, kScreenHeight - 1);
}

void SetScriptedDevices(bool scripted) { scriptedDevices = scripted; }

}  // namespace kit

int ReadGamepad(int inputType, PadRecord* record) {
    if (!record) return -1;
    *record = PadRecord{};
    if ((inputType & 0xFFF) != 1) return -1;  // only the first pad exists
    if (kit::Scripted()) {
        *record = kit::scriptedPad;
        return 0;
    }
    if (kit::pad) {
        kit::FillFromPad(record);
        kit::wheel.fill(kit::WheelNotches{});  // the pad's D-pad only
    } else {
        kit::FillFromKeyboard(record);
    }
    kit::ForgetTaps();
    return 0;
}

int SetTextInputEnabled(int enabled) {
    kit::textInput = enabled != 0;
    kit::typed.clear();
    if (!kit::Headless() && kit::pointerWindow) {
        if (kit::textInput)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    return 0;
}

int TakeTypedText(char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return -1;
    // Whole characters only: what does not fit waits for the next call.
    size_t length = std::min(kit::typed.size(), static_cast<size_t>(capacity - 1));
    while (length > 0 && length < kit::typed.size() && (static_cast<unsigned char>(kit::typed[length]) & 0xC0) == 0x80)
        --length;
    kit::typed.copy(buffer, length);
    buffer[length] = '\0';
    kit::typed.erase(0, length);
    return static_cast<int>(length);
}

int IsKeyDown(int scanCode) {
    // The only key the game asks about is Escape (scan code 1).
    if (scanCode != 1 || kit::Scripted()) return 0;
    const bool down = kit::keyDown[SDL_SCANCODE_ESCAPE] || kit::keyTapped[SDL_SCANCODE_ESCAPE];
    kit::keyTapped[SDL_SCANCODE_ESCAPE] = false;
    return down ? 1 : 0;
}

int GetPointerPosition(int* x, int* y) {
    int px = 0, py = 0;
    SDL_Window* window = kit::Scripted() ? nullptr : kit::pointerWindow;
    if (!window) {
        px = kit::scriptedPointerX;
        py = kit::scriptedPointerY;
    } else {
        int wx, wy;
        SDL_GetMouseState(&wx, &wy);
        // Outside the window SDL's mouse position is stale; the game's own position stands.
        bool live = SDL_GetMouseFocus() == window;
        bool unmoved = (wx == kit::warp.windowX && wy == kit::warp.windowY) ||
                       (wx == kit::warp.fromX && wy == kit::warp.fromY);
        if (kit::warp.valid && (!live || unmoved)) {
            px = kit::warp.x;
            py = kit::warp.y;
        } else {
            kit::WindowToBackScreen(kit::letterbox, wx, wy, &px, &py);
            kit::warp.valid = false;
        }
    }
    if (x) *x = px;
    if (y) *y = py;
    return 0;
}

int SetPointerPosition(int x, int y) {
    x = std::clamp(x, 0, kit::kScreenWidth - 1);
    y = std::clamp(y, 0, kit::kScreenHeight - 1);
    SDL_Window* window = kit::Scripted() ? nullptr : kit::pointerWindow;
    if (!window) {
        kit::SetScriptedPointer(x, y);
        return 0;
    }
    int wx, wy;
    kit::BackScreenToWindow(kit::letterbox, x, y, &wx, &wy);
    int fromX, fromY;
    SDL_GetMouseState(&fromX, &fromY);
    kit::warp = kit::WarpMemo{true, x, y, wx, wy, fromX, fromY};
    // Never pull the player's pointer out of another window.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) SDL_WarpMouseInWindow(window, wx, wy);
    return 0;
}
