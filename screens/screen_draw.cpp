/*
 * Measures texts and draws the panels that keep them readable. TextBox and Enclose build up a
 * content box, PanelAround widens it within the screen, and TextPanelTone picks the background by
 * contrast before DrawPanel paints. An empty box passes through as nothing to draw, so a missing
 * font needs no special handling by callers.
 */
#include "screens/screen_draw.h"

#include <algorithm>
#include <cmath>

#include "assets/font_text.h"
#include "kit/kit.h"

namespace {

// Undoes the sRGB curve, since luminance may only be summed from linear channel values.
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

// The order of the arguments does not matter. Black against white gives 1.05 / 0.05 = 21, equal
// luminances give 1.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

namespace {

// At luminance 0.125 the mid tone has a contrast of 1.05 / 0.175 = 6 to white and 0.175 / 0.05 =
// 3.5 to black.
constexpr unsigned int kCream = 0xFFF8EC, kMid = 0x3E62A6 /* luminance 0.125 */, kNavy = 0x141B38;
constexpr int kPanelRadius = 16, kRim = 2;

}  // namespace

unsigned int TextPanelTone(unsigned int textColour) {
    // This value lies outside the 24-bit colours. Its low bits read as black, so without this line
    // it would get cream.
    if (textColour == kTextPanelMid) return kMid;
    unsigned int tone = kMid;
    double best = 0;
    for (unsigned int candidate : {kCream, kMid, kNavy}) {
        const double c = Contrast(Luminance(textColour), Luminance(candidate));
        // On a tie the earlier candidate stays.
        if (c > best) best = c, tone = candidate;
    }
    return tone;
}

ScreenBox TextBox(int font, int x, int y, const char* text) {
    const assets::Font* face = kit::FontOfHandle(font);
    const int width = MeasureFontTextF(font, "%s", text);
    if (!face || width <= 0) return ScreenBox{};
    return ScreenBox{x, y, x + width, y + face->lineBox().lineHeight};
}

ScreenBox CentredTextBox(int font, int y, const char* text) {
    return TextBox(font, CentredX(MeasureFontTextF(font, "%s", text)), y, text);
}

void Enclose(ScreenBox* box, const ScreenBox& more) {
    if (more.Empty()) return;
    // An empty box must be replaced, not merged: its zeros would drag the left and top edges to
    // the screen's corner.
    if (box->Empty()) {
        *box = more;
        return;
    }
    box->left = std::min(box->left, more.left);
    box->top = std::min(box->top, more.top);
    box->right = std::max(box->right, more.right);
    box->bottom = std::max(box->bottom, more.bottom);
}

ScreenBox Enclosing(std::initializer_list<ScreenBox> boxes) {
    ScreenBox all;
    for (const ScreenBox& box : boxes) Enclose(&all, box);
    return all;
}

ScreenBox PanelAround(const ScreenBox& content) {
    // The smallest of the three is used on both sides. Content from 12 to 500 has only 12 pixels
    // on its left, so the panel runs from 0 to 512. Content already off the screen gets no margin.
    auto margin = [](int pad, int from, int to, int size) {
        return std::max(0, std::min({pad, from, size - to}));
    };
    const int x = margin(kTextPanelPadX, content.left, content.right, 1920);
    const int y = margin(kTextPanelPadY, content.top, content.bottom, 1080);
    return ScreenBox{content.left - x, content.top - y, content.right + x, content.bottom + y};
}

namespace {
bool recordingPanels = false;
std::vector<ScreenBox> drawnPanels;
}  // namespace

void DrawPanel(const ScreenBox& panel, unsigned int tone) {
    if (recordingPanels) drawnPanels.push_back(panel);
    const unsigned int rim = tone == kCream ? 0xE6CC9Eu : tone == kMid ? 0x7D9BD8u : 0x4A5B9Cu;
    SetBlendMode(1, 60);
    DrawRoundRect(panel.left, panel.top + 4, panel.right, panel.bottom + 4, kPanelRadius, 0x000000, 1);
    // Blending is for the shadow alone and ends before the rim is drawn.
    SetBlendMode(0, 0);
    DrawRoundRect(panel.left, panel.top, panel.right, panel.bottom, kPanelRadius, rim, 1);
    // The inner radius shrinks by the rim's width, which keeps the rim even around the corners.
    DrawRoundRect(panel.left + kRim, panel.top + kRim, panel.right - kRim, panel.bottom - kRim, kPanelRadius - kRim,
                  tone, 1);
}

void DrawTextPanel(const ScreenBox& content, unsigned int textColour) {
    if (content.Empty()) return;
    DrawPanel(PanelAround(content), TextPanelTone(textColour));
}

void RecordDrawnPanels(bool recording) {
    recordingPanels = recording;
    // Stopping clears the list as well, so it has to be read while recording is still on.
    drawnPanels.clear();
}
const std::vector<ScreenBox>& DrawnPanels() { return drawnPanels; }

void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour) {
    DrawFontText(CentredX(MeasureFontTextF(font, "%s", text)), y, text, colour, font, edgeColour);
}
