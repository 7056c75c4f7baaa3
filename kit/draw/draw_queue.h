// Large drawings are queued and carried out together, a band of screen rows
// at a time: every queued drawing that reaches a band paints it while the
// band is still in the processor's caches, instead of each drawing passing
// over megabytes of screen on its own. Anything that needs the pixels
// (BackScreenPixels) carries the queue out first, so the result is the same
// as drawing each at once.
#pragma once

#include <cstdint>
#include <functional>

#include "kit/draw/changed_rows.h"

namespace kit {

// Paints rows [rowFrom, rowTo) of a queued drawing, for any part of that
// range, without reading or writing other rows. It holds copies of all it
// uses: it runs after the call that queued it has returned.
using RowsBody = std::function<void(int rowFrom, int rowTo)>;

// Queues body for rows [rowFrom, rowTo), or carries it out at once while
// queueing is off. pixels is the drawing's size. coversRows: the drawing
// replaces every pixel of its rows, the whole screen wide, without reading
// any, so what was queued before it need not be carried out there.
void QueueRows(int rowFrom, int rowTo, int64_t pixels, RowsBody body, bool coversRows = false);

// Carries out and empties the queue.
void FlushDrawQueue();

// Carries out the queue in the bands of rows [rowFrom, rowTo) alone, before
// a drawing paints them directly; the rest stays queued.
void FlushDrawQueueRows(int rowFrom, int rowTo);

// Carries out the queue in the given bands and drops the rest: the frame
// ends, and the other bands already show what it would paint there.
void FlushDrawQueueBands(const RowBands& bands);

// Empties the queue without carrying it out: what it would paint is about to
// be painted over entirely.
void DiscardDrawQueue();

// On by default; tests turn it off to compare with drawing at once.
void SetDrawQueueing(bool enabled);

}  // namespace kit
