// Drawing helpers every screen shares.
#pragma once

// The left edge that centres a text of this width on the 1920-pixel screen;
// the half width rounds toward zero.
constexpr int CentredX(int width) { return 960 - width / 2; }

// Brightness 0..255 after count of total fade-in updates, computed in single
// precision and truncated, so the steps land where the screens expect them.
constexpr int FadeBrightness(int count, int total) {
    return static_cast<int>(static_cast<float>(count) / static_cast<float>(total) * 255.0f);
}

// Calm panels behind texts that the picture under them would swallow. The
// tones are cream, mid blue and deep navy; kTextPanelMid asks for the mid
// blue, which gives black and white alike 3:1, for an entry drawn in either.
constexpr unsigned int kTextPanelMid = 0x1000000;
constexpr int kTextPanelPadX = 14;  // room around the text's box
constexpr int kTextPanelPadY = 8;

// Whichever tone sets a text of this colour apart best. A black shadow drawn
// with the text is part of its drawing: the tone is chosen for the text alone.
unsigned int TextPanelTone(unsigned int textColour);

// A panel from (left, top) up to (right, bottom): rounded, smooth edged, a
// soft rim a shade lighter (darker on cream) and a faint shadow below it.
void DrawPanel(int left, int top, int right, int bottom, unsigned int tone);

// The panel for a text whose box starts at (x, y), width by height, with the
// padding around it. A panel that would come within a pad of the screen's
// side runs off it instead, as a tab.
void DrawTextPanel(int x, int y, int width, int height, unsigned int textColour);

// Draws a Shift-JIS text centred at height y.
void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour);
