// The frame loop's pacing on a test clock, and the order of one frame's
// steps as the game's scenes see them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/pad_state.h"
#include "app/scene.h"
#include "kit/clock.h"
#include "kit/kit.h"
#include "kit/platform.h"

namespace {

// The kit's clock is shared by the process, so each test hands the real one back.
class Pacing : public ::testing::Test {
protected:
    void TearDown() override { kit::UseRealClock(); }
};

TEST_F(Pacing, SleepsToTheDeadlineCatchesUpOrRestartsTheSchedule) {
    constexpr double kWrap = 2147483648.0;  // GetTickMs wraps here
    struct Case {
        const char* what;
        double clock;            // the kit clock when pacing starts (full width)
        double deadlineBefore;   // nextFrameTime before the frame's pacing
        double slept;            // expected virtual time spent sleeping
        double deadlineAfter;
    } cases[] = {
        {"first frame: the start time is long past", 250, 0, 0, 250},
        {"on schedule: the whole period, fraction kept", 100, 100, FramePeriod, 100 + FramePeriod},
        {"woken late within the millisecond: the rest of the period", 100.4, 100, FramePeriod - 0.4,
         100 + FramePeriod},
        {"a little late: no wait, the deadline kept", 120, 100, 0, 100 + FramePeriod},
        {"late by two periods and more: the schedule restarts", 160, 100, 0, 160},
        {"a fraction of a millisecond to wait", 500.25, 500.9 - FramePeriod, 500.9 - 500.25, 500.9},
        {"exactly on time: no wait", 500, 500 - FramePeriod, 0, 500},
        {"clock wrapped past 2^31", kWrap + 5, kWrap - 10, 0, 5},
        {"clock stepped back a little: one longer frame", 90, 100, 100 + FramePeriod - 90, 100 + FramePeriod},
        {"clock stepped back far: restart", 50, 1000, 0, 50},
    };
    for (const Case& c : cases) {
        kit::UseVirtualClock();
        kit::SetVirtualClock(c.clock);
        double deadline = c.deadlineBefore;
        PaceFrame(deadline);
        EXPECT_NEAR(kit::ClockNowMsExact() - c.clock, c.slept, 1e-6) << c.what;
        EXPECT_NEAR(deadline, c.deadlineAfter, 1e-6) << c.what;
    }
}

TEST_F(Pacing, KeepsTheFractionSoSixtyFramesTakeOneSecond) {
    kit::UseVirtualClock(0);
    double deadline = 0;
    for (int frame = 0; frame < 600; ++frame) PaceFrame(deadline);
    // Losing the 2/3 ms each frame would end at 9600.
    EXPECT_NEAR(kit::ClockNowMsExact(), 10000, 1e-6);
}

// Sixty frames of 2 ms of work each, one of them slower; the clock at the end.
double SixtyFramesWithOneSlow(double slowMs) {
    kit::UseVirtualClock(0);
    double deadline = 0;
    for (int frame = 0; frame < 60; ++frame) {
        kit::AdvanceVirtualClock(frame == 10 ? slowMs : 2);
        PaceFrame(deadline);
    }
    return kit::ClockNowMsExact();
}

TEST_F(Pacing, ALateFrameIsCaughtUpALongStallIsNot) {
    // A frame 8 ms over its period: the next frame starts at once and the
    // second still took 60 periods, as the game's clock counts it.
    EXPECT_NEAR(SixtyFramesWithOneSlow(25), 60 * FramePeriod, 1e-6);
    // A 200 ms stall: the frames after it keep their 1/60 s each instead of
    // running twelve frames back to back.
    EXPECT_NEAR(SixtyFramesWithOneSlow(200), 10 * FramePeriod + 200 + 49 * FramePeriod, 1e-6);
}

// A scene that logs what it sees of the pad in Update and Draw.
std::vector<std::string> steps;

// Logs its construction, updates, drawing and destruction in steps, so a test can compare the
// order of a whole run. It hands over or ends at a given update; updates count from 1, so -1 means
// not at all.
class PadWatcher final : public AbstractScene {
public:
    explicit PadWatcher(int endAfter, int handOverAt = -1, std::string name = "a")
        : endAfter_(endAfter), handOverAt_(handOverAt), name_(std::move(name)) {
        steps.push_back("construct " + name_);
    }
    ~PadWatcher() override { steps.push_back("destroy " + name_); }
    AbstractScene* Update() override {
        ++updates_;
        steps.push_back("update " + name_ + (PadPressed(PadButton::A) ? " pressed" : ""));
        // The successor is created while this scene still exists, and the loop destroys the old
        // one afterwards, so the log shows "construct a'" before "destroy a".
        if (updates_ == handOverAt_) return new PadWatcher(-1, -1, name_ + "'");
        if (updates_ == endAfter_) return nullptr;
        return this;
    }
    void Draw() override { steps.push_back("draw " + name_ + (PadPressed(PadButton::A) ? " pressed" : "")); }

private:
    int updates_ = 0;
    int endAfter_, handOverAt_;
    std::string name_;
};

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is a global, and scenes write to it even from their destructors, so it starts
        // empty here.
        steps.clear();
        PadState = PadStateData{};
        kit::SetHeadless(true);
        kit::SetScriptedPad(PadRecord{});
    }
    void TearDown() override {
        kit::SetScriptedPad(PadRecord{});
        kit::SetHeadless(false);
        // Headless runs move the virtual clock, so the real one is put back along with the pad and
        // the headless flag.
        kit::UseRealClock();
    }
    // Holds A during frame `frame` only.
    FrameHooks PressAOnFrame(long frame, long stopAfter) {
        FrameHooks hooks;
        // Frames count from 0, so -1 presses nothing. The frame number is captured by value
        // because the hook runs after this function has returned.
        hooks.beforeUpdate = [frame](long n) {
            PadRecord record{};
            record.buttons[PadButton::A] = n == frame ? 1 : 0;
            kit::SetScriptedPad(record);
        };
        // The frame given here still runs: stopping after 3 means frames 0 to 3, four in all.
        hooks.stopAfter = [stopAfter](long n) { return n >= stopAfter; };
        return hooks;
    }
};

TEST_F(FrameLoop, SnapshotFallsBetweenUpdateAndDraw) {
    double start;
    ASSERT_TRUE(StartGame(&start));
    FrameLoopResult result = RunGame(start, [] { return new PadWatcher(-1); }, PressAOnFrame(1, 3));
    EXPECT_EQ(result.frames, 4);
    EXPECT_FALSE(result.sceneEnded);
    // The press held during frame 1 is drawn in frame 1 and seen by the one Update after it.
    EXPECT_EQ(steps, (std::vector<std::string>{"construct a", "update a", "draw a", "update a", "draw a pressed",
                                               "update a pressed", "draw a", "update a", "draw a"}));
}

TEST_F(FrameLoop, SuccessorIsDrawnBeforeItsFirstUpdateAndDoesNotSeeThePressAgain) {
    double start;
    ASSERT_TRUE(StartGame(&start));
    // A held through frames 1..3: the first Update that sees the press hands over.
    FrameHooks hooks = PressAOnFrame(1, 4);
    // Only the pad hook is replaced; the stop after frame 4 stays. The button goes down in frame 1
    // and the third update, in frame 2, sees it. It is still down at that frame's snapshot, so the
    // successor sees a held button, not a new press.
    hooks.beforeUpdate = [](long n) {
        PadRecord record{};
        record.buttons[PadButton::A] = n >= 1 && n <= 3;
        kit::SetScriptedPad(record);
    };
    RunGame(start, [] { return new PadWatcher(-1, 3); }, hooks);
    EXPECT_EQ(steps, (std::vector<std::string>{"construct a", "update a", "draw a", "update a", "draw a pressed",
                                               "update a pressed", "construct a'", "destroy a", "draw a'",
                                               "update a'", "draw a'", "update a'", "draw a'"}));
}

TEST_F(FrameLoop, NullFromUpdateEndsTheLoopWithoutDrawingThatFrame) {
    double start;
    ASSERT_TRUE(StartGame(&start));
    FrameLoopResult result = RunGame(start, [] { return new PadWatcher(2); }, PressAOnFrame(-1, 100));
    EXPECT_TRUE(result.sceneEnded);
    // The frame that ended the scene counts although it was never drawn.
    EXPECT_EQ(result.frames, 2);
    EXPECT_EQ(steps, (std::vector<std::string>{"construct a", "update a", "draw a", "update a", "destroy a"}));
}

TEST_F(FrameLoop, HeadlessFramesAdvanceTheVirtualClockByTheFramePeriod) {
    double start;
    ASSERT_TRUE(StartGame(&start));
    int64_t before = kit::ClockNowMs();
    FrameLoopResult result = RunGame(start, [] { return new PadWatcher(-1); }, PressAOnFrame(-1, 59));
    EXPECT_EQ(result.frames, 60);
    // Sixty periods of 16.67 ms make one second; the margin covers the clock's whole milliseconds.
    EXPECT_NEAR(static_cast<double>(kit::ClockNowMs() - before), 1000.0, 1.0);
}

TEST(PadSnapshot, PressesNeedAnUpThenADownSnapshot) {
    struct Step {
        uint8_t down;
        bool pressed, held;
    } steps[] = {{0, false, false}, {1, true, true}, {1, false, true}, {0, false, false}, {1, true, true}};
    kit::SetHeadless(true);
    PadState = PadStateData{};
    for (const Step& s : steps) {
        PadRecord record{};
        record.buttons[PadButton::B] = s.down;
        record.leftX = -1501;
        record.leftY = 20001;  // up
        kit::SetScriptedPad(record);
        TakePadSnapshot();
        EXPECT_EQ(PadPressed(PadButton::B), s.pressed);
        EXPECT_EQ(PadHeld(PadButton::B), s.held);
        EXPECT_FALSE(PadPressed(PadButton::A));
    }
    EXPECT_EQ(PadState.stickX, -1501);
    EXPECT_EQ(PadState.stickY, 20001);
    kit::SetScriptedPad(PadRecord{});
    kit::SetHeadless(false);
    kit::UseRealClock();
}

// Every byte around the 16 buttons is set, so a bound that lets one index too
// many through reads a neighbour that says "down" (and "up before").
TEST(PadSnapshot, ButtonsOutsideTheSixteenAreNeverDown) {
    PadState = PadStateData{};
    std::memset(PadState.now, 1, sizeof PadState.now);
    PadState.prev[0] = 1;
    std::memset(&PadState.rawState, 1, sizeof PadState.rawState);
    for (int button : {-1, 16, 17, -2}) {
        EXPECT_FALSE(PadPressed(button)) << button;
        EXPECT_FALSE(PadHeld(button)) << button;
    }
    EXPECT_TRUE(PadHeld(15));
    EXPECT_FALSE(PadPressed(0));
    EXPECT_TRUE(PadPressed(15));
    PadState = PadStateData{};
}

}  // namespace
