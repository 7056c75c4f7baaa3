// Scaled, rotated and mirrored image drawing, and the radial gauge, by inverse
// mapping: each screen pixel centre inside the image's footprint samples the
// image bilinearly (16.16 fixed point). Downscaling below one half samples a
// box-filtered smaller copy instead, so small pictures do not sparkle.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "kit/draw/draw_queue.h"
#include "kit/draw/frame_record.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/draw/sampled_span.h"
#include "kit/draw/span_blend.h"
#include "kit/draw/span_clip.h"

namespace kit {
namespace {

constexpr double kFixedOne = 65536.0;

struct Placement {
    double centreX, centreY;  // screen position of the image's centre
    double scale;
    double angle;  // radians, clockwise on screen
    bool flipX, flipY;
};

#if !defined(__SSE2__)
// Bilinear sample at fixed-point (u, v) of pixels whose border repeats the
// edge, so the 2x2 block at floor(u - 0.5), floor(v - 0.5) is always readable.
inline uint32_t Sample(const uint32_t* origin, int stride, int64_t u, int64_t v) {
    int64_t uu = u - 32768, vv = v - 32768;
    int x0 = static_cast<int>(uu >> 16), y0 = static_cast<int>(vv >> 16);
    uint32_t fx = static_cast<uint32_t>(uu >> 9) & 0x7F, fy = static_cast<uint32_t>(vv >> 9) & 0x7F;
    const uint32_t* p = origin + static_cast<ptrdiff_t>(y0) * stride + x0;
    uint32_t top = Lerp(p[0], p[1], fx);
    uint32_t bottom = Lerp(p[stride], p[stride + 1], fx);
    return Lerp(top, bottom, fy);
}
#endif

// True when the four pixels a sample blends are all clear: nothing to draw.
inline bool ClearAround(const uint32_t* origin, int stride, int64_t u, int64_t v) {
    const uint32_t* p = origin + static_cast<ptrdiff_t>((v - 32768) >> 16) * stride + ((u - 32768) >> 16);
    return ((p[0] | p[1] | p[stride] | p[stride + 1]) >> 24) == 0;
}

#if defined(__SSE2__)
// The same sample as 16-bit lanes (B, G, R, A in the low four): each lerp is
// one multiply-add of a pixel pair interleaved channel by channel.
inline __m128i SampleLanes(const uint32_t* origin, int stride, int64_t u, int64_t v) {
    int64_t uu = u - 32768, vv = v - 32768;
    int x0 = static_cast<int>(uu >> 16), y0 = static_cast<int>(vv >> 16);
    int fx = static_cast<int>((uu >> 9) & 0x7F), fy = static_cast<int>((vv >> 9) & 0x7F);
    const uint32_t* p = origin + static_cast<ptrdiff_t>(y0) * stride + x0;
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_cvtsi32_si128(static_cast<int>(p[0])), topRight = _mm_cvtsi32_si128(static_cast<int>(p[1]));
    __m128i bottom = _mm_cvtsi32_si128(static_cast<int>(p[stride]));
    __m128i bottomRight = _mm_cvtsi32_si128(static_cast<int>(p[stride + 1]));
    // (left, right) pairs per channel, one row per register.
    const __m128i weightsX = _mm_set1_epi32((fx << 16) | (128 - fx));
    __m128i topPairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(top, topRight), zero);
    __m128i bottomPairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(bottom, bottomRight), zero);
    __m128i acrossTop = _mm_srli_epi32(_mm_madd_epi16(topPairs, weightsX), 7);
    __m128i acrossBottom = _mm_srli_epi32(_mm_madd_epi16(bottomPairs, weightsX), 7);
    // (top, bottom) pairs per channel.
    __m128i rows = _mm_packs_epi32(acrossTop, acrossBottom);  // top b g r a, bottom b g r a
    __m128i columnPairs = _mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8));
    __m128i down = _mm_srli_epi32(_mm_madd_epi16(columnPairs, _mm_set1_epi32(((fy << 16) | (128 - fy)))), 7);
    return _mm_packs_epi32(down, zero);
}
#endif

struct NoMask {
    bool operator()(int64_t, int64_t) const { return true; }
};

// Draws with mask(u, v) deciding, in the sampled level's fixed-point
// coordinates, which pixels of the image take part.
template <typename Mask>
void DrawPlaced(const Image& full, const Placement& place, bool trans, const Mask& mask, int level) {
    Paint paint = CurrentPaint();
    if (paint.Invisible() || !(place.scale > 0) || !std::isfinite(place.scale) || !std::isfinite(place.angle))
        return;
    const Image& image = full.MipLevel(level);
    const double kx = static_cast<double>(full.width) / image.width;
    const double ky = static_cast<double>(full.height) / image.height;
    const double c = std::cos(place.angle), s = std::sin(place.angle);

    // Screen footprint of the image's corners.
    double halfW = full.width * 0.5 * place.scale, halfH = full.height * 0.5 * place.scale;
    double extentX = std::abs(c) * halfW + std::abs(s) * halfH;
    double extentY = std::abs(s) * halfW + std::abs(c) * halfH;
    double left = std::floor(place.centreX - extentX), right = std::ceil(place.centreX + extentX);
    double top = std::floor(place.centreY - extentY), bottom = std::ceil(place.centreY + extentY);
    int64_t bx0 = static_cast<int64_t>(std::clamp(left, 0.0, double{kScreenWidth}));
    int64_t bx1 = static_cast<int64_t>(std::clamp(right, 0.0, double{kScreenWidth}));
    int64_t by0 = static_cast<int64_t>(std::clamp(top, 0.0, double{kScreenHeight}));
    int64_t by1 = static_cast<int64_t>(std::clamp(bottom, 0.0, double{kScreenHeight}));
    if (bx0 >= bx1 || by0 >= by1) return;

    // Level coordinates of a screen point (px, py):
    //   u = (W/2 + ( c*dx + s*dy) / scale) / kx,  v = (H/2 + (-s*dx + c*dy) / scale) / ky
    // with dx, dy measured from the centre; mirroring reflects them in the level.
    const double levelW = image.width, levelH = image.height;
    double dudx = c / place.scale / kx, dudy = s / place.scale / kx;
    double dvdx = -s / place.scale / ky, dvdy = c / place.scale / ky;
    double u00 = levelW * 0.5 - dudx * place.centreX - dudy * place.centreY;
    double v00 = levelH * 0.5 - dvdx * place.centreX - dvdy * place.centreY;
    if (place.flipX) {
        u00 = levelW - u00;
        dudx = -dudx;
        dudy = -dudy;
    }
    if (place.flipY) {
        v00 = levelH - v00;
        dvdx = -dvdx;
        dvdy = -dvdy;
    }
    // A picture shrunk far below a pixel shows nothing; this also keeps the
    // fixed-point steps inside 64 bits.
    constexpr double kLargestStep = 1e6;
    if (std::max({std::abs(dudx), std::abs(dudy), std::abs(dvdx), std::abs(dvdy)}) > kLargestStep) return;
    const int64_t stepU = std::llround(dudx * kFixedOne), stepV = std::llround(dvdx * kFixedOne);
    const int64_t limitU = int64_t{image.width} << 16, limitV = int64_t{image.height} << 16;
    const uint32_t* origin = trans ? image.PremulRow(0) : image.ColourRow(0);
    const int stride = image.stride;
    const bool plain = paint.Plain();
    uint32_t* screen = QueuedScreenPixels(false);
    // The wide path keeps positions and pixel indexes in 32 bits.
    const bool wide = image.width < 16384 && image.height < 16384 && std::abs(stepU) < (int64_t{1} << 31) &&
                      std::abs(stepV) < (int64_t{1} << 31);
#if defined(__SSE2__)
    const __m128i factors = lanes::Factors(paint);
    const __m128i opaque = _mm_setr_epi16(0, 0, 0, trans ? 0 : 255, 0, 0, 0, 0);
#endif

    // Copies only: the drawing may be carried out after this returns. The
    // level's pixels live as long as the image, which outlives the queue.
    auto rows = [=](int rowFrom, int rowTo) {
        for (int64_t py = rowFrom; py < rowTo; ++py) {
            double y = static_cast<double>(py) + 0.5;
            // u and v at the centre of column 0 of this row.
            int64_t rowU = std::llround((u00 + dudy * y + dudx * 0.5) * kFixedOne);
            int64_t rowV = std::llround((v00 + dvdy * y + dvdx * 0.5) * kFixedOne);
            int64_t from = bx0, to = bx1;
            ClipLinear(rowU, stepU, 0, limitU, &from, &to);
            ClipLinear(rowV, stepV, 0, limitV, &from, &to);
            uint32_t* dst = screen + py * kScreenWidth;
            // Pixels [first, last) whose samples all take part, the first at (u, v).
            auto drawRun = [&](int64_t first, int64_t last, int64_t u, int64_t v) {
                if (wide) {
                    SampledSpan span{dst + first,
                                     static_cast<int>(last - first),
                                     origin,
                                     stride,
                                     static_cast<int32_t>(u),
                                     static_cast<int32_t>(v),
                                     static_cast<int32_t>(stepU),
                                     static_cast<int32_t>(stepV),
                                     trans};
                    const int done = DrawSampledSpanWide(span, paint);
                    first += done;
                    u += done * stepU;
                    v += done * stepV;
                }
                for (int64_t px = first; px < last; ++px, u += stepU, v += stepV) {
                    if (trans && ClearAround(origin, stride, u, v)) continue;
#if defined(__SSE2__)
                    __m128i s = _mm_or_si128(SampleLanes(origin, stride, u, v), opaque);
                    int alpha = _mm_extract_epi16(s, 3);
                    if (alpha == 0) continue;
                    if (plain && alpha == 255) {
                        dst[px] = lanes::Narrow(s);
                    } else {
                        dst[px] = lanes::Narrow(lanes::Blend(s, lanes::Widen(dst[px]), factors));
                    }
#else
                    uint32_t p = Sample(origin, stride, u, v) | (trans ? 0u : 0xFF000000u);
                    PutPremul(dst + px, p, paint, plain);
#endif
                }
            };
            int64_t u = rowU + from * stepU, v = rowV + from * stepV;
            if constexpr (std::is_same_v<Mask, NoMask>) {
                if (to > from) drawRun(from, to, u, v);
            } else {
                // The mask's stretches of a row, each drawn as one run; the
                // mask is asked once per pixel.
                for (int64_t px = from; px < to;) {
                    if (!mask(u, v)) {
                        ++px, u += stepU, v += stepV;
                        continue;
                    }
                    const int64_t first = px, firstU = u, firstV = v;
                    do {
                        ++px, u += stepU, v += stepV;
                    } while (px < to && mask(u, v));
                    drawRun(first, px, firstU, firstV);
                }
            }
        }
    };
    QueueRows(static_cast<int>(by0), static_cast<int>(by1), (bx1 - bx0) * (by1 - by0), rows);
}

// Odd-sized images turn about the middle of their centre pixel, so that at
// scale 1 and angle 0 every screen pixel lands on one image pixel.
Placement PlaceAt(const Image& image, int x, int y, double scale, double angle, bool flipX, bool flipY) {
    return Placement{x + (image.width & 1) * 0.5, y + (image.height & 1) * 0.5, scale, angle, flipX, flipY};
}

// Clockwise position of the direction (right, up) from 12 o'clock on a
// 0..4 scale that grows with the angle (cheaper than atan2, same order).
inline double TurnOrder(double right, double up) {
    if (right >= 0 && up > 0) return right / (right + up);
    if (right > 0 && up <= 0) return 1 + -up / (right - up);
    if (right <= 0 && up < 0) return 2 + -right / (-right - up);
    if (right < 0 && up >= 0) return 3 + up / (up - right);
    return 0;
}

struct SectorMask {
    double halfW, halfH;    // the level's centre in fixed point
    double from, to;        // TurnOrder bounds; to may exceed 4 when the sector wraps past 12 o'clock
    bool whole;
    bool operator()(int64_t u, int64_t v) const {
        if (whole) return true;
        double order = TurnOrder(static_cast<double>(u) - halfW, halfH - static_cast<double>(v));
        if (order < from) order += 4;
        return order < to;
    }
};

}  // namespace
}  // namespace kit

namespace {

int DrawImageTransformedNow(int x, int y, double scale, double angle, int handle, int transFlag, int reverseX,
                            int reverseY) {
    const kit::Image* image = kit::FindImage(handle);
    if (!image) return -1;
    if (scale == 1.0 && angle == 0.0 && !reverseX && !reverseY)
        return DrawImage(x - image->width / 2, y - image->height / 2, handle, transFlag);
    kit::DrawPlaced(*image, kit::PlaceAt(*image, x, y, scale, angle, reverseX, reverseY), transFlag != 0,
                    kit::NoMask{}, kit::LevelForScale(*image, scale));
    return 0;
}

int DrawRadialGaugeNow(int cx, int cy, double percent, int handle, double startPercent, double scale, int reverseX,
                       int reverseY) {
    const kit::Image* image = kit::FindImage(handle);
    if (!image) return -1;
    if (!(startPercent < percent)) return 0;  // also refuses NaN
    double from = std::clamp(startPercent, 0.0, 100.0) / 100.0, to = std::clamp(percent, 0.0, 100.0) / 100.0;
    if (from >= to) return 0;
    int level = kit::LevelForScale(*image, scale);
    const kit::Image& sampled = image->MipLevel(level);
    kit::SectorMask mask;
    mask.halfW = sampled.width * 32768.0;
    mask.halfH = sampled.height * 32768.0;
    mask.whole = to - from >= 1.0;
    const double turn = 2 * std::numbers::pi;
    mask.from = kit::TurnOrder(std::sin(turn * from), std::cos(turn * from));
    mask.to = to >= 1.0 ? 4.0 : kit::TurnOrder(std::sin(turn * to), std::cos(turn * to));
    if (mask.to <= mask.from) return 0;  // a sliver thinner than rounding
    kit::DrawPlaced(*image, kit::PlaceAt(*image, cx, cy, scale, 0.0, reverseX, reverseY), true, mask, level);
    return 0;
}

}  // namespace

int DrawImageTransformed(int x, int y, double scale, double angle, int handle, int transFlag, int reverseX,
                         int reverseY) {
    kit::CallKey key(kit::DrawCall::DrawImageTransformed);
    key.Add(int64_t{x}).Add(int64_t{y}).Add(scale).Add(angle).Add(int64_t{handle}).Add(int64_t{transFlag});
    key.Add(int64_t{reverseX}).Add(int64_t{reverseY});
    return kit::RecordDrawing(
        key, [=] { return DrawImageTransformedNow(x, y, scale, angle, handle, transFlag, reverseX, reverseY); });
}

int DrawRadialGauge(int cx, int cy, double percent, int handle, double startPercent, double scale, int reverseX,
                    int reverseY) {
    kit::CallKey key(kit::DrawCall::DrawRadialGauge);
    key.Add(int64_t{cx}).Add(int64_t{cy}).Add(percent).Add(int64_t{handle}).Add(startPercent).Add(scale);
    key.Add(int64_t{reverseX}).Add(int64_t{reverseY});
    return kit::RecordDrawing(
        key, [=] { return DrawRadialGaugeNow(cx, cy, percent, handle, startPercent, scale, reverseX, reverseY); });
}
