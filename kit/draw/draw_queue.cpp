#include "kit/draw/draw_queue.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "kit/draw/changed_rows.h"
#include "kit/draw/row_bands.h"

namespace kit {
namespace {

struct QueuedRows {
    int rowFrom, rowTo;
    RowsBody body;
    bool coversRows;
};

struct Queue {
    std::vector<QueuedRows> items;
    int rowFrom = 0, rowTo = 0;
    int64_t pixels = 0;
    bool flushing = false;
    // Per band, how many of the items were carried out there already (for a
    // drawing painted directly over part of the screen before the rest).
    std::array<size_t, kBands> done{};
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

bool queueing = true;

// Paints band b from the first item not yet carried out there, or from the
// last one after it that covers the whole band.
void PaintBand(Queue& q, int b) {
    const int bandFrom = b * kBandRows, bandTo = std::min(kScreenHeight, bandFrom + kBandRows);
    size_t first = q.done[b];
    for (size_t i = q.items.size(); i-- > first;) {
        const QueuedRows& item = q.items[i];
        if (item.coversRows && item.rowFrom <= bandFrom && item.rowTo >= bandTo) {
            first = i;
            break;
        }
    }
    for (size_t i = first; i < q.items.size(); ++i) {
        const QueuedRows& item = q.items[i];
        const int a = std::max(bandFrom, item.rowFrom), z = std::min(bandTo, item.rowTo);
        if (a < z) item.body(a, z);
    }
    q.done[b] = q.items.size();
}

void ClearQueue(Queue& q) {
    q.items.clear();
    q.pixels = 0;
    q.done.fill(0);
}

// Carries out the queue in the given bands, leaving the others queued.
void PaintBands(Queue& q, RowBands bands) {
    bands &= BandsOfRows(q.rowFrom, q.rowTo);
    if (q.items.empty() || bands.none()) return;
    q.flushing = true;
    std::vector<int> list;
    for (int b = 0; b < kBands; ++b)
        if (bands[b]) list.push_back(b);
    // Bands are disjoint and every drawing keeps to its rows, so bands may be
    // painted in any order, by either thread, each in the order of the queue.
    auto paint = [&q, &list](int from, int to) {
        for (int i = from; i < to; ++i) PaintBand(q, list[i]);
    };
    const int64_t pixels = q.pixels * static_cast<int64_t>(list.size()) / kBands;
    ForRowBands(0, static_cast<int>(list.size()), pixels, paint);
    q.flushing = false;
}

}  // namespace

void QueueRows(int rowFrom, int rowTo, int64_t pixels, RowsBody body, bool coversRows) {
    if (rowFrom >= rowTo) return;
    Queue& q = TheQueue();
    if (q.flushing) {
        // Painted while the queue is carried out: no call to note it by.
        NoteUnknownRows();
        body(rowFrom, rowTo);
        return;
    }
    NoteRows(rowFrom, rowTo);
    if (!queueing) {
        NoteBandsStarted(BandsOfRows(rowFrom, rowTo));
        auto run = [&body](int from, int to) { body(from, to); };
        ForRowBands(rowFrom, rowTo, pixels, run);
        return;
    }
    if (q.items.empty()) {
        q.rowFrom = rowFrom;
        q.rowTo = rowTo;
    } else {
        q.rowFrom = std::min(q.rowFrom, rowFrom);
        q.rowTo = std::max(q.rowTo, rowTo);
    }
    q.pixels += pixels;
    q.items.push_back(QueuedRows{rowFrom, rowTo, std::move(body), coversRows});
}

void FlushDrawQueue() {
    Queue& q = TheQueue();
    if (q.items.empty() || q.flushing) return;
    const RowBands reached = BandsOfRows(q.rowFrom, q.rowTo);
    PaintBands(q, reached);
    NoteBandsStarted(reached);
    ClearQueue(q);
}

void FlushDrawQueueRows(int rowFrom, int rowTo) {
    Queue& q = TheQueue();
    const RowBands bands = BandsOfRows(rowFrom, rowTo);
    NoteBandsStarted(bands);
    if (!q.flushing) PaintBands(q, bands);
}

void FlushDrawQueueBands(const RowBands& bands) {
    Queue& q = TheQueue();
    if (q.flushing) return;
    PaintBands(q, bands);
    ClearQueue(q);
}

void DiscardDrawQueue() {
    Queue& q = TheQueue();
    if (q.flushing) return;
    ClearQueue(q);
}

void SetDrawQueueing(bool enabled) {
    FlushDrawQueue();
    queueing = enabled;
}

}  // namespace kit
