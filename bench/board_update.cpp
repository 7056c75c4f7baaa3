// Per-frame cost of the board step, fast against literal, on boards grown by
// holding START (with presses every other frame, as a player does) to 16,
// 1,000, 10,000 and 30,000 pieces. Both steps then run the same frames from
// the same board: presses every other frame, the cursor moving between the
// piles on the reset row, the start row and the building area. The boards
// they leave are compared, so the figures are for identical work. Times are
// the thread's CPU time, so that other work on a shared machine does not
// count; the median frame of the fast step is printed beside its mean.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/grown_board.h"

namespace {

using namespace grown;

struct Timing {
    double mean = 0;
    double median = 0;
    double worst = 0;
};

// Each frame timed on its own, for the median and the worst frame.
template <typename Driver>
Timing TimeEachFrame(Driver& driver, long firstFrame, int frames, bool startHeld) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const Input in = FrameInput(firstFrame + i, startHeld);
        const double start = ThreadMs();
        Step(driver, in);
        ms.push_back(ThreadMs() - start);
    }
    Timing t;
    for (double m : ms) t.mean += m / frames;
    std::sort(ms.begin(), ms.end());
    t.median = ms[ms.size() / 2];
    t.worst = ms.back();
    return t;
}

// The frames timed together, so that reading the clock costs nothing on
// small boards.
template <typename Driver>
double MeanFrame(Driver& driver, long firstFrame, int frames) {
    const double start = ThreadMs();
    for (int i = 0; i < frames; ++i) Step(driver, FrameInput(firstFrame + i, false));
    return (ThreadMs() - start) / frames;
}

}  // namespace

int main() {
    std::printf("CPU ms per frame of Board::Update; A pressed every other frame, START not held\n");
    std::printf("%8s  %10s %10s %10s  %10s  %8s  %s\n", "pieces", "fast mean", "median", "worst", "literal",
                "ratio", "same board");
    constexpr int kFrames = 120;
    for (int target : {16, 1000, 10000, 30000}) {
        FastDriver forMean(0), forEach(0), compared(0);
        const long frame = Grow(forMean, target);
        Grow(forEach, target);
        Grow(compared, target);
        LiteralDriver literal(0);
        literal.board.pieces = compared.Pieces();
        literal.board.cells = compared.Cells();
        literal.board.grabLatch = compared.GrabLatch();
        const int pieces = int(forMean.Pieces().size());

        const double fastMean = MeanFrame(forMean, frame, kFrames);
        const Timing fast = TimeEachFrame(forEach, frame, kFrames, false);
        // The literal step costs pieces x cells pairs a frame, so a few
        // frames suffice once the board is large.
        const int literalFrames = pieces <= 1000 ? 60 : pieces <= 10000 ? 4 : 2;
        const double literalMean = MeanFrame(literal, frame, literalFrames);
        MeanFrame(compared, frame, literalFrames);
        const bool same = compared.Pieces() == literal.Pieces() && compared.Cells() == literal.Cells() &&
                          compared.GrabLatch() == literal.GrabLatch() && compared.Remaining() == literal.Remaining();
        std::printf("%8d  %10.4f %10.4f %10.4f  %10.3f  %7.0fx  %s\n", pieces, fastMean, fast.median, fast.worst,
                    literalMean, literalMean / fastMean, same ? "yes" : "NO");
    }

    // Thirty seconds of START held, A pressed every other frame: the last
    // second of it, when the board passes 28,000 pieces.
    FastDriver held(0);
    const long frame = Grow(held, 16 * (30 * 60 - 60));
    const Timing last = TimeEachFrame(held, frame, 60, true);
    std::printf("START held for 30 s, its last 60 frames (to %zu pieces): mean %.4f, median %.4f, worst %.4f\n",
                held.Pieces().size(), last.mean, last.median, last.worst);
    return 0;
}
