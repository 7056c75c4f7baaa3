/*
 * Steps the credits scene with SceneDriver to pin down two counts: the scene gives way to none on
 * the 401st update, and its brightness climbs from 0 to 255 over the first 300.
 */
#include "screens/end.h"

#include <gtest/gtest.h>

#include "kit/draw/backscreen.h"
#include "scene_driver.h"

namespace {

using namespace PadButton;

TEST(Credits, EndTheProgramOnThe401stUpdateWhateverIsPressed) {
    SceneDriver d(new END);
    for (int update = 1; update <= 400; ++update) {
        // Odd updates hold the buttons and even ones let go, so each press is a new one.
        d.Frame(update % 2 ? std::initializer_list<int>{A, B, Start} : std::initializer_list<int>{});
        ASSERT_NE(d.scene(), nullptr) << "update " << update;
    }
    EXPECT_EQ(d.Frame(), nullptr);
}

TEST(Credits, FadeInOver300Updates) {
    SceneDriver d(new END);
    // The levels fit updates * 255 / 300 rounded down and held at 255: 150 gives 127.5, so 127.
    const std::pair<int, int> expected[] = {{0, 0}, {1, 0}, {2, 1}, {150, 127}, {299, 254}, {300, 255}, {400, 255}};
    int done = 0;
    for (auto [updates, level] : expected) {
        // One scene serves all rows, so only the missing updates are run: 148 between 2 and 150.
        d.Idle(updates - done);
        done = updates;
        d.scene()->Draw();
        EXPECT_EQ(kit::CurrentDrawState().brightR, level) << "after " << updates << " updates";
    }
    kit::ResetDrawState();  // the credits leave their brightness behind
}

}  // namespace
