// Rectangles and triangles in one colour, filled or outlined. A filled
// triangle covers the pixels whose centres lie inside it (centres exactly on
// a top or left edge included), so triangles that share an edge never paint
// a pixel twice. Rounded rectangles are smooth: a pixel the curved edge
// crosses gets the part of the colour the shape covers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "kit/draw/backscreen.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/frame_record.h"
#include "kit/kit.h"
#include "kit/draw/pixel_math.h"
#include "kit/draw/span_blend.h"
#include "kit/draw/span_clip.h"

namespace kit {
namespace {

// Far enough outside the screen for any real shape, near enough that the
// edge arithmetic stays inside 64 bits.
constexpr int kCoordinateLimit = 1 << 20;

// Taken once per drawing and copied into the row bodies, so rows carried out after the call has
// returned still use the colour and opacity that held when the drawing was worked out.
struct Pen {
    uint32_t colour;  // brightness applied
    uint32_t opacity;
};

Pen CurrentPen(unsigned int colour) {
    // The mask drops whatever the caller has in the top byte; transparency comes from the draw
    // state alone, as the pen's opacity.
    return Pen{ApplyBrightness(colour & 0xFFFFFF), static_cast<uint32_t>(BlendOpacity(CurrentDrawState()))};
}

// Paints columns [x0, x1) of row y and does the clipping for the shapes here, so callers may pass
// ranges that lie partly or wholly off the screen. Columns -5 to 3 become 0 to 3, three pixels; an
// empty or reversed range paints nothing.
void FillRow(uint32_t* screen, int y, int64_t x0, int64_t x1, const Pen& pen) {
    if (y < 0 || y >= kScreenHeight) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, kScreenWidth);
    if (x0 >= x1) return;
    uint32_t* d = screen + static_cast<size_t>(y) * kScreenWidth;
    FillSpan(d + x0, static_cast<int>(x1 - x0), pen.colour, pen.opacity);
}

void Plot(uint32_t* screen, int64_t x, int64_t y, const Pen& pen) {
    if (y >= 0 && y < kScreenHeight) FillRow(screen, static_cast<int>(y), x, x + 1, pen);
}

// A line from a up to but not including b.
void LineWithoutEnd(uint32_t* screen, int64_t ax, int64_t ay, int64_t bx, int64_t by, const Pen& pen) {
    // Bresenham's algorithm: dy is kept negative, so err weighs the two directions against each
    // other in whole numbers. From (0, 0) to (3, 1), err starts at 2 and the line plots (0, 0),
    // (1, 0) and (2, 1), then stops on reaching (3, 1). When a equals b nothing is plotted.
    int64_t dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int64_t err = dx + dy;
    while (ax != bx || ay != by) {
        Plot(screen, ax, ay, pen);
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

struct Point {
    int64_t x, y;
};

void FillTriangle(uint32_t* screen, Point a, Point b, Point c, const Pen& pen) {
    // Twice the signed area. Zero means the corners lie on one line and no pixel is filled. The
    // edge tests below take the inside as the positive side of each edge, so a triangle given the
    // other way round has two corners swapped.
    int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return;
    if (area < 0) std::swap(b, c);
    const Point v[3] = {a, b, c};
    int64_t top = std::max<int64_t>(std::min({a.y, b.y, c.y}), 0);
    // The box is only a loose bound, hence the spare row and column; the edge tests decide the
    // exact pixels.
    int64_t bottom = std::min<int64_t>(std::max({a.y, b.y, c.y}) + 1, kScreenHeight);
    int64_t left = std::max<int64_t>(std::min({a.x, b.x, c.x}), 0);
    int64_t right = std::min<int64_t>(std::max({a.x, b.x, c.x}) + 1, kScreenWidth);
    for (int64_t py = top; py < bottom; ++py) {
        int64_t from = left, to = right;
        // In doubled coordinates the pixel centre (px + 0.5, py + 0.5) is integral.
        for (int i = 0; i < 3 && from < to; ++i) {
            const Point& p = v[i];
            const Point& q = v[(i + 1) % 3];
            int64_t ex = 2 * (q.x - p.x), ey = 2 * (q.y - p.y);
            // The edge function at column 0, whatever left is; it changes by -2 * ey per column.
            // For (0, 0), (4, 0), (0, 4) in row 1, the slanted edge gives 32, 16, 0 at columns 0,
            // 1, 2. It is neither top nor left, so it needs at least 1 and the row keeps columns 0
            // and 1.
            int64_t start = ex * (2 * py + 1 - 2 * p.y) - ey * (1 - 2 * p.x);
            // With the corners in this order, a left edge runs up the screen and a top edge runs
            // to the right. The neighbour across a shared edge runs along it the opposite way, so
            // just one of the two accepts a value of exactly 0.
            bool topOrLeft = ey < 0 || (ey == 0 && ex > 0);
            ClipLinear(start, -2 * ey, topOrLeft ? 0 : 1, INT64_MAX / 4, &from, &to);
        }
        FillRow(screen, static_cast<int>(py), from, to, pen);
    }
}

// How much of the pixel with centre (cx, cy) a rounded rectangle covers, 0..1,
// from its signed distance to the outline (a pixel-wide ramp across the edge).
// An outline is the ring one pixel inside the edge.
double RoundRectCoverage(double cx, double cy, double left, double top, double right, double bottom, double radius,
                         bool fill) {
    // dx and dy tell how far the point lies beyond the rectangle shrunk by the radius; both are
    // negative inside it. The hypot term rounds the corners, and the min term keeps the distance
    // falling further inside.
    const double dx = std::max(left + radius - cx, cx - (right - radius));
    const double dy = std::max(top + radius - cy, cy - (bottom - radius));
    const double distance =
        std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0) - radius;
    auto cover = [](double d) { return std::clamp(0.5 - d, 0.0, 1.0); };
    // Taking away the same shape shrunk by one pixel leaves the ring. On a straight left side the
    // first pixel centre has distance -0.5, giving 1 - 0 = 1; the next has -1.5, giving 1 - 1 = 0.
    return fill ? cover(distance) : cover(distance) - cover(distance + 1);
}

}  // namespace
}  // namespace kit

namespace {

int DrawRectNow(int x1, int y1, int x2, int y2, unsigned int colour, int fill) {
    kit::Pen pen = kit::CurrentPen(colour);
    if (pen.opacity == 0) return 0;
    // The corners may come in any order. The larger coordinates are exclusive, so equal ones
    // enclose no pixels and nothing is drawn.
    int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (left == right || top == bottom) return 0;
    int64_t rowFrom = std::max<int64_t>(top, 0), rowTo = std::min<int64_t>(bottom, kit::kScreenHeight);
    int64_t columns = std::min<int64_t>(right, kit::kScreenWidth) - std::max<int64_t>(left, 0);
    // Only an opaque fill across the full width may claim this: the queue skips earlier drawings
    // in bands such an item covers, and they would still show through a translucent fill or inside
    // an outline.
    const bool coversRows = fill && pen.opacity == 255 && left <= 0 && right >= kit::kScreenWidth;
    const bool overwritesAll = coversRows && rowFrom == 0 && rowTo == kit::kScreenHeight;
    uint32_t* screen = kit::QueuedScreenPixels(overwritesAll);
    auto rows = [=](int from, int to) {
        for (int64_t y = from; y < to; ++y) {
            // Compared with the unclipped top and bottom, so an outline whose top edge is above
            // the screen gets no false edge along row 0.
            if (fill || y == top || y == bottom - 1) {
                kit::FillRow(screen, static_cast<int>(y), left, right, pen);
            } else {
                kit::FillRow(screen, static_cast<int>(y), left, left + 1, pen);
                // An outline one column wide has the same left and right side; painting it twice
                // would blend a translucent pen twice.
                if (right - 1 > left) kit::FillRow(screen, static_cast<int>(y), right - 1, right, pen);
            }
        }
    };
    kit::QueueRows(static_cast<int>(rowFrom), static_cast<int>(rowTo), fill ? columns * (rowTo - rowFrom) : 0, rows,
                   coversRows);
    return 0;
}

int DrawRoundRectNow(int x1, int y1, int x2, int y2, int radius, unsigned int colour, int fill) {
    kit::Pen pen = kit::CurrentPen(colour);
    if (pen.opacity == 0) return 0;
    auto clampCoordinate = [](int v) { return std::clamp<int64_t>(v, -kit::kCoordinateLimit, kit::kCoordinateLimit); };
    const int64_t left = clampCoordinate(std::min(x1, x2)), right = clampCoordinate(std::max(x1, x2));
    const int64_t top = clampCoordinate(std::min(y1, y2)), bottom = clampCoordinate(std::max(y1, y2));
    if (left == right || top == bottom) return 0;
    // At most half the shorter side, so opposite corners cannot overlap: a 10 by 7 rectangle with
    // radius 20 gets 3. A negative radius becomes 0.
    const int64_t r = std::clamp<int64_t>(radius, 0, std::min(right - left, bottom - top) / 2);
    const int64_t rowFrom = std::max<int64_t>(top, 0), rowTo = std::min<int64_t>(bottom, kit::kScreenHeight);
    const int64_t colFrom = std::max<int64_t>(left, 0), colTo = std::min<int64_t>(right, kit::kScreenWidth);
    if (rowFrom >= rowTo || colFrom >= colTo) return 0;
    uint32_t* screen = kit::QueuedScreenPixels(false);
    auto rows = [=](int from, int to) {
        for (int64_t y = from; y < to; ++y) {
            // With radius 0 there are no corner rows, so the first and last row are excluded by
            // name; otherwise an outline would get only its two side pixels there.
            const bool straight = y >= top + r && y < bottom - r && !(r == 0 && (y == top || y == bottom - 1));
            if (straight) {  // only the sides: whole pixels
                if (fill) {
                    kit::FillRow(screen, static_cast<int>(y), left, right, pen);
                } else {
                    kit::FillRow(screen, static_cast<int>(y), left, left + 1, pen);
                    if (right - 1 > left) kit::FillRow(screen, static_cast<int>(y), right - 1, right, pen);
                }
                continue;
            }
            uint32_t* row = screen + static_cast<size_t>(y) * kit::kScreenWidth;
            auto opacityAt = [&](int64_t x) {
                const double cover = kit::RoundRectCoverage(
                    static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5, static_cast<double>(left),
                    static_cast<double>(top), static_cast<double>(right), static_cast<double>(bottom),
                    static_cast<double>(r), fill != 0);
                return static_cast<uint32_t>(std::lround(cover * pen.opacity));
            };
            auto plotEach = [&](int64_t from, int64_t to) {
                for (int64_t x = from; x < to; ++x)
                    if (const uint32_t opacity = opacityAt(x)) kit::FillSpan(row + x, 1, pen.colour, opacity);
            };
            // Between the two corners the edge is straight, so the whole stretch
            // has the coverage of its first pixel: worked out once, not per pixel.
            const int64_t midFrom = std::clamp(left + r, colFrom, colTo);
            // Bounded below by midFrom, so the three stretches meet without overlapping and no
            // pixel is blended twice.
            const int64_t midTo = std::clamp(right - r, midFrom, colTo);
            plotEach(colFrom, midFrom);
            if (midFrom < midTo)
                if (const uint32_t opacity = opacityAt(midFrom))
                    kit::FillSpan(row + midFrom, static_cast<int>(midTo - midFrom), pen.colour, opacity);
            plotEach(midTo, colTo);
        }
    };
    kit::QueueRows(static_cast<int>(rowFrom), static_cast<int>(rowTo),
                   fill ? (colTo - colFrom) * (rowTo - rowFrom) : 0, rows);
    return 0;
}

int DrawTriangleNow(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int colour, int fill) {
    kit::Pen pen = kit::CurrentPen(colour);
    if (pen.opacity == 0) return 0;
    // Also bounds the outline's work, since LineWithoutEnd steps through the off-screen part of an
    // edge too.
    auto clampCoordinate = [](int v) { return std::clamp<int64_t>(v, -kit::kCoordinateLimit, kit::kCoordinateLimit); };
    kit::Point a{clampCoordinate(x1), clampCoordinate(y1)}, b{clampCoordinate(x2), clampCoordinate(y2)},
        c{clampCoordinate(x3), clampCoordinate(y3)};
    // Triangles are painted at once rather than queued, so drawings queued earlier must already be
    // in these pixels.
    uint32_t* screen = kit::BackScreenPixels();
    if (fill) {
        kit::FillTriangle(screen, a, b, c, pen);
    } else {
        // Each edge leaves its end to the next one, which starts there, so the corners of an
        // ordinary triangle are not blended twice.
        kit::LineWithoutEnd(screen, a.x, a.y, b.x, b.y, pen);
        kit::LineWithoutEnd(screen, b.x, b.y, c.x, c.y, pen);
        kit::LineWithoutEnd(screen, c.x, c.y, a.x, a.y, pen);
        // Three equal corners make three empty lines, so the single point is plotted here.
        if (a.x == b.x && a.y == b.y && b.x == c.x && b.y == c.y) kit::Plot(screen, a.x, a.y, pen);
    }
    return 0;
}

}  // namespace

int DrawRect(int x1, int y1, int x2, int y2, unsigned int colour, int fill) {
    kit::CallKey key(kit::DrawCall::DrawRect);
    // Every argument goes into the key: bands are compared by their calls' hashes, so an argument
    // left out could change the picture while its bands still count as unchanged.
    key.Add(int64_t{x1}).Add(int64_t{y1}).Add(int64_t{x2}).Add(int64_t{y2}).Add(int64_t{colour}).Add(int64_t{fill});
    return kit::RecordDrawing(key, [=] { return DrawRectNow(x1, y1, x2, y2, colour, fill); });
}

int DrawRoundRect(int x1, int y1, int x2, int y2, int radius, unsigned int colour, int fill) {
    kit::CallKey key(kit::DrawCall::DrawRoundRect);
    key.Add(int64_t{x1}).Add(int64_t{y1}).Add(int64_t{x2}).Add(int64_t{y2}).Add(int64_t{radius});
    key.Add(int64_t{colour}).Add(int64_t{fill});
    return kit::RecordDrawing(key, [=] { return DrawRoundRectNow(x1, y1, x2, y2, radius, colour, fill); });
}

int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int colour, int fill) {
    kit::CallKey key(kit::DrawCall::DrawTriangle);
    key.Add(int64_t{x1}).Add(int64_t{y1}).Add(int64_t{x2}).Add(int64_t{y2}).Add(int64_t{x3}).Add(int64_t{y3});
    key.Add(int64_t{colour}).Add(int64_t{fill});
    return kit::RecordDrawing(key, [=] { return DrawTriangleNow(x1, y1, x2, y2, x3, y3, colour, fill); });
}
