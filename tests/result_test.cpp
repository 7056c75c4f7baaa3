/*
 * Drives the result screen with simulated pad frames and checks when it accepts A and which screen
 * follows. The score decides: above the lowest one in the ranking file leads to name entry,
 * anything else to the ranking display. The scratch ranking has to exist before the scene, so that
 * the file read is the test's own.
 */
#include "screens/result.h"

#include <gtest/gtest.h>

#include "ranking/default_ranking.h"
#include "scene_driver.h"
#include "scratch_ranking.h"
#include "screens/draw_ranking.h"
#include "screens/input_ranking_scene.h"

namespace {

using namespace PadButton;

TEST(Result, IgnoresAForItsFirst59Updates) {
    ScratchRanking ranking;
    SceneDriver d(new Result(3));
    for (int update = 1; update <= 59; ++update) {
        // Even updates hold A and odd ones release it, so each even one is a fresh press. Update
        // 59 is released, which makes the press after the loop fresh as well.
        d.Frame(update % 2 == 0 ? std::initializer_list<int>{A} : std::initializer_list<int>{});
        ASSERT_NE(d.As<Result>(), nullptr) << "update " << update;
    }
    d.Frame({A});  // the 60th, a fresh press
    EXPECT_EQ(d.As<Result>(), nullptr);
}

TEST(Result, AHeldSinceThePlaySceneIsNotAPress) {
    ScratchRanking ranking;
    SceneDriver d(new Result(3));
    // The only change from up to down falls in the first update, where A is still ignored.
    // Afterwards A is merely held, even past the 60th.
    for (int update = 1; update <= 80; ++update) d.Frame({A});
    EXPECT_NE(d.As<Result>(), nullptr);
}

TEST(Result, ComparesStrictlyWithTheLowestScore) {
    struct Case {
        const char* file;
        int score;
        bool entersName;
    };
    const Case cases[] = {
        {"1 9 A\n2 8 B\n3 7 C\n4 6 D\n5 5 E\n", 6, true},
        {"1 9 A\n2 8 B\n3 7 C\n4 6 D\n5 5 E\n", 5, false},
        {"1 0 A\n1 0 B\n1 0 C\n1 0 D\n1 0 E\n", 0, false},
        {"1 0 A\n1 0 B\n1 0 C\n1 0 D\n1 0 E\n", 1, true},
        // A hand-made file in rising order: 6 beats the lowest, not the fifth.
        {"5 5 E\n4 6 D\n3 7 C\n2 8 B\n1 9 A\n", 6, true},
        {"5 5 E\n4 6 D\n3 7 C\n2 8 B\n1 9 A\n", 5, false},
    };
    for (const Case& c : cases) {
        ScratchRanking ranking;
        ranking.Write(c.file);
        SceneDriver d(new Result(c.score));
        // 59 idle updates put the press in the 60th, the first that counts.
        d.Idle(59);
        d.Press(A);
        EXPECT_EQ(d.As<InputRankingScene>() != nullptr, c.entersName) << c.score << " against\n" << c.file;
        EXPECT_EQ(d.As<DrawRanking>() != nullptr, !c.entersName) << c.score << " against\n" << c.file;
        EXPECT_EQ(ranking.Read(), c.file) << "the result never writes the ranking";
    }
}

}  // namespace
