// The play scene's rules: the countdown and its time-out, the hand-overs and
// their scores, the cursor on the pointer and the stick, and the bomb tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "app/pad_state.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "play/game_main_scene.h"
#include "scene_driver.h"
#include "scratch_ranking.h"
#include "screens/result.h"

namespace {

using namespace PadButton;

// Plays GameMain scenes frame by frame through a SceneDriver, scripting the pointer, pad buttons
// and stick, then reads the scene's own fields. FrameAt sets the input for one frame, Bomb strings
// three frames into a selection and a shot, and WaitForTheBomb lets the explosion run out before
// the next shot. A hand-over shows as As returning another pointer or another type. The pointer
// lives outside the scene, so each test starts by putting it back at (0, 0).
class PlayScene : public ::testing::Test {
protected:
    void SetUp() override { SetPointerPosition(0, 0); }
    ScratchRanking ranking;  // a time-out or the last clear builds a Result, which reads the ranking
};

// The frame the pointer stands at (x, y) and the given buttons are down.
AbstractScene* FrameAt(SceneDriver& d, int x, int y, std::initializer_list<int> held = {}) {
    SetPointerPosition(x, y);
    return d.Frame(held);
}

// Selects the bomb and fires it at (x, y); returns after the firing frame.
void Bomb(SceneDriver& d, int x, int y) {
    FrameAt(d, x, y, {X});
    // A frame with nothing held parts the two presses, so the bomb is already selected when A goes
    // down.
    FrameAt(d, x, y);
    FrameAt(d, x, y, {A});
}

void WaitForTheBomb(SceneDriver& d) {
    // Firing leaves the countdown at ExplosionFrames and each frame takes one off, so exactly that
    // many frames bring the bomb back to idle.
    for (int i = 0; i < ExplosionFrames; ++i) d.Frame();
}

TEST_F(PlayScene, TimesOutInThe841stUpdateWithTheStagesCleared) {
    for (int stage : {0, 3, 7}) {
        SceneDriver d(new GameMain(stage));
        GameMain* play = d.As<GameMain>();
        EXPECT_EQ(play->seconds, 15);
        EXPECT_EQ(play->frames, 0);
        d.Frame();
        EXPECT_EQ(play->seconds, 14) << "the first update turns the clock";
        EXPECT_EQ(play->frames, 60);
        // The first update leaves 14 seconds of 60 frames, so 14 * 60 = 840 more end the game:
        // update 1 + 840 = 841. These 839 stop one short.
        d.Idle(839);
        ASSERT_EQ(d.As<GameMain>(), play) << "stage " << stage;
        EXPECT_EQ(play->seconds, 1);
        d.Frame();
        Result* result = d.As<Result>();
        ASSERT_NE(result, nullptr) << "stage " << stage;
        // Only the stage number went in, so a time-out in stage 3 scores the 3 stages before it.
        EXPECT_EQ(result->score, stage);
    }
}

TEST_F(PlayScene, ClearingAStageStartsTheNextWithAFreshClock) {
    SceneDriver d(new GameMain(0));
    // Runs the clock down first, so the 15 seconds checked below can't be left over from this
    // stage.
    d.Idle(100);
    Bomb(d, 945, 270);  // the pieces from (900, 270) and (990, 270)
    WaitForTheBomb(d);
    GameMain* play = d.As<GameMain>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->board->Remaining(), 2);
    EXPECT_EQ(play->bomb->state, Idle);
    Bomb(d, 1215, 270);  // the other two: cleared in the firing frame
    GameMain* next = d.As<GameMain>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, play);
    EXPECT_EQ(next->stage, 1);
    EXPECT_EQ(next->score, 1);
    EXPECT_EQ(next->seconds, 15);
    EXPECT_EQ(next->frames, 0);
    EXPECT_EQ(next->bomb->state, Idle);
    EXPECT_EQ(next->board->Pieces().size(), 16u);
}

TEST_F(PlayScene, ClearingTheLastStageScoresEight) {
    // Three shots at midpoints take two pieces each, 945 lying between 900 and 990. The waits
    // matter because X does nothing until the bomb is idle; the last shot needs none, as the
    // hand-over comes in the firing frame.
    SceneDriver d(new GameMain(7));
    // Stage 7's six pieces lie at x = 900 .. 1350 on y = 270.
    Bomb(d, 945, 270);
    WaitForTheBomb(d);
    Bomb(d, 1125, 270);
    WaitForTheBomb(d);
    ASSERT_NE(d.As<GameMain>(), nullptr);
    EXPECT_EQ(d.As<GameMain>()->board->Remaining(), 2);
    Bomb(d, 1305, 270);
    Result* result = d.As<Result>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->score, 8);
}

TEST_F(PlayScene, XAndAInOneFrameGrabThenFireAtNothing) {
    SceneDriver d(new GameMain(0));
    GameMain* play = d.As<GameMain>();
    // The board handles A before the bomb takes X, so the piece is picked up and the shot then
    // finds nothing: all 4 stay.
    FrameAt(d, 945, 270, {X, A});
    EXPECT_EQ(play->board->Remaining(), 4) << "the board saw the bomb idle";
    const Block& grabbed = play->board->Pieces()[5];  // from (900, 270): carried into the cells
    EXPECT_NE(grabbed.x, 900);
    EXPECT_EQ(grabbed.colour, 1);
    EXPECT_EQ(play->bomb->state, Exploding);
    EXPECT_EQ(play->bomb->countdown, ExplosionFrames);
    EXPECT_TRUE(play->cursor->locked);
    EXPECT_FALSE(play->cursor->visible);
}

TEST_F(PlayScene, TheBombSelectsCancelsAndComesBack) {
    SceneDriver d(new GameMain(0));
    GameMain* play = d.As<GameMain>();
    FrameAt(d, 500, 600, {X});
    EXPECT_EQ(play->bomb->state, Selected);
    EXPECT_FALSE(play->cursor->visible);
    EXPECT_EQ(play->bomb->x, 500);
    EXPECT_EQ(play->bomb->y, 600);
    FrameAt(d, 500, 600, {B});
    EXPECT_EQ(play->bomb->state, Idle);
    EXPECT_TRUE(play->cursor->visible);

    Bomb(d, 1600, 700);
    EXPECT_EQ(play->bomb->state, Exploding);
    // The explosion pins the pointer: neither a mouse nor the stick moves the cursor.
    SetPointerPosition(100, 100);
    // The pointer was just moved to (100, 100) and the stick is hard over, yet the frame must put
    // the pointer back at the shot.
    d.Frame({}, 32767, 0);
    EXPECT_EQ(play->cursor->x, 1600);
    int x, y;
    GetPointerPosition(&x, &y);
    EXPECT_EQ(x, 1600);
    EXPECT_EQ(y, 700);
    d.Frame({X});
    EXPECT_EQ(play->bomb->state, Exploding) << "X is ignored unless the bomb is idle";
    EXPECT_EQ(play->bomb->countdown, ExplosionFrames - 2);
    // Two frames have passed since the shot, so ExplosionFrames - 3 more leave a countdown of 1
    // and the next frame ends it.
    d.Idle(ExplosionFrames - 3);
    EXPECT_EQ(play->bomb->state, Exploding);
    d.Frame();
    EXPECT_EQ(play->bomb->state, Idle);
    EXPECT_FALSE(play->cursor->locked);
    EXPECT_TRUE(play->cursor->visible);
    EXPECT_EQ(play->bomb->stock, 1) << "never used up";
}

TEST_F(PlayScene, TheStickPushesThePointerPastItsThreshold) {
    struct Case {
        int stickX, stickY;
        int dx, dy;
    };
    // A step is the stick over 2000 cut towards zero, with y turned over: 1999 gives 0, -5999
    // gives -2, and an upward 4000 gives -2.
    const Case cases[] = {
        {1500, -1500, 0, 0},   {1501, 0, 0, 0},     {1999, 0, 0, 0},     {2000, 0, 1, 0},    {0, 4000, 0, -2},
        {-5999, 0, -2, 0},     {32767, 0, 16, 0},   {0, -32768, 0, 16},  {3000, 1000, 1, 0}, {-1000, -2000, 0, 1},
    };
    for (const Case& c : cases) {
        SceneDriver d(new GameMain(0));
        SetPointerPosition(800, 500);
        d.Frame({}, c.stickX, c.stickY);
        GameMain* play = d.As<GameMain>();
        EXPECT_EQ(play->cursor->x, 800) << "the cursor keeps the position read";
        int x, y;
        GetPointerPosition(&x, &y);
        EXPECT_EQ(x, 800 + c.dx) << c.stickX << ", " << c.stickY;
        EXPECT_EQ(y, 500 + c.dy) << c.stickX << ", " << c.stickY;
        // The push lands on the pointer after the cursor has read it, so the cursor follows one
        // frame late.
        d.Frame();
        EXPECT_EQ(play->cursor->x, 800 + c.dx) << "read back the next frame";
    }
}

// A desktop pointer stops at the screen's edge: held against it, the stick
// piles nothing up, and pushing back moves the hand at once.
TEST_F(PlayScene, TheHandStaysOnTheScreen) {
    struct Case {
        int startX, startY, stickX, stickY, edgeX, edgeY;
    };
    const Case cases[] = {
        {5, 500, -32768, 0, 0, 500},
        {1915, 500, 32767, 0, 1919, 500},
        {800, 3, 0, 32767, 800, 0},
        {800, 1076, 0, -32768, 800, 1079},
    };
    for (const Case& c : cases) {
        SceneDriver d(new GameMain(0));
        SetPointerPosition(c.startX, c.startY);
        for (int i = 0; i < 120; ++i) d.Frame({}, c.stickX, c.stickY);
        GameMain* play = d.As<GameMain>();
        EXPECT_EQ(play->cursor->x, c.edgeX) << c.startX << "," << c.startY;
        EXPECT_EQ(play->cursor->y, c.edgeY) << c.startX << "," << c.startY;
        // Half a push back gives 16384 / 2000 = 8 pixels. Had the held stick piled up travel past
        // the edge, the hand would still sit there.
        d.Frame({}, -c.stickX / 2, -c.stickY / 2);
        d.Frame();
        EXPECT_EQ(std::abs(play->cursor->x - c.edgeX) + std::abs(play->cursor->y - c.edgeY), 8) << "back at once";
    }
}

TEST_F(PlayScene, APointerSetOffTheScreenStopsAtItsEdge) {
    const int cases[][4] = {
        {-50, 5000, 0, 1079}, {INT32_MIN, INT32_MAX, 0, 1079}, {INT32_MAX, INT32_MIN, 1919, 0}, {1920, 1080, 1919, 1079}};
    for (const auto& c : cases) {
        SetPointerPosition(c[0], c[1]);
        int x = -1, y = -1;
        GetPointerPosition(&x, &y);
        EXPECT_EQ(x, c[2]) << c[0];
        EXPECT_EQ(y, c[3]) << c[1];
        kit::SetScriptedPointer(c[0], c[1]);
        GetPointerPosition(&x, &y);
        EXPECT_EQ(x, c[2]) << c[0];
        EXPECT_EQ(y, c[3]) << c[1];
    }
}

TEST_F(PlayScene, TheGaugeShrinksAsTheSecondsGo) {
    SceneDriver d(new GameMain(0));
    GameMain* play = d.As<GameMain>();
    EXPECT_NEAR(play->GaugeStart(), 76.01, 1e-9);
    // Setting the clock by hand stands in for hundreds of updates; the start of the gauge rises as
    // time runs out.
    play->seconds = 1;
    play->frames = 60;
    EXPECT_NEAR(play->GaugeStart(), 97.816, 1e-9);
}

}  // namespace
