// The grab, carry, drop and bomb step. Its rules are written as a walk over
// every (piece, cell) pair in list order; this file gives the same result
// without the pairs:
//  - Without an A press only held pieces can move (to the cursor, while the
//    latch is set), so the step visits the held pieces and nothing else.
//  - With a press, pieces still go one by one in list order (they meet only
//    through the latch and the cells' filled flags), but a piece's walk over
//    the cells jumps from one event to the next: cells sit on sixteen
//    positions with one colour each, so which cells a piece can take depends
//    on the entry only, and UnfilledCells finds the next unfilled cell of
//    given entries at once. Each jump fills a cell or ends the piece's walk,
//    so a press costs one look at each piece plus the cells it fills.
#include <cstddef>

#include "app/pad_state.h"
#include "play/board.h"
#include "play/board_layout.h"

namespace {

// The pattern entries whose cells lie within reach of (x, y). Most pieces
// lie nowhere near the building area, so that is ruled out first.
EntryMask EntriesNear(int32_t x, int32_t y) {
    constexpr int kLeft = CellLeft - Reach;
    constexpr int kRight = CellLeft + TilePitch * (PatternSide - 1) + Reach;
    constexpr int kTop = CellTop - Reach;
    constexpr int kBottom = CellTop + TilePitch * (PatternSide - 1) + Reach;
    if (x < kLeft || x > kRight || y < kTop || y > kBottom) return 0;
    EntryMask columns = 0;
    for (int c = 0; c < PatternSide; ++c)
        if (WithinReach(x, 0, CellX(c), 0)) columns |= EntryMask(1u << c);
    EntryMask entries = 0;
    for (int r = 0; r < PatternSide; ++r)
        if (WithinReach(0, y, 0, CellY(r * PatternSide))) entries |= EntryMask(columns << (PatternSide * r));
    return entries;
}

EntryMask EntryBit(int cellIndex) { return EntryMask(1u << (cellIndex % PatternSize)); }

}  // namespace

void Board::HandlePieces() {
    if (cells.empty()) return;
    const int32_t cx = cursor->x;
    const int32_t cy = cursor->y;
    if (!PadPressed(PadButton::A)) {
        FollowCursor(cx, cy);
        return;
    }
    const bool bombing = bomb->state == Selected;
    const EntryMask nearCursor = EntriesNear(cx, cy);
    heldPieces_.clear();
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        Block& piece = pieces[n];
        // A piece is grabbed at its first cell when it is held while the
        // latch is set (it jumps to the cursor) or lies within reach. One
        // that is not grabbed there stays where it is for all its cells,
        // since only a grab moves a piece or sets the latch.
        if ((piece.held && grabLatch) || WithinReach(piece.x, piece.y, cx, cy))
            CarryThroughCells(piece, cx, cy, nearCursor, bombing);
        else if (piece.colour != 0)
            RestAgainstCells(piece, 0);
        if (piece.held) heldPieces_.push_back(int32_t(n));
    }
}

void Board::FollowCursor(int32_t cx, int32_t cy) {
    if (!grabLatch) return;
    for (int32_t n : heldPieces_) {
        pieces[n].x = cx;
        pieces[n].y = cy;
    }
}

// The piece is grabbed at the first cell. A destroyed piece lands at (0, 0)
// at every cell, jumps back to the cursor and is destroyed again. Otherwise it
// rides along until an unfilled cell within reach takes it (any colour, as it
// is held), and the chain goes on from that cell while it is still within
// reach of the cursor.
void Board::CarryThroughCells(Block& piece, int32_t cx, int32_t cy, EntryMask nearCursor, bool bombing) {
    if (bombing) {
        if (piece.colour != 0) --colouredPieces_;
        piece = Block{piece.cellX, piece.cellY, 0, 0, 0, true, false};
        grabLatch = true;
        return;
    }
    const int count = int(cells.size());
    // Where the piece stands while grabbed at cell i: from the cell after a
    // grab on, a held piece follows the cursor.
    int32_t x = piece.held && grabLatch ? cx : piece.x;
    int32_t y = piece.held && grabLatch ? cy : piece.y;
    for (int i = 0;;) {
        piece.held = true;
        grabLatch = true;
        int drop = count;
        if (piece.colour != 0) {
            if (unfilled_.IsUnfilled(i) && (EntriesNear(x, y) & EntryBit(i)) != 0)
                drop = i;
            else if (i + 1 < count)
                drop = unfilled_.First(nearCursor, i + 1);
        }
        if (drop == count) {
            if (i + 1 < count) {
                x = cx;
                y = cy;
            }
            piece.x = x;
            piece.y = y;
            return;
        }
        FillCell(drop);
        piece.x = cells[drop].cellX;
        piece.y = cells[drop].cellY;
        piece.held = false;
        grabLatch = false;
        if (drop + 1 == count) return;
        if (!WithinReach(piece.x, piece.y, cx, cy)) {
            RestAgainstCells(piece, drop + 1);
            return;
        }
        i = drop + 1;
        x = piece.x;
        y = piece.y;
    }
}

// A coloured piece that is not grabbed stays put from cell `from` on. If it
// is held or the latch is set, the first unfilled cell within reach takes it
// whatever its colour; after that (or from the start, if neither is set) it
// marks every unfilled cell of its own colour within reach.
void Board::RestAgainstCells(Block& piece, int from) {
    const EntryMask near = EntriesNear(piece.x, piece.y);
    if ((near & unfilled_.EntriesWithUnfilled()) == 0) return;
    if (piece.held || grabLatch) {
        const int first = unfilled_.First(near, from);
        if (first == unfilled_.Size()) return;
        FillCell(first);
        piece.held = false;
        grabLatch = false;
        from = first + 1;
    }
    const EntryMask sameColour = near & entriesOfColour_[piece.colour];
    for (int index = unfilled_.First(sameColour, from); index < unfilled_.Size();
         index = unfilled_.First(sameColour, index + 1))
        FillCell(index);
}

void Board::FillCell(int index) {
    cells[index].filled = true;
    unfilled_.Fill(index);
}
