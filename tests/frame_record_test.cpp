// Frames that repeat the last one are not drawn again, and the others only
// in the rows whose drawing changed: every sequence of frames shows the same
// screens, after every frame and in the middle of one, as drawing each frame
// in full does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/kit.h"
#include "kit/platform.h"

namespace {

using Frame = std::function<void()>;

size_t ScreenHash() {
    const uint32_t* p = kit::BackScreenForReading();
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(p), sizeof(uint32_t) * kit::kScreenWidth * kit::kScreenHeight));
}

std::vector<size_t> seen;  // screens looked at in the middle of a frame

void Look() { seen.push_back(ScreenHash()); }

void Panel(unsigned int colour) {
    ClearScreen(nullptr);
    DrawRect(100, 100, 900, 500, 0xFFFFFF, 1);
    DrawRoundRect(120, 120, 880, 480, 30, colour, 1);
    DrawTriangle(10, 10, 300, 40, 50, 400, 0x00FF00, 1);
}

struct Played {
    std::vector<size_t> screens, looks;
    long unchanged, partial;
};

Played Play(const std::vector<Frame>& frames, bool skip) {
    kit::SetUnchangedFrameSkip(skip);
    kit::ResetDrawState();
    seen.clear();
    const long before = kit::UnchangedFrameCount(), partialBefore = kit::PartialFrameCount().frames;
    Played played;
    for (const Frame& frame : frames) {
        frame();
        PresentScreen();
        played.screens.push_back(ScreenHash());
    }
    played.looks = seen;
    played.unchanged = kit::UnchangedFrameCount() - before;
    played.partial = kit::PartialFrameCount().frames - partialBefore;
    kit::SetUnchangedFrameSkip(true);
    kit::ResetDrawState();
    return played;
}

TEST(FrameRecord, ShowsWhatDrawingEveryFrameShows) {
    const Frame a = [] { Panel(0x3366CC); };
    const Frame b = [] { Panel(0xCC6633); };
    const Frame dimmedAfter = [] {
        Panel(0x3366CC);
        SetDrawBrightness(128, 128, 128);  // the next frame starts dimmed
    };
    const Frame writtenDirectly = [] {
        Panel(0x3366CC);
        std::fill_n(kit::BackScreenPixels(), 1000, 0x123456u);
    };
    const Frame lookedAtHalfway = [] {
        ClearScreen(nullptr);
        DrawRect(0, 0, 500, 500, 0xFF0000, 1);
        Look();
        DrawRect(200, 200, 700, 700, 0x0000FF, 1);
    };
    const Frame withText = [] {
        Panel(0x3366CC);
        DrawDefaultText(200, 600, "abc", 0xFFFFFF);
    };
    const Frame otherText = [] {
        Panel(0x3366CC);
        DrawDefaultText(200, 600, "abd", 0xFFFFFF);
    };
    const Frame longer = [] {
        Panel(0x3366CC);
        DrawRect(0, 900, 50, 950, 0xFFFF00, 1);
    };
    // A screen whose parts change apart: a small panel, a text that later
    // drawings cover in part, a picture drawn under a blend.
    auto parts = [](unsigned int panel, const char* text, int opacity) {
        return Frame([=] {
            ClearScreen(nullptr);
            DrawRect(0, 0, 1920, 1080, 0x202020, 1);
            DrawRect(100, 300, 400, 340, panel, 1);
            DrawDefaultText(200, 600, text, 0xFFFFFF);
            SetBlendMode(1, opacity);
            DrawRect(150, 590, 1000, 700, 0x00FF00, 1);
            SetBlendMode(0, 0);
            DrawRect(0, 1000, 1920, 1080, 0x0000FF, 1);
        });
    };
    const Frame plain = parts(0x808080, "abc", 128);
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        long unchanged;  // with the skip on
        long partial = 0;
    } cases[] = {
        {"repeated", {a, a, a}, 2},
        {"changed and back", {a, b, a, a}, 1},
        {"the state the last frame left", {dimmedAfter, dimmedAfter, dimmedAfter}, 1},
        {"pixels written after the calls", {a, writtenDirectly, a, a}, 1},
        {"looked at in the middle", {lookedAtHalfway, lookedAtHalfway}, 0},
        {"text", {withText, withText, otherText}, 1},
        {"a call more, then a call less", {a, longer, a}, 0},
        {"a part changed", {plain, parts(0x8080FF, "abc", 128), parts(0xFF8080, "abc", 128), plain}, 0, 2},
        {"a text changed under a drawing", {plain, parts(0x808080, "abd", 128), plain, plain}, 1, 1},
        {"the same call in another blend", {plain, parts(0x808080, "abc", 100), plain}, 0, 1},
    };
    for (const Case& c : cases) {
        const Played skipping = Play(c.frames, true), drawingAll = Play(c.frames, false);
        EXPECT_EQ(skipping.screens, drawingAll.screens) << c.name;
        EXPECT_EQ(skipping.looks, drawingAll.looks) << c.name;
        EXPECT_EQ(skipping.unchanged, c.unchanged) << c.name;
        EXPECT_EQ(drawingAll.unchanged, 0) << c.name;
        EXPECT_EQ(skipping.partial, c.partial) << c.name;
        EXPECT_EQ(drawingAll.partial, 0) << c.name;
    }
}

}  // namespace
