// The board's layout and the dragging rules' own scenarios, run on the fast
// board and on the literal reference alike (so the reference that the
// equivalence test trusts is itself checked).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/board_driver.h"

namespace {

using Position = std::pair<int, int>;

Position At(const Block& b) { return {b.x, b.y}; }

// Indexes come out in ascending order, so expected lists must be written that way. A cell of the
// set that START adds appears as 16 plus its entry.
std::vector<int> FilledCells(const std::vector<Block>& cells) {
    std::vector<int> filled;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].filled) filled.push_back(int(i));
    return filled;
}

struct Visible {
    int colour;
    Position at;
    bool operator==(const Visible&) const = default;
};

std::vector<Visible> VisiblePieces(const std::vector<Block>& pieces) {
    std::vector<Visible> visible;
    for (const Block& p : pieces)
        if (p.colour != 0) visible.push_back({p.colour, At(p)});
    return visible;
}

// Entry e of the first set: row e / 4, column e % 4.
constexpr int Entry(int row, int column) { return 4 * row + column; }

// Empty because both drivers offer the same Step and accessors: a test builds its own TypeParam
// with the stage it needs and runs once per driver.
template <typename Driver>
class BoardRules : public ::testing::Test {};

using Drivers = ::testing::Types<FastDriver, LiteralDriver>;
TYPED_TEST_SUITE(BoardRules, Drivers);

// The start x is 540 + 90 * (3 * row + column): entry (1, 1) gives 540 + 90 * 4 = 900, while (1,
// 3) and (2, 0) both give 1080. Those two have no colour in stage 0, hence its gap at 1080.
TYPED_TEST(BoardRules, FreshBoardsLayTheirPiecesOnOneRow) {
    TypeParam stage0(0);
    EXPECT_EQ(VisiblePieces(stage0.Pieces()),
              (std::vector<Visible>{{1, {900, 270}}, {1, {990, 270}}, {1, {1170, 270}}, {1, {1260, 270}}}));
    TypeParam stage7(7);
    EXPECT_EQ(VisiblePieces(stage7.Pieces()),
              (std::vector<Visible>{{2, {900, 270}},
                                    {3, {990, 270}},
                                    {2, {1080, 270}},
                                    {1, {1170, 270}},
                                    {1, {1260, 270}},
                                    {3, {1350, 270}}}));
    // Empty entries are pieces too, at their start positions; cells mirror
    // the pattern on the building area.
    ASSERT_EQ(stage0.Pieces().size(), 16u);
    ASSERT_EQ(stage0.Cells().size(), 16u);
    // A piece's first pair is its cell in the pattern, 990 + 90 * column and 180 + 90 * row, here
    // (1260, 270); the second pair is x and y, where it lies now. Cells leave x and y at 0.
    EXPECT_EQ(stage0.Pieces()[Entry(1, 3)], (Block{1260, 270, 1080, 270, 0, false, false}));
    EXPECT_EQ(stage0.Cells()[Entry(2, 1)], (Block{1080, 360, 0, 0, 1, false, false}));
    EXPECT_EQ(stage0.Cells()[Entry(3, 3)], (Block{1260, 450, 0, 0, 0, false, false}));
}

TYPED_TEST(BoardRules, PressBesideTheAreaChainsPiecesThroughTheCells) {
    TypeParam board(0);
    // The pieces at 900, 990 and 1080 are within 90 of the cursor; the one at 1170 is not. The two
    // coloured ones end on cells at x 1170, farther from the cursor than one reach, and the empty
    // ones stay at the cursor.
    board.Step(false, true, 990, 270);
    const auto& pieces = board.Pieces();
    EXPECT_EQ(At(pieces[Entry(1, 1)]), Position(1170, 180));  // from (900, 270)
    EXPECT_EQ(At(pieces[Entry(1, 2)]), Position(1170, 360));  // from (990, 270)
    EXPECT_EQ(At(pieces[Entry(2, 1)]), Position(1170, 270));  // not moved
    EXPECT_EQ(At(pieces[Entry(2, 2)]), Position(1260, 270));
    for (int e : {Entry(1, 3), Entry(2, 0)}) {  // the two empty pieces from (1080, 270)
        EXPECT_EQ(At(pieces[e]), Position(990, 270));
        EXPECT_TRUE(pieces[e].held);
    }
    EXPECT_EQ(FilledCells(board.Cells()), (std::vector<int>{Entry(0, 0), Entry(0, 1), Entry(0, 2), Entry(0, 3),
                                                            Entry(1, 0), Entry(1, 1), Entry(1, 2), Entry(2, 0),
                                                            Entry(2, 1), Entry(2, 2)}));
    EXPECT_FALSE(board.GrabLatch());
    EXPECT_EQ(board.Remaining(), 4);
    EXPECT_FALSE(board.Cleared());
}

TYPED_TEST(BoardRules, PressFarFromEverythingLetsRestingPiecesMarkTheirColour) {
    TypeParam board(0);
    const std::vector<Block> before = board.Pieces();
    board.Step(false, true, 1600, 800);
    EXPECT_EQ(board.Pieces(), before);
    // No piece moved, yet the four cells whose own entry is coloured in stage 0 are filled: a
    // press can change cells even when it grabs nothing.
    EXPECT_EQ(FilledCells(board.Cells()), (std::vector<int>{Entry(1, 1), Entry(1, 2), Entry(2, 1), Entry(2, 2)}));
    EXPECT_FALSE(board.GrabLatch());
}

TYPED_TEST(BoardRules, TheSelectedBombDestroysEverythingWithinReach) {
    TypeParam board(0);
    // 945 is 45 from the pieces at 900 and 990 but 135 from 1080, and the later 1215 is 45 from
    // 1170 and 1260. So two coloured pieces go per press and the count runs 4, 2, 0.
    board.Step(false, true, 945, 270, Selected);
    for (int e : {Entry(1, 1), Entry(1, 2)}) {
        EXPECT_EQ(At(board.Pieces()[e]), Position(0, 0));
        EXPECT_EQ(board.Pieces()[e].colour, 0);
        EXPECT_TRUE(board.Pieces()[e].held);
    }
    EXPECT_EQ(board.Remaining(), 2);
    EXPECT_FALSE(board.Cleared());
    board.Step(false, false, 945, 270, Selected);  // A released
    board.Step(false, true, 1215, 270, Selected);
    EXPECT_EQ(board.Remaining(), 0);
    EXPECT_TRUE(board.Cleared());
    board.Step(false, false, 1215, 270, Idle);
    EXPECT_TRUE(board.Cleared()) << "cleared is never set back";
}

TYPED_TEST(BoardRules, PressWithTheBombIdleOrExplodingGrabsInstead) {
    for (int state : {Idle, Exploding}) {
        TypeParam board(0);
        board.Step(false, true, 1260, 270, state);
        EXPECT_EQ(board.Remaining(), 4) << "state " << state;
        // The cursor is on the piece's own position, so the grab shows in held while x and y stay
        // the same.
        EXPECT_EQ(board.Pieces()[Entry(2, 2)], (Block{1170, 360, 1260, 270, 1, true, false})) << "state " << state;
        EXPECT_TRUE(board.GrabLatch());
    }
}

TYPED_TEST(BoardRules, ResetPiecesCarriedAwayWhileALatchClearingDropElsewhere) {
    TypeParam board(2);
    board.Step(true, false, 0, 0);
    ASSERT_EQ(board.Pieces().size(), 32u);
    ASSERT_EQ(board.Cells().size(), 32u);
    EXPECT_FALSE(board.GrabLatch());

    board.Step(false, true, 900, 900);
    // The new set lies at y 900 with the same x rule, so these entries stand at 810, 810, 900 and
    // 990. A distance of exactly 90 is within reach; the neighbours at 720 and 1080 are 180 away.
    const std::vector<int> grabbed = {16 + Entry(0, 3), 16 + Entry(1, 0), 16 + Entry(1, 1), 16 + Entry(1, 2)};
    for (int n : grabbed) EXPECT_TRUE(board.Pieces()[n].held) << n;
    EXPECT_EQ(board.Pieces()[16 + Entry(1, 1)].colour, 2);
    EXPECT_EQ(board.Pieces()[16 + Entry(1, 2)].colour, 3);
    EXPECT_EQ(FilledCells(board.Cells()), (std::vector<int>{Entry(2, 1), Entry(2, 2), 16 + Entry(2, 1), 16 + Entry(2, 2)}));
    EXPECT_TRUE(board.GrabLatch());

    board.Step(false, false, 1500, 600);
    for (int n : grabbed) EXPECT_EQ(At(board.Pieces()[n]), Position(1500, 600)) << n;

    // This press lands 400 to the left of the carried pieces and clears the latch. They keep held
    // set but stay put, so held alone does not make a piece follow the cursor.
    board.Step(false, true, 1100, 450);
    EXPECT_TRUE(board.Cells()[Entry(0, 0)].filled);
    EXPECT_FALSE(board.GrabLatch());
    EXPECT_EQ(At(board.Pieces()[Entry(1, 1)]), Position(900, 270)) << "the resting piece stays";
    for (int n : grabbed) {
        EXPECT_EQ(At(board.Pieces()[n]), Position(1500, 600)) << n;
        EXPECT_TRUE(board.Pieces()[n].held) << n;
    }
    EXPECT_EQ(FilledCells(board.Cells()),
              (std::vector<int>{Entry(0, 0), Entry(2, 1), Entry(2, 2), 16 + Entry(2, 1), 16 + Entry(2, 2)}));
    // With the latch clear the held pieces no longer follow the cursor.
    board.Step(false, false, 200, 200);
    for (int n : grabbed) EXPECT_EQ(At(board.Pieces()[n]), Position(1500, 600)) << n;
}

TYPED_TEST(BoardRules, EveryFrameOfStartAddsAFreshSet) {
    TypeParam board(6);  // six coloured entries
    for (int k = 1; k <= 5; ++k) {
        // START needs no fresh press: a step with it held appends 16 pieces and 16 cells. At k = 5
        // there are six sets, so 96 pieces and a remaining count of 36.
        board.Step(true, false, 0, 0);
        EXPECT_EQ(board.Pieces().size(), 16u * (k + 1));
        EXPECT_EQ(board.Cells().size(), 16u * (k + 1));
        EXPECT_EQ(board.Remaining(), 6 * (k + 1));
    }
    const auto& pieces = board.Pieces();
    // The newest set is at the end. Its last entry is row 3, column 3, so x is 540 + 90 * 12 =
    // 1620 on the reset row.
    EXPECT_EQ(pieces.back(), (Block{1260, 450, 1620, 900, 0, false, false}));
    EXPECT_EQ(pieces[pieces.size() - 16 + Entry(2, 2)], (Block{1170, 360, 1260, 900, 5, false, false}));
}

TYPED_TEST(BoardRules, StartDropsTheLatchSoCarriedPiecesStayBehind) {
    TypeParam board(0);
    // The piece starts at 1260, exactly 90 away, and jumps to the cursor. START then clears the
    // latch, so the later cursor moves leave it there.
    board.Step(false, true, 1350, 270);
    EXPECT_EQ(At(board.Pieces()[Entry(2, 2)]), Position(1350, 270));
    EXPECT_TRUE(board.Pieces()[Entry(2, 2)].held);
    EXPECT_TRUE(board.GrabLatch());
    board.Step(true, false, 1700, 900);
    EXPECT_FALSE(board.GrabLatch());
    board.Step(false, false, 1700, 800);
    EXPECT_EQ(At(board.Pieces()[Entry(2, 2)]), Position(1350, 270));
}

// EXPECT_DEATH runs the constructor in a child process and matches its error output, so the abort
// does not end the test run. 8 and -1 are the nearest values outside 0 to 7.
TEST(BoardDeathTest, AStageOutsideTheEightIsAProgrammingError) {
    Cursor cursor;
    Bomb bomb;
    EXPECT_DEATH(Board(&cursor, &bomb, 8), "stage 8");
    EXPECT_DEATH(Board(&cursor, &bomb, -1), "stage -1");
}

}  // namespace
