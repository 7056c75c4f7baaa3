// The pad path end to end, in process: the real frame loop and the real
// scenes in an (offscreen) window, a pad that SDL only simulates plugged in
// after the game started, pulled out and replaced in the middle of a stage.
// Its buttons must reach the 26-byte record, the pad snapshot and the scene.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "app/first_scene.h"
#include "app/frame_loop.h"
#include "app/pad_state.h"
#include "kit/draw/backscreen.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/window/window.h"
#include "tests/scratch_ranking.h"

namespace {
namespace fs = std::filesystem;

SDL_Joystick* Plug() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

void Unplug(SDL_Joystick* joystick) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

uint32_t ScreenPixel(int x, int y) { return kit::BackScreenPixels()[y * kit::kScreenWidth + x] & 0xFFFFFF; }

TEST(VirtualPad, PluggedInDuringTheGameItPlaysAndSurvivesBeingReplaced) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScratchRanking folder;  // the game's working folder, with the data beside it
    fs::create_directory_symlink(fs::path(PITAPITA_SOURCE_DIR) / "data/Resource", folder.folder / "Resource");
    const fs::path before = fs::current_path();
    fs::current_path(folder.folder);
    kit::SetHeadless(false);
    kit::SetStartWindowed(true);

    SDL_Joystick* pad = nullptr;
    // What each frame does to the pad before its Update, by frame number.
    std::map<long, std::function<void()>> script = {
        {5, [&] { pad = Plug(); }},
        {10, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1); }},  // "ぷれい"
        {12, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0); }},
        {40, [&] {
             Unplug(pad);
             pad = nullptr;
         }},
        {45, [&] { pad = Plug(); }},
        {50, [&] {
             SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);  // held: a fresh set of pieces
             SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
         }},
        {51, [&] {
             SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
             SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
         }},
    };
    struct Seen {
        bool recordA = false, snapshotA = false;
        long playFrom = -1;
        bool noPadWhilePulled = true;
        bool snapshotStart = false;
        int16_t stickX = 0;
        bool resetPieces = false;
    } seen;
    FrameHooks hooks;
    hooks.beforeUpdate = [&](long n) {
        if (script.count(n)) script[n]();
        if (n == 11) {
            PumpEvents();  // the button change travels as an event
            PadRecord record;
            ReadGamepad(kInputPad1, &record);
            seen.recordA = record.buttons[PadButton::A] == 1;
        }
    };
    hooks.afterPresent = [&](long n) {
        // A change reaches the kit with the next event pump, at the end of its frame.
        if (n >= 10 && n <= 13) seen.snapshotA |= PadState.now[PadButton::A] == 1;
        // The play scene's cyan panel, on the left of every stage.
        if (seen.playFrom < 0 && ScreenPixel(10, 500) == 0x00FFFF) seen.playFrom = n;
        if (n >= 41 && n < 45) {
            PadRecord record;
            seen.noPadWhilePulled &= ReadGamepad(kInputPad1, &record) == 0 && record.buttons[PadButton::A] == 0;
        }
        if (n >= 50 && n <= 52 && PadState.now[PadButton::Start] == 1) {
            seen.snapshotStart = true;
            seen.stickX = PadState.stickX;
        }
        // The reset's pieces lie on the cyan band at the bottom: stage 1's first at x 900.
        if (n >= 51 && n <= 55) seen.resetPieces |= ScreenPixel(945, 945) != 0x00FFFF;
    };
    hooks.stopAfter = [](long n) { return n >= 60; };

    double start;
    ASSERT_TRUE(StartGame(&start));
    ASSERT_NE(kit::Window(), nullptr);
    const FrameLoopResult result = RunGame(start, MakeFirstScene, hooks);
    if (pad) Unplug(pad);
    kit::SetStartWindowed(false);
    fs::current_path(before);

    EXPECT_EQ(result.frames, 61);
    EXPECT_TRUE(seen.recordA) << "the virtual A never reached the 26-byte record";
    EXPECT_TRUE(seen.snapshotA) << "the virtual A never reached the pad snapshot";
    EXPECT_GT(seen.playFrom, 10) << "A on the title never started a stage";
    EXPECT_LT(seen.playFrom, 40) << "A on the title never started a stage";
    EXPECT_TRUE(seen.noPadWhilePulled);
    EXPECT_TRUE(seen.snapshotStart) << "the replacement pad's START never reached the snapshot";
    EXPECT_EQ(seen.stickX, 30000);
    EXPECT_TRUE(seen.resetPieces) << "the replacement pad's START never reached the play scene";
}

}  // namespace
