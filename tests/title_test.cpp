#include "screens/title.h"

#include <gtest/gtest.h>

#include "game_data_dir.h"
#include "kit/clock.h"
#include "kit/draw/backscreen.h"
#include "kit/sound/sound.h"
#include "scene_driver.h"
#include "screens/help.h"
#include "screens/screen_draw.h"

namespace {

using namespace PadButton;

// Usable only while the driver's current scene is still a Title, as the pointer is dereferenced
// directly.
Title& TitleOf(const SceneDriver& d) { return *d.As<Title>(); }

// Past the 15 updates in which the title reads no direction.
SceneDriver ReadyTitle() {
    SceneDriver d(new Title);
    d.Idle(Title::kRepeatWait);
    return d;
}

TEST(Title, ReadsNoDirectionInItsFirst15UpdatesButTakesA) {
    SceneDriver d(new Title);
    for (int i = 0; i < Title::kRepeatWait; ++i) {
        // Even passes push D-pad and stick up, odd ones down, so both devices and both directions
        // are tried during the wait.
        d.Frame({i % 2 ? Down : Up}, 0, i % 2 ? -32768 : 32767);
        EXPECT_EQ(TitleOf(d).selected, 0) << "update " << i + 1;
    }
    d.Frame({Down});  // the 16th reads it
    EXPECT_EQ(TitleOf(d).selected, 1);
}

TEST(Title, AHeldStickMovesOnceEvery16Updates) {
    SceneDriver d = ReadyTitle();
    std::vector<int> moves;
    for (int update = 1; update <= 40; ++update) {
        const int before = TitleOf(d).selected;
        // -20001 is one step past the centred range. The move in update 1 starts a wait of 15, so
        // the next come at 17 and 33; a fourth would come at 49, after the loop ends.
        d.Frame({}, 0, -20001);
        if (TitleOf(d).selected != before) moves.push_back(update);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 17, 33}));
}

TEST(Title, AStickMoveAlsoBlocksTheDpadFor15Updates) {
    SceneDriver d = ReadyTitle();
    d.Frame({}, 0, 30000);  // up: to entry 3
    EXPECT_EQ(TitleOf(d).selected, 3);
    for (int update = 1; update <= Title::kRepeatWait; ++update) {
        // Down is let go in the odd updates, so each even one is a new press that would move the
        // selection if it were read. Update 15 is idle, which makes the press in the 16th new as
        // well.
        if (update % 2 == 0) {
            d.Frame({Down});
        } else {
            d.Frame();
        }
        EXPECT_EQ(TitleOf(d).selected, 3) << "update " << update;
    }
    d.Frame({Down});  // the 16th update reads it
    EXPECT_EQ(TitleOf(d).selected, 0);
}

TEST(Title, DpadPressesMoveAtOnceAndWrapAround) {
    SceneDriver d = ReadyTitle();
    d.Press(Up);
    EXPECT_EQ(TitleOf(d).selected, 3);  // up from the first entry: the last
    d.Press(Down);
    EXPECT_EQ(TitleOf(d).selected, 0);  // down from the last: the first
    d.Press(Down);
    d.Press(Down);
    EXPECT_EQ(TitleOf(d).selected, 2);
    // The first frame moves from 2 to 3; a second press would wrap round to 0.
    d.Frame({Down});
    d.Frame({Down});  // held: no second press
    EXPECT_EQ(TitleOf(d).selected, 3);
}

TEST(Title, AStickOfExactly20000CountsAsCentred) {
    SceneDriver d = ReadyTitle();
    // Had the stick counted as up, the selection would have gone from 0 to 3 instead of 1.
    d.Frame({Down}, 0, 20000);
    EXPECT_EQ(TitleOf(d).selected, 1);  // the D-pad was read
    d.Frame({}, 0, -20000);
    d.Frame({}, 0, -20000);
    EXPECT_EQ(TitleOf(d).selected, 1);
}

TEST(Title, ADirectionAndAInOneUpdateMoveFirstThenConfirm) {
    SceneDriver d = ReadyTitle();
    // Down moves from entry 0 to entry 1, and A then opens Help from there. With A taken first,
    // entry 0 would have been confirmed.
    d.Frame({Down, A});
    EXPECT_NE(d.As<Help>(), nullptr);
}

// The confirmation is heard to its end before the chosen scene comes: the
// title releases its sound only once it has ended, and the clock moved on by
// the whole sound meanwhile.
TEST(Title, TheChosenSceneComesOnlyOnceTheConfirmationHasEnded) {
    InGameData data;
    ASSERT_TRUE(data.entered());
    const int enter = LoadSoundFile("Resource/Sounds/SE/enter.mp3");
    ASSERT_NE(enter, -1);
    const int64_t soundStart = kit::ClockNowMs();
    PlaySound(enter, kPlayOnce);
    while (IsSoundPlaying(enter) == 1) SleepMs(1);
    const int64_t soundMs = kit::ClockNowMs() - soundStart;
    ReleaseSound(enter);
    ASSERT_GT(soundMs, 100);

    SceneDriver d = ReadyTitle();
    d.Press(Down);
    SleepMs(1000);  // past the cursor sound
    const int64_t before = kit::ClockNowMs();
    d.Frame({A});
    ASSERT_NE(d.As<Help>(), nullptr);
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 0u);
    EXPECT_GE(kit::ClockNowMs() - before, soundMs - 1);
}

TEST(Title, FadesInOver100UpdatesInSinglePrecisionSteps) {
    SceneDriver d(new Title);
    EXPECT_EQ(kit::CurrentDrawState().brightR, 0);  // black from construction
    // Total updates and the level expected after them. The level is cut, not rounded: 50 of 100
    // steps make 127.5 and show as 127.
    const std::pair<int, int> expected[] = {{0, 0}, {1, 2}, {50, 127}, {99, 252}, {100, 255}, {130, 255}};
    int done = 0;
    for (auto [updates, level] : expected) {
        // The counts are totals, so only the difference is run: 49 more updates from 50 to 99.
        d.Idle(updates - done);
        done = updates;
        d.scene()->Draw();
        EXPECT_EQ(kit::CurrentDrawState().brightG, level) << "after " << updates << " updates";
        EXPECT_EQ(TitleOf(d).fadeCount, std::min(updates, 100));
    }
}

TEST(Title, LeavesFullBrightnessBehind) {
    { SceneDriver d(new Title); }
    // The driver's scope has ended by now, and the black set at construction must not stay behind
    // for whatever is drawn next.
    EXPECT_EQ(kit::CurrentDrawState().brightB, 255);
}

TEST(ScreenDraw, CentresWithTheHalfWidthRoundedTowardZero) {
    // Half of 301 is 150, and 960 - 150 = 810. Half of -1 is 0 when rounded toward zero, which
    // leaves 960; rounding down would give 961.
    EXPECT_EQ(CentredX(301), 810);
    EXPECT_EQ(CentredX(-1), 960);  // a text in a missing font measures -1
}

}  // namespace
