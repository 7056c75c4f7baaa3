/*
 * Works out which bands of rows a frame must redraw by comparing a running hash per band with the
 * last frame's. A call key is set first, NoteRows folds it into the bands that call touches, and
 * EndChangedRows compares, returns the changed bands and makes this frame the next one's
 * reference. When either frame's hashes cannot be relied on, every band is returned.
 */
#include "kit/draw/changed_rows.h"

#include <algorithm>
#include <array>

#include "kit/draw/frame_record.h"
#include "kit/platform.h"

namespace kit {
namespace {

constexpr uint64_t kEmptyBand = 0x13198A2E03707344ull;

struct BandHashes {
    std::array<uint64_t, kBands> now, last;
    bool lastKnown = false;  // last describes the back screen's picture
    bool unknown = false;    // this frame painted rows it did not note
    RowBands started, shown;
    uint64_t call = 0;
    PartialFrames partial;

    BandHashes() {
        now.fill(kEmptyBand);
        last.fill(kEmptyBand);
        shown.set();
    }
};

BandHashes& Hashes() {
    static BandHashes hashes;
    return hashes;
}

}  // namespace

RowBands BandsOfRows(int rowFrom, int rowTo) {
    RowBands bands;
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, kScreenHeight);
    for (int b = rowFrom / kBandRows; rowFrom < rowTo && b <= (rowTo - 1) / kBandRows; ++b) bands.set(b);
    return bands;
}

void SetNotingCall(uint64_t key) { Hashes().call = key; }
uint64_t NotingCall() { return Hashes().call; }

void NoteRows(int rowFrom, int rowTo) {
    BandHashes& h = Hashes();
    if (h.call == 0) {
        h.unknown = true;
        return;
    }
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, kScreenHeight);
    if (rowFrom >= rowTo) return;
    // Folding each key into the running value makes the order of calls count, not just which calls
    // touched the band.
    for (int b = rowFrom / kBandRows; b <= (rowTo - 1) / kBandRows; ++b) h.now[b] = MixBits(h.now[b] ^ h.call);
}

void NoteUnknownRows() { Hashes().unknown = true; }

void NoteBandsStarted(const RowBands& bands) { Hashes().started |= bands; }
const RowBands& BandsStarted() { return Hashes().started; }

void ForgetLastRows() {
    // A handle this frame drew may stand for another picture by the next.
    Hashes().lastKnown = false;
    // This reaches past the current frame: EndChangedRows turns it into a cleared lastKnown, so
    // the next frame is drawn in full too.
    Hashes().unknown = true;
}

RowBands EndChangedRows(bool partial) {
    BandHashes& h = Hashes();
    RowBands changed;
    if (partial && h.lastKnown && !h.unknown) {
        for (int b = 0; b < kBands; ++b) changed[b] = h.now[b] != h.last[b];
        // Bands noted as started count as changed even where their hashes match.
        changed |= h.started;
        if (!changed.all()) {
            ++h.partial.frames;
            h.partial.bands += static_cast<long>(changed.count());
        }
    } else {
        changed.set();
    }
    h.last = h.now;
    // Must come before unknown is reset, or a frame with unnoted rows would pass as a reference.
    h.lastKnown = !h.unknown;
    h.now.fill(kEmptyBand);
    h.unknown = false;
    h.started.reset();
    h.shown = changed;
    return changed;
}

const RowBands& LastChangedRows() { return Hashes().shown; }

PartialFrames PartialFrameCount() {
    PartialFrames partial = Hashes().partial;
    partial.rowsPerBand = kBandRows;
    return partial;
}

}  // namespace kit
