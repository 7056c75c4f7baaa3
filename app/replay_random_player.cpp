/*
 * Makes up one frame of pad and pointer input at a time from a seeded generator. Next notices a
 * change of scene, draws a new plan when the old one runs out, and then lets Wander fill the frame
 * or passes it to the Steer method for that kind of scene. The Steer methods read the live scene,
 * such as the selected entry or the pieces on the board. Adding or moving a random draw changes
 * what a given seed plays from there on.
 */
#include "app/replay_random_player.h"

#include <algorithm>
#include <iterator>

#include "app/pad_state.h"
#include "play/board.h"
#include "play/bomb.h"
#include "play/game_main_scene.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

// Button 3 becomes mask 8. The mask has 16 bits, so button must lie in 0 to 15.
constexpr uint16_t Bit(int button) { return static_cast<uint16_t>(1u << button); }

// Stick values around every threshold the scenes test, and the extremes.
constexpr int16_t kStickValues[] = {0, 0, 0, 1500, -1500, 1501, -1501, 9999, -9999, 10000, -10000, 10001, -10001,
                                    20000, -20000, 32767, -32768};

}  // namespace

// Zeroing planFrames_ makes Next draw a new plan in this same frame. bombGame_ is drawn only at
// the title and holds through the scenes after it; a run that starts in play has it false.
void RandomPlayer::EnterScene(const AbstractScene& scene) {
    scene_ = &scene;
    sceneFrames_ = 0;
    planFrames_ = 0;
    bombStep_ = 0;
    if (dynamic_cast<const Title*>(&scene)) {
        // Play most often; the credits end the game, so they come least.
        static constexpr int kWeights[] = {60, 15, 15, 10};
        titleTarget_ = std::discrete_distribution<int>(std::begin(kWeights), std::end(kWeights))(rng_);
        bombGame_ = Chance(0.4);
    } else if (dynamic_cast<const InputRankingScene*>(&scene)) {
        typed_ = Between(0, 12);
    }
}

// held_ and the stick values outlive the frame and the scene, so a button stays down until its
// next flip: 12.5 frames on average at 0.08, 100 for Start.
void RandomPlayer::Wander(ReplayFrame& frame) {
    // Each button flips now and then: short taps and long holds alike.
    for (int b = 0; b < 16; ++b)
        if (Chance(b == PadButton::Start ? 0.01 : 0.08)) held_ ^= Bit(b);
    // Three of the 17 table entries are zero, so a centred stick comes up more often than any
    // other value.
    if (Chance(0.05)) stickX_ = kStickValues[Between(0, std::size(kStickValues) - 1)];
    if (Chance(0.05)) stickY_ = kStickValues[Between(0, std::size(kStickValues) - 1)];
    if (Chance(0.02)) stickX_ = static_cast<int16_t>(Between(-32768, 32767));
    frame.buttons = held_;
    frame.stickX = stickX_;
    frame.stickY = stickY_;
    if (Chance(0.1)) {
        frame.movesPointer = true;
        // Off the screen too: the pointer may be anywhere.
        frame.pointerX = Between(-200, 2120);
        frame.pointerY = Between(-200, 1280);
    }
}

void RandomPlayer::SteerTitle(const AbstractScene& scene, ReplayFrame& frame) {
    const auto& title = static_cast<const Title&>(scene);
    if (title.selected == titleTarget_) {
        frame.buttons = Bit(PadButton::A);
    } else {
        frame.buttons = Bit(title.selected < titleTarget_ ? PadButton::Down : PadButton::Up);
    }
}

void RandomPlayer::SteerPlay(const AbstractScene& scene, ReplayFrame& frame) {
    const auto& play = static_cast<const GameMain&>(scene);
    if (!bombGame_) {
        // Grab at the pieces and drop them anywhere.
        const auto& pieces = play.board->Pieces();
        // A new target is drawn about once in 20 frames and kept in between. A piece at x 500
        // gives a target from 440 to 560.
        if (!pieces.empty() && Chance(0.05)) {
            const Block& piece = pieces[Between(0, static_cast<int>(pieces.size()) - 1)];
            targetX_ = piece.x + Between(-60, 60);
            targetY_ = piece.y + Between(-60, 60);
        }
        frame.movesPointer = true;
        frame.pointerX = targetX_;
        frame.pointerY = targetY_;
        frame.buttons = Chance(0.3) ? Bit(PadButton::A) : 0;
        return;
    }
    // Bomb the first coloured piece: aim, X selects, A fires, wait it out.
    if (play.bomb->state == Exploding) return;
    // The target is taken at step 0 only, so the aim stays put for the whole round of five steps.
    if (bombStep_ == 0) {
        const auto& pieces = play.board->Pieces();
        auto it = std::find_if(pieces.begin(), pieces.end(), [](const Block& b) { return b.colour != 0; });
        // With no coloured piece the frame goes out empty and the step stays 0, so the search runs
        // again next frame.
        if (it == pieces.end()) return;
        targetX_ = it->x;
        targetY_ = it->y;
    }
    frame.movesPointer = true;
    frame.pointerX = targetX_;
    frame.pointerY = targetY_;
    // The empty steps let go of the buttons, so X and A each arrive as a fresh press, and step 0
    // aims before X goes down.
    static constexpr uint16_t kSteps[] = {0, Bit(PadButton::X), 0, Bit(PadButton::A), 0};
    frame.buttons = kSteps[bombStep_];
    bombStep_ = (bombStep_ + 1) % static_cast<int>(std::size(kSteps));
}

void RandomPlayer::SteerNameEntry(const AbstractScene& scene, ReplayFrame& frame) {
    const auto& entry = static_cast<const InputRankingScene&>(scene);
    if (typed_ > 0) {
        static constexpr int kMoves[] = {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::Right,
                                         PadButton::A, PadButton::A, PadButton::B};
        const int button = kMoves[Between(0, std::size(kMoves) - 1)];
        // Only A counts down, and B gives nothing back, so the name may end up shorter than the
        // number drawn.
        if (button == PadButton::A) --typed_;
        frame.buttons = Bit(button);
    } else {
        frame.buttons = entry.name.empty() ? Bit(PadButton::A) : Bit(PadButton::Start);
    }
}

ReplayFrame RandomPlayer::Next(const AbstractScene& scene) {
    // Comparing addresses is enough: a successor is built while its predecessor still exists, so
    // two scenes in a row differ.
    if (&scene != scene_) EnterScene(scene);
    ++sceneFrames_;
    if (--planFrames_ <= 0) {
        plan_ = Chance(0.75) ? Plan::Steer : Plan::Wander;
        planFrames_ = Between(20, 400);
    }
    ReplayFrame frame;
    pulse_ = !pulse_;
    // A bombing game keeps steering through its stages, or it would rarely last.
    const bool playing = dynamic_cast<const GameMain*>(&scene) != nullptr;
    if (plan_ == Plan::Wander && !(playing && bombGame_)) {
        Wander(frame);
        return frame;
    }
    if (playing) {
        // Play is steered on every frame, not just on pulses, because the bomb steps carry their
        // own gaps.
        SteerPlay(scene, frame);
        return frame;
    }
    if (!pulse_) return frame;
    if (dynamic_cast<const Title*>(&scene)) {
        SteerTitle(scene, frame);
    } else if (const auto* help = dynamic_cast<const Help*>(&scene)) {
        // The first 40 frames hold about 20 pulses, so at 0.2 some four page presses go out before
        // A or B is tried.
        if (sceneFrames_ > 40) frame.buttons = Bit(Chance(0.7) ? PadButton::A : PadButton::B);
        else if (Chance(0.2)) frame.buttons = Bit(help->page == 1 ? PadButton::Right : PadButton::Left);
    } else if (dynamic_cast<const Result*>(&scene) || dynamic_cast<const DrawRanking*>(&scene)) {
        if (sceneFrames_ > 30) frame.buttons = Bit(PadButton::A);
    } else if (dynamic_cast<const InputRankingScene*>(&scene)) {
        SteerNameEntry(scene, frame);
    }
    // The credits read nothing: they run out by themselves.
    return frame;
}
