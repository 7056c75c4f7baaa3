// What the board benchmarks share: a player's input while growing a board
// (presses every other frame, the cursor walking between the piles on the
// reset row, the start row and the building area) and a CPU-time clock, so
// that other work on a shared machine does not count.
#pragma once

#include <time.h>

#include "tests/board_driver.h"

namespace grown {

struct Point {
    int x, y;
};

constexpr Point kCursorPath[] = {{900, 900},  {1100, 450}, {1080, 900}, {990, 270},  {1170, 180},
                                 {630, 900},  {1260, 360}, {1350, 900}, {1500, 600}, {1080, 270}};
constexpr int kPathLength = sizeof kCursorPath / sizeof kCursorPath[0];

struct Input {
    bool startHeld;
    bool pressed;
    Point cursor;
};

inline Input FrameInput(long frame, bool startHeld) {
    return {startHeld, frame % 2 == 0, kCursorPath[(frame / 2) % kPathLength]};
}

template <typename Driver>
void Step(Driver& driver, const Input& in) {
    driver.Step(in.startHeld, in.pressed, in.cursor.x, in.cursor.y, Idle);
}

// Holds START until the board has about `target` pieces; returns the frames used.
inline long Grow(FastDriver& driver, int target) {
    long frame = 0;
    while (int(driver.Pieces().size()) + 16 <= target) Step(driver, FrameInput(frame++, true));
    return frame;
}

inline double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace grown
