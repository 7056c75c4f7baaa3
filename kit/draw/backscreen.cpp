#include "kit/draw/backscreen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/draw/changed_rows.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/frame_record.h"
#include "kit/kit.h"
#include "kit/draw/span_blend.h"

namespace kit {
namespace {

uint32_t* OwnPixels() {
    static std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    return pixels.data();
}

uint32_t* placedPixels = nullptr;  // elsewhere than its own (MoveBackScreen)

uint32_t* Screen() { return placedPixels ? placedPixels : OwnPixels(); }

DrawState drawState;
bool clearPending = false;

// Text mixes round once per channel, (src * alpha + dst * (255 - alpha)) / 255,
// where images round source and destination apart (pixel_math.h's Mix).
inline uint32_t MixRoundedOnce(uint32_t dst, uint32_t src, uint32_t alpha) {
    uint32_t inv = 255 - alpha;
    uint32_t rb = (src & 0xFF00FF) * alpha + (dst & 0xFF00FF) * inv + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = (src & 0x00FF00) * alpha + (dst & 0x00FF00) * inv + 0x008000;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return rb | g;
}

// A pixel's coverage 0..255 scaled by the blend opacity.
inline uint32_t CoverageAlpha(uint32_t coverage, uint32_t opacity) {
    return opacity == 255 ? coverage : (coverage * opacity + 127) / 255;
}

// Mixes one colour into stretches of the screen under one blend opacity,
// MixRoundedOnce pixel by pixel, four pixels at a time where it can. Made
// once per glyph, so the lanes are set up once for all its runs.
class CoverageMixer {
public:
    CoverageMixer(uint32_t rgb, uint32_t opacity) : rgb_(rgb), opacity_(opacity) {
#if defined(__SSE2__)
        const __m128i one = lanes::Widen(rgb);
        src_ = _mm_unpacklo_epi64(one, one);
        fill_ = _mm_set1_epi32(static_cast<int>(rgb));
        opacityLanes_ = _mm_set1_epi16(static_cast<short>(opacity));
#endif
    }

    // n pixels, each at its own coverage (clear and full ones included).
    void Mix(uint32_t* d, const uint8_t* coverage, int n) const {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4) {
            uint32_t four;
            std::memcpy(&four, coverage + i, sizeof four);
            if (four == 0) continue;
            if (four == 0xFFFFFFFFu && opacity_ == 255) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), fill_);
                continue;
            }
            __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
            a = _mm_unpacklo_epi8(a, a);
            a = _mm_unpacklo_epi16(a, a);  // each pixel's coverage in all four of its bytes
            __m128i low = _mm_unpacklo_epi8(a, _mm_setzero_si128()), high = _mm_unpackhi_epi8(a, _mm_setzero_si128());
            if (opacity_ != 255) {
                low = lanes::Div255(_mm_mullo_epi16(low, opacityLanes_));
                high = lanes::Div255(_mm_mullo_epi16(high, opacityLanes_));
            }
            Store(d + i, low, high);
        }
#endif
        for (; i < n; ++i) {
            const uint32_t a = CoverageAlpha(coverage[i], opacity_);
            if (a != 0) d[i] = a == 255 ? rgb_ : MixRoundedOnce(d[i], rgb_, a);
        }
    }

    // n fully covered pixels.
    void Fill(uint32_t* d, int n) const {
        if (opacity_ == 255) {
            FillSpan(d, n, rgb_, 255);
            return;
        }
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4) Store(d + i, opacityLanes_, opacityLanes_);
#endif
        for (; i < n; ++i) d[i] = MixRoundedOnce(d[i], rgb_, opacity_);
    }

private:
#if defined(__SSE2__)
    // Four screen pixels at d mixed with the colour, two at the given lane
    // opacities each.
    void Store(uint32_t* d, __m128i lowAlpha, __m128i highAlpha) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i low = lanes::MixRoundedOnce(src_, _mm_unpacklo_epi8(dst, zero), lowAlpha);
        const __m128i high = lanes::MixRoundedOnce(src_, _mm_unpackhi_epi8(dst, zero), highAlpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF)));
    }

    __m128i src_, fill_, opacityLanes_;
#endif
    uint32_t rgb_, opacity_;
};

// Solid runs at least this long are filled on their own; shorter ones, and
// clear gaps up to this long, join the mixing around them, which costs less
// than starting a new run.
constexpr int kRunJoinLength = 8;

inline bool JoinsMixing(const CoverageRun& run) { return !run.solid || run.length < kRunJoinLength; }

// How far ahead painting asks for the screen pixels of coming runs (found
// by measuring the game's title texts and the default font).
constexpr long kPrefetchRuns = 12;

}  // namespace

// A clear still pending is queued like any drawing, so it too reaches only
// the rows a frame changes.
void QueuePendingClear() {
    if (!clearPending) return;
    const uint64_t call = NotingCall();
    if (call == 0) SetNotingCall(CallKey(DrawCall::ClearScreen).Value());
    QueuedScreenPixels(false);
    SetNotingCall(call);
}

const uint32_t* BackScreenForReading() {
    RunHeldBackDrawings();
    QueuePendingClear();
    FlushDrawQueue();
    return Screen();
}

void FinishFrameRows(bool partial) {
    QueuePendingClear();
    FlushDrawQueueBands(EndChangedRows(partial));
}

void MoveBackScreen(uint32_t* pixels) {
    const uint32_t* from = BackScreenForReading();
    uint32_t* to = pixels ? pixels : OwnPixels();
    if (to != from) std::memcpy(to, from, sizeof(uint32_t) * kScreenWidth * kScreenHeight);
    placedPixels = pixels;
}

uint32_t* BackScreenPixels() {
    // Written from outside the drawing calls, the picture is no longer what they made.
    ForgetThisFrame();
    NoteUnknownRows();
    BackScreenForReading();
    return Screen();
}

uint32_t* PixelsForRows(int rowFrom, int rowTo) {
    if (NotingCall() == 0) return BackScreenPixels();
    NoteRows(rowFrom, rowTo);
    QueuePendingClear();
    FlushDrawQueueRows(rowFrom, rowTo);
    return Screen();
}

uint32_t* QueuedScreenPixels(bool overwritesAll) {
    uint32_t* const screen = Screen();
    if (overwritesAll) {
        DiscardDrawQueue();
    } else if (clearPending) {
        QueueRows(0, kScreenHeight, int64_t{kScreenWidth} * kScreenHeight, [screen](int from, int to) {
            std::memset(screen + static_cast<size_t>(from) * kScreenWidth, 0,
                        sizeof(uint32_t) * kScreenWidth * static_cast<size_t>(to - from));
        });
    }
    clearPending = false;
    return screen;
}

const DrawState& CurrentDrawState() { return drawState; }
void ResetDrawState() {
    ForgetLastFrame();  // the state a frame starts in is part of what it draws
    drawState = DrawState{};
}

uint32_t ApplyBrightness(uint32_t rgb) {
    const DrawState& s = drawState;
    uint32_t r = ((rgb >> 16) & 0xFF) * s.brightR / 255;
    uint32_t g = ((rgb >> 8) & 0xFF) * s.brightG / 255;
    uint32_t b = (rgb & 0xFF) * s.brightB / 255;
    return (r << 16) | (g << 8) | b;
}

void PaintCoverageRuns(int x, int y, int width, int height, const CoverageRun* runs, size_t count,
                       const uint8_t* mask, int maskStride, uint32_t rgb) {
    const int opacity = BlendOpacity(drawState);
    if (opacity <= 0) return;
    rgb &= 0xFFFFFF;
    uint32_t* const screen = PixelsForRows(y, y + height);
    // Glyphs mostly lie wholly on the screen: then no run needs clipping.
    const bool inside = x >= 0 && y >= 0 && x + width <= kScreenWidth && y + height <= kScreenHeight;
    const CoverageRun* const last = runs + count;
    const CoverageMixer mixer(rgb, static_cast<uint32_t>(opacity));
    for (const CoverageRun* run = runs; run != last; ++run) {
        // Each glyph row lies a whole screen row (7.5 KB) below the last, too
        // far for the processor's own prefetching to follow: ask for the
        // pixels of a run some runs ahead, so waiting for them overlaps with
        // painting instead of stalling it.
        if (inside && last - run > kPrefetchRuns) {
            const CoverageRun& soon = run[kPrefetchRuns];
            PrefetchPixels(screen + static_cast<size_t>(y + soon.row) * kScreenWidth + x + soon.start, 1);
        }
        int x0 = x + run->start, x1 = x0 + run->length;
        const int py = y + run->row;
        if (!inside) {
            if (py < 0 || py >= kScreenHeight) continue;
            x0 = std::max(x0, 0);
            x1 = std::min(x1, kScreenWidth);
            if (x0 >= x1) continue;
        }
        uint32_t* d = screen + static_cast<size_t>(py) * kScreenWidth + x0;
        const int n = x1 - x0;
        if (run->solid) {
            mixer.Fill(d, n);
        } else {
            mixer.Mix(d, mask + static_cast<size_t>(run->row) * maskStride + (x0 - x), n);
        }
    }
}

std::vector<CoverageRun> JoinCoverageRuns(const std::vector<CoverageRun>& runs) {
    std::vector<CoverageRun> joined;
    joined.reserve(runs.size());
    for (const CoverageRun& run : runs) {
        if (!joined.empty()) {
            CoverageRun& stretch = joined.back();
            const int end = stretch.start + stretch.length;
            if (stretch.row == run.row && run.start - end <= kRunJoinLength && JoinsMixing(stretch) &&
                JoinsMixing(run)) {
                stretch.length = static_cast<uint16_t>(run.start + run.length - stretch.start);
                stretch.solid = false;
                continue;
            }
        }
        joined.push_back(run);
    }
    return joined;
}

std::vector<CoverageRun> FindCoverageRuns(const uint8_t* mask, int width, int height) {
    std::vector<CoverageRun> runs;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            const bool solid = row[x] == 255;
            while (x < width && row[x] != 0 && (row[x] == 255) == solid) ++x;
            runs.push_back({static_cast<uint16_t>(y), static_cast<uint16_t>(start), static_cast<uint16_t>(x - start), solid});
        }
    }
    return runs;
}

void PaintCoverage(int x, int y, int width, int height, const uint8_t* mask, int maskStride, uint32_t rgb) {
    int opacity = BlendOpacity(drawState);
    if (opacity <= 0 || width <= 0 || height <= 0) return;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, kScreenWidth), y1 = std::min(y + height, kScreenHeight);
    rgb &= 0xFFFFFF;
    uint32_t* screen = PixelsForRows(y0, y1);
    for (int py = y0; py < y1; ++py) {
        const uint8_t* m = mask + static_cast<size_t>(py - y) * maskStride + (x0 - x);
        uint32_t* d = screen + static_cast<size_t>(py) * kScreenWidth + x0;
        for (int px = x0; px < x1; ++px, ++m, ++d) {
            uint32_t a = *m;
            if (a == 0) continue;
            if (opacity != 255) a = (a * opacity + 127) / 255;
            *d = a == 255 ? rgb : MixRoundedOnce(*d, rgb, a);
        }
    }
}

}  // namespace kit

int SetBlendMode(int mode, int param) {
    return kit::RecordDrawing(kit::CallKey(kit::DrawCall::SetBlendMode).Add(int64_t{mode}).Add(int64_t{param}), [=] {
        kit::drawState.blendMode = mode == 1 ? 1 : 0;
        kit::drawState.blendParam = std::clamp(param, 0, 255);
        return 0;
    });
}

int SetDrawBrightness(int r, int g, int b) {
    kit::CallKey key(kit::DrawCall::SetDrawBrightness);
    return kit::RecordDrawing(key.Add(int64_t{r}).Add(int64_t{g}).Add(int64_t{b}), [=] {
        kit::drawState.brightR = std::clamp(r, 0, 255);
        kit::drawState.brightG = std::clamp(g, 0, 255);
        kit::drawState.brightB = std::clamp(b, 0, 255);
        return 0;
    });
}

int ClearScreen(const KitRect* rect) {
    if (!rect) {
        return kit::RecordDrawing(kit::CallKey(kit::DrawCall::ClearScreen), [] {
            // Every frame starts with this, and most then cover the screen with a
            // picture: the clear waits until something else needs the pixels.
            kit::DiscardDrawQueue();
            kit::clearPending = true;
            return 0;
        });
    }
    const KitRect r = *rect;
    kit::CallKey key(kit::DrawCall::ClearRect);
    key.Add(int64_t{r.left}).Add(int64_t{r.top}).Add(int64_t{r.right}).Add(int64_t{r.bottom});
    return kit::RecordDrawing(key, [r] {
        int x0 = std::max(r.left, 0), y0 = std::max(r.top, 0);
        int x1 = std::min(r.right, kit::kScreenWidth), y1 = std::min(r.bottom, kit::kScreenHeight);
        uint32_t* screen = kit::PixelsForRows(y0, y1);
        for (int y = y0; y < y1; ++y)
            if (x1 > x0)
                std::memset(screen + static_cast<size_t>(y) * kit::kScreenWidth + x0, 0, sizeof(uint32_t) * (x1 - x0));
        return 0;
    });
}
