// Which rows of the back screen a frame changed. Every drawing notes the
// rows it paints, where it queues its work or before it paints directly, and
// each band of rows keeps a hash of the calls that reached it, in order, with
// the draw state each started in. A band whose hash is the last frame's was
// painted by the same calls, so it already shows this frame's picture: the
// frame draws, scales and sends only the other bands. Anything painted
// without its rows noted makes the frame whole.
#pragma once

#include <bitset>
#include <cstdint>

#include "kit/kit.h"

namespace kit {

// 16 rows of screen are 120 KB: they stay in a core's second-level cache
// with room for the pictures being drawn (measured against 8, 32 and 64).
constexpr int kBandRows = 16;
constexpr int kBands = (kScreenHeight + kBandRows - 1) / kBandRows;

using RowBands = std::bitset<kBands>;

// The bands that rows [rowFrom, rowTo) reach.
RowBands BandsOfRows(int rowFrom, int rowTo);

// The drawing call being carried out, folded with the draw state it starts
// in; 0 when none is, and then a noted paint counts as unknown.
void SetNotingCall(uint64_t key);
uint64_t NotingCall();

// The call being carried out paints rows [rowFrom, rowTo), now or later.
void NoteRows(int rowFrom, int rowTo);
// Something painted rows it did not say: this frame is drawn whole.
void NoteUnknownRows();
// The bands were painted into already: they are finished whatever their hash.
void NoteBandsStarted(const RowBands& bands);
const RowBands& BandsStarted();

// The calls' keys no longer tell what they draw (a handle was released, the
// draw state reset): this frame and the next are drawn whole.
void ForgetLastRows();

// Ends the frame's noting: the bands to carry out (those whose calls differ
// from the last frame's, and those started), or all of them when partial is
// false or the frame cannot tell. They are also what the frame shows anew.
RowBands EndChangedRows(bool partial);
// What the last ended frame changed (all bands until one ended partially).
const RowBands& LastChangedRows();

}  // namespace kit
