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

// Draws a Shift-JIS text centred at height y.
void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour);
