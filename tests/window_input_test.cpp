// The window's input on SDL's offscreen video driver: a virtual game
// controller stands in for a real pad, pushed key events for the keyboard.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/window/input.h"
#include "kit/window/window.h"

namespace {

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        kit::SetHeadless(false);
        kit::SetStartWindowed(true);
        SetRunInBackground(1);  // the offscreen window never has the focus
        ASSERT_EQ(KitInit(), 0);
        ASSERT_NE(kit::Window(), nullptr);
        SetWindowVisible(1);
        PumpEvents();
    }
    void TearDown() override {
        if (joystick_) SDL_JoystickClose(joystick_);
        KitShutdown();
        kit::SetStartWindowed(false);
    }
    // Plugs in a virtual pad with the game controller layout.
    void PlugPad() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        PumpEvents();
    }
    void UnplugPad() {
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        PumpEvents();
    }
    // A key at a position, labelled as the layout says (by default SDL's own US layout).
    static void Key(SDL_Scancode key, bool down, Uint16 mod = KMOD_NONE, SDL_Keycode label = SDLK_UNKNOWN) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = label != SDLK_UNKNOWN ? label : SDL_GetKeyFromScancode(key);
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(kit::Window());
        SDL_PushEvent(&e);
        PumpEvents();
    }
    static PadRecord Read() {
        PadRecord r;
        EXPECT_EQ(ReadGamepad(kInputPad1, &r), 0);
        return r;
    }
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(WindowInput, ControllerFillsTheRecordInXInputOrder) {
    PlugPad();
    // The position in the record is not SDL's button number: A is 0 in SDL and 12 here.
    struct {
        SDL_GameControllerButton button;
        int index;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, 0}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 3},
                   {SDL_CONTROLLER_BUTTON_START, 4},   {SDL_CONTROLLER_BUTTON_BACK, 5},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 9}, {SDL_CONTROLLER_BUTTON_A, 12},
                   {SDL_CONTROLLER_BUTTON_B, 13},      {SDL_CONTROLLER_BUTTON_Y, 15}};
    for (const auto& b : buttons) {
        SDL_JoystickSetVirtualButton(joystick_, b.button, 1);
        PumpEvents();
        PadRecord r = Read();
        // All 16 entries are checked, so a button that also sets a second one fails.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(r.buttons[i], i == b.index ? 1 : 0) << "button " << b.index;
        SDL_JoystickSetVirtualButton(joystick_, b.button, 0);
    }
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 12345);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL: up
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_RIGHTY, 20000);  // SDL: down
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    PumpEvents();
    PadRecord r = Read();
    EXPECT_EQ(r.leftX, 12345);
    // The record counts up as positive, the reverse of SDL. Plain negation of -32768 gives 32768,
    // which doesn't fit in 16 bits, so full up is 32767.
    EXPECT_EQ(r.leftY, 32767);
    EXPECT_EQ(r.rightY, -20000);
    // The trigger's full 32767 is scaled to one byte, 255.
    EXPECT_EQ(r.leftTrigger, 255);
    EXPECT_EQ(r.rightTrigger, 0);
}

TEST_F(WindowInput, PadsComeAndGoWhileRunningAndTheKeyboardFillsIn) {
    Key(SDL_SCANCODE_Z, true);
    EXPECT_EQ(Read().buttons[12], 1);  // no pad: Z is A
    PlugPad();
    // Z is still held here, so the 0 shows that a pad replaces the keyboard instead of being
    // merged with it.
    EXPECT_EQ(Read().buttons[12], 0);  // the pad takes over
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_X, 1);
    PumpEvents();
    EXPECT_EQ(Read().buttons[14], 1);
    UnplugPad();
    PadRecord r = Read();
    // X was never released on the pad before it was pulled out; its press must go with the pad.
    EXPECT_EQ(r.buttons[14], 0);
    EXPECT_EQ(r.buttons[12], 1);  // back to the keyboard, Z still held
    Key(SDL_SCANCODE_Z, false);
    PlugPad();
    // A second pad after the first one was removed: its buttons must arrive just the same.
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_B, 1);
    PumpEvents();
    EXPECT_EQ(Read().buttons[13], 1);
}

TEST_F(WindowInput, KeyboardStandsInForThePad) {
    struct {
        SDL_Scancode key;
        int index;
    } keys[] = {{SDL_SCANCODE_UP, 0},     {SDL_SCANCODE_DOWN, 1}, {SDL_SCANCODE_LEFT, 2},
                {SDL_SCANCODE_RIGHT, 3},  {SDL_SCANCODE_RETURN, 4}, {SDL_SCANCODE_KP_ENTER, 4},
                // the letters name the pad buttons the screens speak of
                {SDL_SCANCODE_A, 12},     {SDL_SCANCODE_B, 13},   {SDL_SCANCODE_X, 14},
                {SDL_SCANCODE_Y, 15},     {SDL_SCANCODE_Z, 12},   {SDL_SCANCODE_SPACE, 12}};
    for (const auto& k : keys) {
        Key(k.key, true);
        PadRecord r = Read();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(r.buttons[i], i == k.index ? 1 : 0) << "key for " << k.index;
        // Released before the next key, otherwise this one would still show in the next record.
        Key(k.key, false);
    }
    EXPECT_EQ(Read().leftX, 0);
    // Key 1 is Escape, as the press below shows. It is read through IsKeyDown and not through the
    // pad record.
    EXPECT_EQ(IsKeyDown(1), 0);
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(Read().buttons[4], 0);  // Escape is no pad button
    EXPECT_EQ(IsKeyDown(2), 0);
    PadRecord other;
    // Only the first pad is served here; asking for another returns -1, even though the keyboard
    // fills in for pad 1.
    EXPECT_EQ(ReadGamepad(2, &other), -1);
}

TEST_F(WindowInput, WhileTextIsTypedTheLettersAreTextAndArrowsAndEnterStayPadButtons) {
    SetTextInputEnabled(1);
    auto text = [](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(kit::Window());
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    };
    Key(SDL_SCANCODE_B, true);
    text("B");
    Key(SDL_SCANCODE_SPACE, true);
    text(" ");
    Key(SDL_SCANCODE_BACKSPACE, true);
    text("ぴ");  // as an input method hands over what it composed
    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_UP, true);
    PadRecord r = Read();
    EXPECT_EQ(r.buttons[13], 0);  // B typed a letter
    EXPECT_EQ(r.buttons[12], 0);  // and the space bar a space
    EXPECT_EQ(r.buttons[4], 1);
    EXPECT_EQ(r.buttons[0], 1);
    char typed[64];
    EXPECT_EQ(TakeTypedText(typed, sizeof typed), 6);
    EXPECT_STREQ(typed, "B \bぴ");
    EXPECT_EQ(TakeTypedText(typed, sizeof typed), 0);

    // A character that does not fit the buffer whole waits for the next call.
    text("aぴ");
    PumpEvents();
    EXPECT_EQ(TakeTypedText(typed, 3), 1);
    EXPECT_STREQ(typed, "a");
    EXPECT_EQ(TakeTypedText(typed, 8), 3);
    EXPECT_STREQ(typed, "ぴ");

    // Off again, nothing is kept and the letters are buttons once more.
    SetTextInputEnabled(0);
    text("x");
    PumpEvents();
    EXPECT_EQ(TakeTypedText(typed, sizeof typed), 0);
    EXPECT_EQ(Read().buttons[13], 1);
    EXPECT_EQ(TakeTypedText(nullptr, 4), -1);
}

// The letters go by what the player's layout prints on the key (SDL's key
// code), whatever its position; under a US layout the two agree.
TEST_F(WindowInput, LetterKeysGoByTheirLabelsInThePlayersLayout) {
    struct {
        const char* layout;
        SDL_Scancode position;  // the key's place on a US keyboard
        SDL_Keycode label;
        int index;  // -1: no pad button
    } keys[] = {
        {"French", SDL_SCANCODE_Q, SDLK_a, 12},
        {"French", SDL_SCANCODE_A, SDLK_q, -1},
        {"French", SDL_SCANCODE_W, SDLK_z, 12},
        {"French", SDL_SCANCODE_Z, SDLK_w, -1},
        {"French", SDL_SCANCODE_SEMICOLON, SDLK_m, -1},
        {"French", SDL_SCANCODE_X, SDLK_x, 14},
        {"German", SDL_SCANCODE_Y, SDLK_z, 12},
        {"German", SDL_SCANCODE_Z, SDLK_y, 15},
        {"German", SDL_SCANCODE_B, SDLK_b, 13},
        {"Dvorak", SDL_SCANCODE_SLASH, SDLK_z, 12},
        {"Dvorak", SDL_SCANCODE_N, SDLK_b, 13},
        {"Dvorak", SDL_SCANCODE_B, SDLK_x, 14},
        // No Latin letters at all: the letter keys fall back to their US places.
        {"Russian", SDL_SCANCODE_A, 0x444, 12},
        {"Russian", SDL_SCANCODE_Y, 0x43D, 15},
        {"Russian", SDL_SCANCODE_Q, 0x439, -1},
        // Keys without letters stay where they are.
        {"French", SDL_SCANCODE_SPACE, SDLK_SPACE, 12},
        {"Russian", SDL_SCANCODE_UP, SDLK_UP, 0},
    };
    for (const auto& k : keys) {
        Key(k.position, true, KMOD_NONE, k.label);
        PadRecord r = Read();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(r.buttons[i], i == k.index ? 1 : 0) << k.layout << " key " << SDL_GetScancodeName(k.position);
        Key(k.position, false, KMOD_NONE, k.label);
    }
    // A key pressed under one layout and let go under another is let go all the same.
    Key(SDL_SCANCODE_Q, true, KMOD_NONE, SDLK_a);
    EXPECT_EQ(Read().buttons[12], 1);
    Key(SDL_SCANCODE_Q, false, KMOD_NONE, SDLK_q);
    EXPECT_EQ(Read().buttons[12], 0);
}

TEST_F(WindowInput, ATapLetGoBeforeTheNextFrameIsSeenOnce) {
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    // Press and release have both been pumped before this read. The press is kept until one read
    // has reported it, and the second read finds it gone.
    EXPECT_EQ(Read().buttons[12], 1);
    EXPECT_EQ(Read().buttons[12], 0);
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(Read().buttons[12], 0);  // reading the pad leaves Escape's tap for the frame loop
    // IsKeyDown reports the tap once in the same way, and the pad read before it has not used it
    // up.
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(IsKeyDown(1), 0);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = SDL_GetWindowID(kit::Window());
    SDL_PushEvent(&e);
    // The same event is sent again with only its type changed, and both are queued before a single
    // pump, so press and release arrive together.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    PumpEvents();
    EXPECT_EQ(Read().buttons[12], 1);
    EXPECT_EQ(Read().buttons[12], 0);
}

TEST_F(WindowInput, MouseButtonsAreAAndBAndXUntilAPadIsPlugged) {
    auto click = [](Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.windowID = SDL_GetWindowID(kit::Window());
        SDL_PushEvent(&e);
        PumpEvents();
    };
    click(SDL_BUTTON_LEFT, true);
    PadRecord r = Read();
    EXPECT_EQ(r.buttons[12], 1);
    EXPECT_EQ(r.buttons[13], 0);
    click(SDL_BUTTON_RIGHT, true);
    EXPECT_EQ(Read().buttons[13], 1);
    click(SDL_BUTTON_LEFT, false);
    r = Read();
    EXPECT_EQ(r.buttons[12], 0);
    EXPECT_EQ(r.buttons[13], 1);
    click(SDL_BUTTON_MIDDLE, true);
    r = Read();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.buttons[i], i == 13 || i == 14 ? 1 : 0) << i;
    click(SDL_BUTTON_MIDDLE, false);
    EXPECT_EQ(Read().buttons[14], 0);
    click(SDL_BUTTON_X1, true);  // the thumb buttons are nothing
    r = Read();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.buttons[i], i == 13 ? 1 : 0) << i;
    PlugPad();
    EXPECT_EQ(Read().buttons[13], 0);  // the pad's own B only
    UnplugPad();
    EXPECT_EQ(Read().buttons[13], 1);
    // A button let go in another window never sends its release here.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(kit::Window());
    SDL_PushEvent(&lost);
    PumpEvents();
    EXPECT_EQ(Read().buttons[13], 0);
}

// One notch, one D-pad press: down in one frame's record and up in the next,
// so a menu moves once per notch however fast they come.
TEST_F(WindowInput, TheWheelPressesTheDPadOncePerNotch) {
    auto wheel = [](int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        e.wheel.windowID = SDL_GetWindowID(kit::Window());
        SDL_PushEvent(&e);
        PumpEvents();
    };
    // The D-pad's four buttons over successive reads, as "U", "D", "L", "R" or "-".
    auto reads = [](int count) {
        std::string seen;
        for (int i = 0; i < count; ++i) {
            const PadRecord r = Read();
            std::string frame;
            for (int b = 0; b < 4; ++b)
                if (r.buttons[b]) frame += "UDLR"[b];
            for (int b = 4; b < 16; ++b)
                if (r.buttons[b]) frame += "?";
            seen += (frame.empty() ? "-" : frame) + " ";
        }
        return seen;
    };
    const struct {
        int x, y;
        Uint32 direction;
        const char* reads;
    } cases[] = {
        {0, 1, SDL_MOUSEWHEEL_NORMAL, "U - - "},
        {0, -2, SDL_MOUSEWHEEL_NORMAL, "D - D - - "},
        {0, 1, SDL_MOUSEWHEEL_FLIPPED, "D - - "},  // a "natural scrolling" system reports it reversed
        {-1, 0, SDL_MOUSEWHEEL_NORMAL, "L - - "},  // tilted, or a touchpad's sideways swipe
        {1, 1, SDL_MOUSEWHEEL_NORMAL, "UR - - "},
        {0, 40, SDL_MOUSEWHEEL_NORMAL, "U - U - U - U - - - "},  // spun freely: a few notches only
    };
    for (const auto& c : cases) {
        wheel(c.x, c.y, c.direction);
        const int count = static_cast<int>(std::strlen(c.reads) / 2);
        EXPECT_EQ(reads(count), c.reads) << "wheel " << c.x << "," << c.y;
    }
    // Notches waiting when a pad is plugged in are dropped, not saved for later.
    wheel(0, 3);
    PlugPad();
    EXPECT_EQ(reads(1), "- ");
    UnplugPad();
    EXPECT_EQ(reads(2), "- - ");
}

TEST_F(WindowInput, AltEnterTogglesFullScreenAndItsEnterNeverReachesTheGame) {
    // Compared with the state at the start rather than a fixed value, so the test holds whichever
    // mode the window opened in.
    bool fullscreenBefore = SDL_GetWindowFlags(kit::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    Key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    EXPECT_EQ(Read().buttons[4], 0);
    EXPECT_NE(static_cast<bool>(SDL_GetWindowFlags(kit::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP), fullscreenBefore);
    Key(SDL_SCANCODE_LALT, false);
    EXPECT_EQ(Read().buttons[4], 0);  // Enter still held after Alt let go: still swallowed
    // This release ends the swallowing: the plain Enter at the end of the test reaches the game as
    // entry 4.
    Key(SDL_SCANCODE_RETURN, false);
    // F11 toggles as well, so the window is back in the mode it started in.
    Key(SDL_SCANCODE_F11, true);
    Key(SDL_SCANCODE_F11, false);
    EXPECT_EQ(static_cast<bool>(SDL_GetWindowFlags(kit::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP), fullscreenBefore);
    Key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(Read().buttons[4], 1);
}

TEST_F(WindowInput, PointerMapsThroughTheLetterbox) {
    // Setting and reading back is exact even when the window is smaller than the screen.
    for (auto [x, y] : {std::pair{101, 51}, {0, 0}, {1919, 1079}, {777, 333}}) {
        SetPointerPosition(x, y);
        // Starting at -1, which is no valid position, makes a call that writes nothing fail.
        int gx = -1, gy = -1;
        GetPointerPosition(&gx, &gy);
        EXPECT_EQ(gx, x);
        EXPECT_EQ(gy, y);
    }
}

TEST(Letterbox, WindowPixelsMapToBackScreenPixels) {
    struct Case {
        // The box holds the picture's left and top offset in the window and the window pixels per
        // screen pixel. The pixel's centre is mapped and the fraction cut: with {0, 60, 0.5}, x
        // 480 gives 480.5 / 0.5 = 961 and y 330 gives (330.5 - 60) / 0.5 = 541.
        kit::Letterbox box;
        int wx, wy, x, y;
    } cases[] = {
        {{0, 0, 1.0}, 5, 7, 5, 7},
        {{0, 60, 0.5}, 0, 60, 1, 1},         // 960x660 window, bars above and below: a window
        {{0, 60, 0.5}, 480, 330, 961, 541},  // pixel covers two screen pixels, its centre picks one
        {{0, 60, 0.5}, 959, 599, 1919, 1079},
        {{0, 60, 0.5}, 100, 10, 201, 0},     // on the bar: clamped to the screen's edge
        {{320, 0, 4.0 / 3}, 2879, 1439, 1919, 1079},
        {{320, 0, 4.0 / 3}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int x, y;
        kit::WindowToBackScreen(c.box, c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
    }
    // Screen to window and back lands where it started whenever the window is at least as large.
    kit::Letterbox large{320, 0, 4.0 / 3};
    // Both ends and the middle of the width; y is taken as x / 2, so 1919 goes with 959 and both
    // axes are checked in one pass. At 4/3 window pixels per screen pixel, no two screen pixels
    // have to share one.
    for (int x : {0, 1, 2, 959, 1918, 1919}) {
        int wx, wy, bx, by;
        kit::BackScreenToWindow(large, x, x / 2, &wx, &wy);
        kit::WindowToBackScreen(large, wx, wy, &bx, &by);
        EXPECT_EQ(bx, x);
        EXPECT_EQ(by, x / 2);
    }
}

TEST_F(WindowInput, ClosingTheWindowEndsThePump) {
    EXPECT_EQ(PresentScreen(), 0);
    EXPECT_EQ(PumpEvents(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(PumpEvents(), -1);
    // The first pump has already taken the quit event, so the end must be remembered: later pumps
    // keep returning -1.
    EXPECT_EQ(PumpEvents(), -1);
}

}  // namespace
