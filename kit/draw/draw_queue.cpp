#include "kit/draw/draw_queue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kit/draw/row_bands.h"

namespace kit {
namespace {

// 16 rows of screen are 120 KB: they stay in a core's second-level cache
// with room for the pictures being drawn (measured against 8, 32 and 64).
constexpr int kBandRows = 16;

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
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

bool queueing = true;

}  // namespace

void QueueRows(int rowFrom, int rowTo, int64_t pixels, RowsBody body, bool coversRows) {
    if (rowFrom >= rowTo) return;
    Queue& q = TheQueue();
    if (!queueing || q.flushing) {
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
    q.flushing = true;
    // Bands are disjoint and every drawing keeps to its rows, so bands may be
    // painted in any order, by either thread, each in the order of the queue.
    auto bands = [&q](int from, int to) {
        for (int bandFrom = from; bandFrom < to; bandFrom += kBandRows) {
            const int bandTo = std::min(to, bandFrom + kBandRows);
            // Painting starts at the last drawing that covers the whole band.
            size_t first = 0;
            for (size_t i = q.items.size(); i-- > 0;) {
                const QueuedRows& item = q.items[i];
                if (item.coversRows && item.rowFrom <= bandFrom && item.rowTo >= bandTo) {
                    first = i;
                    break;
                }
            }
            for (size_t i = first; i < q.items.size(); ++i) {
                const QueuedRows& item = q.items[i];
                const int a = std::max(bandFrom, item.rowFrom), b = std::min(bandTo, item.rowTo);
                if (a < b) item.body(a, b);
            }
        }
    };
    ForRowBands(q.rowFrom, q.rowTo, q.pixels, bands);
    q.items.clear();
    q.pixels = 0;
    q.flushing = false;
}

void DiscardDrawQueue() {
    Queue& q = TheQueue();
    if (q.flushing) return;
    q.items.clear();
    q.pixels = 0;
}

void SetDrawQueueing(bool enabled) {
    FlushDrawQueue();
    queueing = enabled;
}

}  // namespace kit
