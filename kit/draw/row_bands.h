// Shares the rows of large drawing work (carrying out the draw queue, or one
// drawing while queueing is off) between the calling thread and one helper
// thread. Rows are handed out in bands that either thread claims, so a
// helper that is slow to wake never makes the drawing slower than doing it
// alone: the caller takes every band the helper has not started.
#pragma once

#include <cstdint>

namespace kit {

using RowBandBody = void (*)(void* context, int rowFrom, int rowTo);

// Calls body on disjoint bands covering [rowFrom, rowTo) and returns once all
// are done. pixels is the work's size: small drawings run on the caller alone.
void ForRowBands(int rowFrom, int rowTo, int64_t pixels, RowBandBody body, void* context);

// On by default with two or more cores. On a busy machine the helper can be
// descheduled in the middle of a band, and the drawing then waits for that
// band alone.
void SetRowBandHelper(bool enabled);

template <typename F>
void ForRowBands(int rowFrom, int rowTo, int64_t pixels, F& body) {
    ForRowBands(rowFrom, rowTo, pixels, [](void* c, int a, int b) { (*static_cast<F*>(c))(a, b); }, &body);
}

}  // namespace kit
