// Where things sit on a stage: the 4x4 building area, the start row of the
// pieces, the row a reset puts its pieces on, and the reach of the cursor.
#pragma once

#include <cstdint>

#include "play/stage_patterns.h"

constexpr int CellLeft = 990;  // top-left corner of the building area's top-left cell
constexpr int CellTop = 180;
constexpr int TilePitch = 90;
constexpr int PieceStartY = 270;
constexpr int PieceResetY = 900;
constexpr int Reach = 90;

constexpr int EntryRow(int entry) { return entry / PatternSide; }
constexpr int EntryColumn(int entry) { return entry % PatternSide; }
constexpr int CellX(int entry) { return CellLeft + TilePitch * EntryColumn(entry); }
constexpr int CellY(int entry) { return CellTop + TilePitch * EntryRow(entry); }
// All sixteen start positions lie on one line; the last column of a row and
// the first of the next share one.
constexpr int PieceStartX(int entry) { return 540 + 270 * EntryRow(entry) + 90 * EntryColumn(entry); }

// Within reach: both distances at most 90, boundaries included. Wide
// arithmetic so that no pointer position can overflow the difference.
constexpr bool WithinReach(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int64_t dx = int64_t{ax} - bx;
    const int64_t dy = int64_t{ay} - by;
    return dx >= -Reach && dx <= Reach && dy >= -Reach && dy <= Reach;
}
