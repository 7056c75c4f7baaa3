#include "screens/help.h"

#include <gtest/gtest.h>

#include "game_data_dir.h"
#include "scene_driver.h"
#include "scratch_ranking.h"
#include "screens/title.h"

namespace {

using namespace PadButton;

Help& HelpOf(const SceneDriver& d) { return *d.As<Help>(); }

TEST(Help, TurnsPagesOnlyForwardFromOneAndBackFromTwo) {
    SceneDriver d(new Help);
    d.Press(Left);
    EXPECT_EQ(HelpOf(d).page, 1);
    d.Frame({}, 20000, 0);  // exactly 20000 turns nothing
    EXPECT_EQ(HelpOf(d).page, 1);
    d.Frame({}, 20001, 0);
    EXPECT_EQ(HelpOf(d).page, 2);
    d.Press(Right);
    EXPECT_EQ(HelpOf(d).page, 2);
    d.Frame({}, 0, 0);
    d.Frame({}, -20001, 0);
    EXPECT_EQ(HelpOf(d).page, 1);
    d.Press(Right);
    EXPECT_EQ(HelpOf(d).page, 2);
    d.Press(Left);
    EXPECT_EQ(HelpOf(d).page, 1);
}

TEST(Help, TheStarFliesOnlyOnPageOneWhileXAndYAreHeld) {
    SceneDriver d(new Help);
    d.Frame({X});
    d.Frame({Y});
    EXPECT_EQ(HelpOf(d).starX, Help::kStarHomeX);
    d.Frame({X, Y});
    // 100 steps of (1, 1); past x 1630 a new horizontal speed is drawn each step.
    EXPECT_EQ(HelpOf(d).starY, Help::kStarHomeY + 100);
    EXPECT_NE(HelpOf(d).starX, Help::kStarHomeX);
    d.Press(Right);
    const int x = HelpOf(d).starX, y = HelpOf(d).starY;
    d.Frame({X, Y});
    EXPECT_EQ(HelpOf(d).starX, x);
    EXPECT_EQ(HelpOf(d).starY, y);
}

TEST(Help, TheStarBouncesInsideTheScreen) {
    SceneDriver d(new Help);
    for (int update = 0; update < 600; ++update) {
        d.Frame({X, Y});
        const Help& h = HelpOf(d);
        ASSERT_GE(h.starDx, -2);
        ASSERT_LE(h.starDx, 4);
        ASSERT_GE(h.starDy, -2);
        ASSERT_LE(h.starDy, 4);
        // Each step past an edge draws a new speed, so it never strays far.
        ASSERT_GT(h.starX, -200);
        ASSERT_LT(h.starX, 1830);
        ASSERT_GT(h.starY, -200);
        ASSERT_LT(h.starY, 1010);
    }
}

TEST(Help, TurningBackPutsTheStarHomeButKeepsItsSpeed) {
    SceneDriver d(new Help);
    for (int i = 0; i < 20; ++i) d.Frame({X, Y});
    const int dx = HelpOf(d).starDx, dy = HelpOf(d).starDy;
    d.Press(Right);
    d.Press(Left);
    EXPECT_EQ(HelpOf(d).starX, Help::kStarHomeX);
    EXPECT_EQ(HelpOf(d).starY, Help::kStarHomeY);
    EXPECT_EQ(HelpOf(d).starDx, dx);
    EXPECT_EQ(HelpOf(d).starDy, dy);
}

// The enter sound plays in the frame that hands over and releases it: it must
// still be heard, not cut off by the release.
TEST(Help, TheEnterSoundOutlivesThePage) {
    ScratchRanking ranking;
    InGameData data;
    ASSERT_TRUE(data.entered());
    SceneDriver d(new Help);
    d.Frame({B});
    ASSERT_NE(d.As<Title>(), nullptr);
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 1u);
}

}  // namespace
