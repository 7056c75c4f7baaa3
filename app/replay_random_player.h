// Seeded random play for the headless runner. Every frame it presses, holds
// and lets go of every button, throws the stick and moves the pointer, but
// most of the time it steers: from the title into play, the help pages, the
// ranking or the credits; through the result; typing a name. Now and then it
// plays a whole game by bombing every piece of every stage, so name entry is
// reached by play. The same seed plays the same game.
#pragma once

#include <cstdint>
#include <random>

#include "app/replay_input.h"

class AbstractScene;

class RandomPlayer {
public:
    explicit RandomPlayer(uint64_t seed) : rng_(seed) {}

    // The devices for the frame about to run: its pointer is read by this
    // frame's Update, its buttons by the next one (as in an input script).
    ReplayFrame Next(const AbstractScene& scene);

private:
    enum class Plan { Steer, Wander };

    void EnterScene(const AbstractScene& scene);
    void Wander(ReplayFrame& frame);
    void SteerTitle(const AbstractScene& scene, ReplayFrame& frame);
    void SteerPlay(const AbstractScene& scene, ReplayFrame& frame);
    void SteerNameEntry(const AbstractScene& scene, ReplayFrame& frame);
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::mt19937_64 rng_;
    const AbstractScene* scene_ = nullptr;
    Plan plan_ = Plan::Wander;
    long planFrames_ = 0;  // frames left before the plan is drawn again
    long sceneFrames_ = 0;
    bool pulse_ = false;   // steered presses go out every other frame, so each is a press
    int titleTarget_ = 0;  // the menu entry the title is steered to
    bool bombGame_ = false;  // this game clears its stages with the bomb
    int bombStep_ = 0;
    int targetX_ = 0, targetY_ = 0;
    int typed_ = 0;        // letters to type before confirming a name
    // What wandering holds from frame to frame.
    uint16_t held_ = 0;
    int16_t stickX_ = 0, stickY_ = 0;
};
