/*
 * Picks a panel tone by its contrast with the text, draws the panel, and centres single texts.
 * DrawTextPanel adds the padding and passes the tone from TextPanelTone to DrawPanel, which ends
 * with blend mode 0, so a caller sets its own blending afterwards.
 */
#include "screens/screen_draw.h"

#include <algorithm>
#include <cmath>

#include "kit/kit.h"

namespace {

double Linear(unsigned int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance, 0 for black and 1 for white.
double Luminance(unsigned int colour) {
    return 0.2126 * Linear((colour >> 16) & 0xFF) + 0.7152 * Linear((colour >> 8) & 0xFF) +
           0.0722 * Linear(colour & 0xFF);
}

}  // namespace

// Runs from 1 for equal luminances to 1.05 / 0.05 = 21 for black and white, in either order.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

namespace {

constexpr unsigned int kCream = 0xFFF8EC, kMid = 0x3E62A6 /* luminance 0.125 */, kNavy = 0x141B38;
constexpr int kPanelRadius = 16, kRim = 2;

}  // namespace

unsigned int TextPanelTone(unsigned int textColour) {
    if (textColour == kTextPanelMid) return kMid;
    unsigned int tone = kMid;
    double best = 0;
    // White text gives about 1.1 on cream, 6 on mid and 17 on navy, so navy wins.
    for (unsigned int candidate : {kCream, kMid, kNavy}) {
        const double c = Contrast(Luminance(textColour), Luminance(candidate));
        if (c > best) best = c, tone = candidate;
    }
    return tone;
}

void DrawPanel(int left, int top, int right, int bottom, unsigned int tone) {
    const unsigned int rim = tone == kCream ? 0xE6CC9Eu : tone == kMid ? 0x7D9BD8u : 0x4A5B9Cu;
    SetBlendMode(1, 60);
    DrawRoundRect(left, top + 4, right, bottom + 4, kPanelRadius, 0x000000, 1);
    SetBlendMode(0, 0);
    DrawRoundRect(left, top, right, bottom, kPanelRadius, rim, 1);
    // The inner radius shrinks with the inset, 16 - 2 = 14, which keeps the rim even round the
    // corners.
    DrawRoundRect(left + kRim, top + kRim, right - kRim, bottom - kRim, kPanelRadius - kRim, tone, 1);
}

void DrawTextPanel(int x, int y, int width, int height, unsigned int textColour) {
    int left = x - kTextPanelPadX, right = x + width + kTextPanelPadX;
    // With x = 20, left is 6 and becomes -32, so the rounded corners fall off screen.
    if (left < kTextPanelPadX) left = -kPanelRadius * 2;
    if (right > 1920 - kTextPanelPadX) right = 1920 + kPanelRadius * 2;
    DrawPanel(left, y - kTextPanelPadY, right, y + height + kTextPanelPadY, TextPanelTone(textColour));
}

void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour) {
    DrawFontText(CentredX(MeasureFontTextF(font, "%s", text)), y, text, colour, font, edgeColour);
}
