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

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

void DrawTextPanel(int x, int y, int width, int height, unsigned int textColour, bool blackShadow) {
    constexpr int kPad = 12;
    constexpr unsigned int kMid = 0x3E62A6;  // luminance 0.125
    unsigned int tone = kMid;
    if (textColour != kTextPanelMid) {
        double best = 0;
        for (unsigned int candidate : {0xFFF8ECu, kMid, 0x141B38u}) {
            const double l = Luminance(candidate);
            double c = Contrast(Luminance(textColour), l);
            if (blackShadow) c = std::min(c, Contrast(0.0, l));
            if (c > best) best = c, tone = candidate;
        }
    }
    DrawRect(x - kPad, y - kPad / 2, x + width + kPad, y + height + kPad / 2, tone, 1);
}

void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour) {
    DrawFontText(CentredX(MeasureFontTextF(font, "%s", text)), y, text, colour, font, edgeColour);
}
