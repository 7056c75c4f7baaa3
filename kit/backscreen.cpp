/*
 * Keeps one screen of 32-bit pixels in memory, with a drawing state, and paints coverage masks
 * onto it in one colour. Painters get the pixels from BackScreenPixels, which first carries out a
 * clear that ClearScreen left pending. The setters only change the state, so they affect later
 * paints and not what is already on the screen. The two paint functions take opacity from that
 * state but not brightness, which a caller applies to its colour through ApplyBrightness.
 */
#include "kit/backscreen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/kit.h"

namespace kit {
namespace {

std::vector<uint32_t>& Screen() {
    // Made on first use and never resized, so pointers into it stay valid; pixel (x, y) is at y *
    // kScreenWidth + x.
    static std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    return pixels;
}

DrawState drawState;
bool clearPending = false;

inline uint32_t Mix(uint32_t dst, uint32_t src, uint32_t alpha) {
    // alpha 0..255; rounding division by 255 per channel.
    uint32_t inv = 255 - alpha;
    // Red and blue share one word, 16 bits apart. A channel reaches at most 255 * 255 + 128 =
    // 65153, so nothing carries into its neighbour.
    uint32_t rb = (src & 0xFF00FF) * alpha + (dst & 0xFF00FF) * inv + 0x800080;
    // Adding the sum's own high byte before the shift turns a division by 256 into one by 255: 255
    // over 0 at alpha 128 gives 32768, then 32768 + 128 = 32896, and 32896 >> 8 = 128.
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = (src & 0x00FF00) * alpha + (dst & 0x00FF00) * inv + 0x008000;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return rb | g;
}

// n pixels of one colour, four at a time where it can.
inline void FillPixels(uint32_t* d, int n, uint32_t rgb) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(rgb));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), four);
#endif
    for (; i < n; ++i) d[i] = rgb;
}

// n pixels mixed with one colour at one opacity; the same as Mix pixel by
// pixel, four at a time where it can.
inline void BlendPixels(uint32_t* d, int n, uint32_t rgb, uint32_t alpha) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The source's share and the rounding 128 are the same for the whole run, so they are worked
    // out once.
    const __m128i srcTimesAlpha =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero),
                                      _mm_set1_epi16(static_cast<short>(alpha))),
                      _mm_set1_epi16(128));
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - alpha));
    auto mix = [&](__m128i dst16) {
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(dst16, inverse), srcTimesAlpha);
        // The sums use all 16 bits, so the shifts must be logical; an arithmetic shift would take
        // large ones for negative. The top byte is mixed too, and matches Mix as long as it is
        // zero in the screen's pixels.
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i out = _mm_packus_epi16(mix(_mm_unpacklo_epi8(dst, zero)), mix(_mm_unpackhi_epi8(dst, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) d[i] = Mix(d[i], rgb, alpha);
}

}  // namespace

uint32_t* BackScreenPixels() {
    if (clearPending) {
        std::memset(Screen().data(), 0, sizeof(uint32_t) * kScreenWidth * kScreenHeight);
        clearPending = false;
    }
    return Screen().data();
}

// For a caller that writes every pixel: the pending clear is dropped, so any pixel left unwritten
// still shows the earlier picture.
uint32_t* BackScreenPixelsToOverwrite() {
    clearPending = false;
    return Screen().data();
}

const DrawState& CurrentDrawState() { return drawState; }
void ResetDrawState() { drawState = DrawState{}; }

// Rounds down: a channel of 200 at brightness 128 becomes 25600 / 255 = 100, while 255 leaves it
// unchanged.
uint32_t ApplyBrightness(uint32_t rgb) {
    const DrawState& s = drawState;
    uint32_t r = ((rgb >> 16) & 0xFF) * s.brightR / 255;
    uint32_t g = ((rgb >> 8) & 0xFF) * s.brightG / 255;
    uint32_t b = (rgb & 0xFF) * s.brightB / 255;
    return (r << 16) | (g << 8) | b;
}

// Runs must lie within width by height, since a glyph wholly on the screen is painted without
// clipping. The mask is read only for runs that aren't solid.
void PaintCoverageRuns(int x, int y, int width, int height, const CoverageRun* runs, size_t count,
                       const uint8_t* mask, int maskStride, uint32_t rgb) {
    const int opacity = BlendOpacity(drawState);
    if (opacity <= 0) return;
    rgb &= 0xFFFFFF;
    uint32_t* const screen = BackScreenPixels();
    // Glyphs mostly lie wholly on the screen: then no run needs clipping.
    const bool inside = x >= 0 && y >= 0 && x + width <= kScreenWidth && y + height <= kScreenHeight;
    for (const CoverageRun* run = runs; run != runs + count; ++run) {
        int x0 = x + run->start, x1 = x0 + run->length;
        const int py = y + run->row;
        if (!inside) {
            if (py < 0 || py >= kScreenHeight) continue;
            // With x = -5, a run at start 2 of length 10 covers -3 to 7 and is cut to 0 to 7; its
            // mask is then read from column 5, keeping coverage and pixels aligned.
            x0 = std::max(x0, 0);
            x1 = std::min(x1, kScreenWidth);
            if (x0 >= x1) continue;
        }
        uint32_t* d = screen + static_cast<size_t>(py) * kScreenWidth + x0;
        const int n = x1 - x0;
        if (run->solid) {
            if (opacity == 255) {
                FillPixels(d, n, rgb);
            } else {
                BlendPixels(d, n, rgb, static_cast<uint32_t>(opacity));
            }
            continue;
        }
        // A partial run has no fully covered pixel, so every one is mixed.
        const uint8_t* m = mask + static_cast<size_t>(run->row) * maskStride + (x0 - x);
        if (opacity == 255) {
            for (int i = 0; i < n; ++i) d[i] = Mix(d[i], rgb, m[i]);
        } else {
            // Coverage and opacity multiply, rounded to nearest: 128 at opacity 128 gives (16384 +
            // 127) / 255 = 64.
            for (int i = 0; i < n; ++i) d[i] = Mix(d[i], rgb, (m[i] * static_cast<uint32_t>(opacity) + 127) / 255);
        }
    }
}

void PaintCoverage(int x, int y, int width, int height, const uint8_t* mask, int maskStride, uint32_t rgb) {
    int opacity = BlendOpacity(drawState);
    if (opacity <= 0 || width <= 0 || height <= 0) return;
    // A mask wholly off the screen leaves an empty range here, so the loops paint nothing.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, kScreenWidth), y1 = std::min(y + height, kScreenHeight);
    rgb &= 0xFFFFFF;
    uint32_t* screen = BackScreenPixels();
    for (int py = y0; py < y1; ++py) {
        const uint8_t* m = mask + static_cast<size_t>(py - y) * maskStride + (x0 - x);
        uint32_t* d = screen + static_cast<size_t>(py) * kScreenWidth + x0;
        for (int px = x0; px < x1; ++px, ++m, ++d) {
            uint32_t a = *m;
            if (a == 0) continue;
            if (opacity != 255) a = (a * opacity + 127) / 255;
            *d = a == 255 ? rgb : Mix(*d, rgb, a);
        }
    }
}

}  // namespace kit

int SetBlendMode(int mode, int param) {
    kit::drawState.blendMode = mode == 1 ? 1 : 0;
    kit::drawState.blendParam = std::clamp(param, 0, 255);
    return 0;
}

int SetDrawBrightness(int r, int g, int b) {
    // The clamp keeps ApplyBrightness's channels within a byte, so none spills into the next.
    kit::drawState.brightR = std::clamp(r, 0, 255);
    kit::drawState.brightG = std::clamp(g, 0, 255);
    kit::drawState.brightB = std::clamp(b, 0, 255);
    return 0;
}

int ClearScreen(const KitRect* rect) {
    if (!rect) {
        // Every frame starts with this, and most then cover the screen with a
        // picture: the clear waits until something else needs the pixels.
        kit::clearPending = true;
        return 0;
    }
    // Fetching the pixels settles a pending full clear first. The rectangle's right and bottom
    // edges are exclusive, and one that is empty or off the screen clears nothing.
    uint32_t* screen = kit::BackScreenPixels();
    int x0 = std::max(rect->left, 0), y0 = std::max(rect->top, 0);
    int x1 = std::min(rect->right, kit::kScreenWidth), y1 = std::min(rect->bottom, kit::kScreenHeight);
    for (int y = y0; y < y1; ++y)
        if (x1 > x0) std::memset(screen + static_cast<size_t>(y) * kit::kScreenWidth + x0, 0, sizeof(uint32_t) * (x1 - x0));
    return 0;
}
