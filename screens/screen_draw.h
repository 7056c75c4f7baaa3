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

// A calm plain panel behind a text whose box starts at (x, y), width by height,
// with room around it, in whichever of cream, mid blue and deep navy sets the
// text apart best (and its black shadow too, when it has one), so it reads
// whatever the picture under it does. kTextPanelMid asks for the mid blue,
// which gives black and white alike 3:1, for an entry drawn in either.
constexpr unsigned int kTextPanelMid = 0x1000000;
void DrawTextPanel(int x, int y, int width, int height, unsigned int textColour, bool blackShadow = false);

// Draws a Shift-JIS text centred at height y.
void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour);
