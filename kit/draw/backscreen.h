// The 1920x1080 back screen every drawing operation paints into, and the
// kit-wide draw state (blend mode, brightness) they all honour. Pixels are
// 0x00RRGGBB, rows of kScreenWidth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/kit.h"

namespace kit {

// The pixels, for reading or writing, once the queued drawings are carried
// out. A whole-screen ClearScreen is only noted, and carried out here, on
// first access after it.
uint32_t* BackScreenPixels();
// The same, for a drawing call about to paint rows [rowFrom, rowTo) directly
// and no others: what is queued there is carried out first, and the frame
// may still be drawn and shown in part.
uint32_t* PixelsForRows(int rowFrom, int rowTo);
// The same pixels for reading only (showing or saving the screen): unlike
// BackScreenPixels, it lets the next frame be found unchanged.
const uint32_t* BackScreenForReading();
// Carries the picture over to pixels (kScreenWidth x kScreenHeight, rows of
// kScreenWidth) and draws there from now on, or back into the back screen's
// own memory for null. The window's surface, where it is the back screen's
// size, so showing a frame needs no copy.
void MoveBackScreen(uint32_t* pixels);
// Ends a frame's drawing: carries out what is queued in the rows whose
// drawing differs from the last frame's (changed_rows.h), or in all rows
// unless partial.
void FinishFrameRows(bool partial);
// For a drawing about to be queued (draw_queue.h): the pixels, not yet
// painted by what is queued. A pending clear is queued ahead of it, or, when
// the drawing will replace every pixel without reading any, dropped along
// with everything queued so far.
uint32_t* QueuedScreenPixels(bool overwritesAll);

struct DrawState {
    int blendMode = 0;     // 0 opaque, 1 alpha
    int blendParam = 255;  // opacity in alpha mode, 0..255
    int brightR = 255, brightG = 255, brightB = 255;
};
const DrawState& CurrentDrawState();
void ResetDrawState();

// The opacity (0..255) that the blend mode gives to everything drawn now.
inline int BlendOpacity(const DrawState& s) { return s.blendMode == 1 ? s.blendParam : 255; }

// Colour (0xRRGGBB, top byte ignored) times the draw brightness, channel by
// channel: c * bright / 255.
uint32_t ApplyBrightness(uint32_t rgb);

// Paints rgb (already brightness-scaled) at (x, y) with each pixel's coverage
// 0..255 from mask, further scaled by the blend opacity; clipped to the screen.
// Pixel by pixel: the plain form PaintCoverageRuns must match exactly.
void PaintCoverage(int x, int y, int width, int height, const uint8_t* mask, int maskStride, uint32_t rgb);

// A stretch of pixels in one row of a coverage mask: solid ones are fully
// covered and filled; the others are mixed pixel by pixel by their coverage.
struct CoverageRun {
    uint16_t row, start, length;
    bool solid;
};

// The runs of a width x height mask (rows of width bytes), rows top to
// bottom, runs left to right: every covered pixel in exactly one, solid runs
// fully covered, the others only partly covered.
std::vector<CoverageRun> FindCoverageRuns(const uint8_t* mask, int width, int height);

// A mask's runs as glyphs keep them for painting: partial and short solid
// runs close together in a row joined into one stretch to mix (its clear
// pixels mix to themselves), so painting starts fewer runs and works four
// pixels at a time; long solid runs stay on their own to be filled.
std::vector<CoverageRun> JoinCoverageRuns(const std::vector<CoverageRun>& runs);

// The same as PaintCoverage of the width x height mask, for the pixels of
// the given runs of it (from FindCoverageRuns, joined or not), so painting
// skips the clear pixels between strokes and fills solid runs without mixing.
void PaintCoverageRuns(int x, int y, int width, int height, const CoverageRun* runs, size_t count,
                       const uint8_t* mask, int maskStride, uint32_t rgb);

}  // namespace kit
