// The headless runner's input script: one line per frame,
//   BUTTONS STICKX STICKY POINTERX POINTERY
// BUTTONS is the XInput button word in hex (bit i = button i), the sticks are
// signed, the pointer is in back-screen pixels or "- -" to leave it alone.
// "N*" before a line repeats it N times; "#" starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

struct ReplayFrame {
    uint16_t buttons = 0;
    int16_t stickX = 0;
    int16_t stickY = 0;
    bool movesPointer = false;
    int pointerX = 0;
    int pointerY = 0;

    PadRecord ToPadRecord() const;
};

class ReplayScript {
public:
    // False with "line N: why" in *error on the first bad line.
    bool Parse(std::string_view text, std::string* error);

    // Frames the script describes (the sum of its repeats).
    long FrameCount() const { return total_; }
    // The devices during frame n; after the last line, the last line holds.
    // An empty script gives idle devices.
    const ReplayFrame& Frame(long n) const;

private:
    struct Run {
        long firstFrame;
        long count;
        ReplayFrame frame;
    };
    std::vector<Run> runs_;
    long total_ = 0;
};
