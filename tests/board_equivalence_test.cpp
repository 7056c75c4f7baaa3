// The fast Board::Update against the literal pair-by-pair step on seeded
// random frame sequences: presses, cursor moves onto and just past every
// interesting position, the bomb in each state, and START held for one frame
// or for long runs (which stack pieces, so presses land on piles). After
// every frame the whole board must be identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/board_driver.h"

namespace {

struct Frame {
    bool startHeld;
    bool pressed;
    int32_t cx, cy;
    int bombState;
};

std::string Describe(const std::vector<Frame>& frames, size_t upTo) {
    std::ostringstream out;
    for (size_t i = 0; i <= upTo; ++i) {
        const Frame& f = frames[i];
        out << "  frame " << i << ": start " << f.startHeld << " press " << f.pressed << " cursor (" << f.cx << ", "
            << f.cy << ") bomb " << f.bombState << "\n";
    }
    return out.str();
}

class FrameGenerator {
public:
    explicit FrameGenerator(uint32_t seed) : rng_(seed) {}

    int Stage() { return Uniform(0, 7); }

    std::vector<Frame> Sequence() {
        std::vector<Frame> frames;
        int length = Uniform(1, 14);
        int holdLeft = 0;
        int longHoldStart = -1;
        int longHold = 0;
        // One sequence in a hundred holds START long enough to build real
        // piles early on, then keeps pressing around them.
        if (Uniform(0, 99) == 0) {
            longHoldStart = Uniform(0, 2);
            longHold = Uniform(8, 16);
            length = longHoldStart + longHold + Uniform(3, 8);
        }
        for (int i = 0; i < length; ++i) {
            if (i == longHoldStart)
                holdLeft = longHold;
            else if (holdLeft == 0 && Uniform(0, 15) == 0)
                holdLeft = Uniform(1, 3);
            Frame f{};
            f.startHeld = holdLeft > 0;
            if (holdLeft > 0) --holdLeft;
            f.pressed = Uniform(0, 1) == 0;
            CursorPosition(f.cx, f.cy);
            const int bomb = Uniform(0, 9);
            f.bombState = bomb < 6 ? Idle : bomb < 9 ? Selected : Exploding;
            frames.push_back(f);
        }
        return frames;
    }

private:
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Mostly on or near the places where pieces and cells are: the building
    // area's cells, the start row, the reset row, the bomb's (0, 0), with
    // offsets that hit the reach boundary from both sides.
    void CursorPosition(int32_t& x, int32_t& y) {
        static constexpr int kOffsets[] = {-91, -90, -89, -45, -1, 0, 0, 0, 1, 45, 89, 90, 91};
        const int dx = kOffsets[Uniform(0, 12)];
        const int dy = kOffsets[Uniform(0, 12)];
        switch (Uniform(0, 5)) {
        case 0:
        case 1:
            x = 990 + 90 * Uniform(0, 3) + dx;
            y = 180 + 90 * Uniform(0, 3) + dy;
            return;
        case 2:
            x = 540 + 90 * Uniform(0, 12) + dx;
            y = 270 + dy;
            return;
        case 3:
            x = 540 + 90 * Uniform(0, 12) + dx;
            y = 900 + dy;
            return;
        case 4:
            x = dx < 0 ? -dx : dx;
            y = dy < 0 ? -dy : dy;
            return;
        default:
            x = Uniform(0, 1919);
            y = Uniform(0, 1079);
            return;
        }
    }

    std::mt19937 rng_;
};

std::string Show(const Block& b) {
    std::ostringstream out;
    out << "(" << b.x << ", " << b.y << ") colour " << b.colour << " held " << b.held << " filled " << b.filled;
    return out.str();
}

// Names the first difference, if any.
::testing::AssertionResult SameBlocks(const char* what, const std::vector<Block>& fast,
                                      const std::vector<Block>& literal) {
    if (fast == literal) return ::testing::AssertionSuccess();
    if (fast.size() != literal.size())
        return ::testing::AssertionFailure() << what << " counts differ: " << fast.size() << " vs " << literal.size();
    size_t i = 0;
    while (fast[i] == literal[i]) ++i;
    return ::testing::AssertionFailure() << what << " " << i << ": fast " << Show(fast[i]) << ", literal "
                                         << Show(literal[i]);
}

::testing::AssertionResult SameBoard(const FastDriver& fast, const LiteralDriver& literal) {
    if (auto pieces = SameBlocks("piece", fast.Pieces(), literal.Pieces()); !pieces) return pieces;
    if (auto cells = SameBlocks("cell", fast.Cells(), literal.Cells()); !cells) return cells;
    if (fast.GrabLatch() != literal.GrabLatch()) return ::testing::AssertionFailure() << "latch differs";
    if (fast.Remaining() != literal.Remaining()) return ::testing::AssertionFailure() << "remaining differs";
    if (fast.Cleared() != literal.Cleared()) return ::testing::AssertionFailure() << "cleared differs";
    return ::testing::AssertionSuccess();
}

TEST(BoardEquivalence, FastStepMatchesTheLiteralStepOnRandomSequences) {
    constexpr int kSequences = 10000;
    long framesChecked = 0;
    size_t largestBoard = 0;
    long mostCarried = 0;
    for (int seed = 1; seed <= kSequences; ++seed) {
        FrameGenerator generate{uint32_t(seed)};
        const int stage = generate.Stage();
        const std::vector<Frame> frames = generate.Sequence();
        FastDriver fast(stage);
        LiteralDriver literal(stage);
        for (size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            fast.Step(f.startHeld, f.pressed, f.cx, f.cy, f.bombState);
            literal.Step(f.startHeld, f.pressed, f.cx, f.cy, f.bombState);
            ASSERT_TRUE(SameBoard(fast, literal)) << "seed " << seed << ", stage " << stage << ", after\n"
                                                  << Describe(frames, i);
            ++framesChecked;
            mostCarried = std::max(mostCarried, std::count_if(fast.Pieces().begin(), fast.Pieces().end(),
                                                              [](const Block& b) { return b.held && b.colour != 0; }));
        }
        largestBoard = std::max(largestBoard, fast.Pieces().size());
    }
    // The generator must reach piled-up boards and presses on piles, or the
    // check proves little.
    EXPECT_GE(largestBoard, 16u * 15);
    EXPECT_GE(mostCarried, 8);
    RecordProperty("frames", std::to_string(framesChecked));
}

}  // namespace
