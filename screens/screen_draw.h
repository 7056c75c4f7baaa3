// Drawing helpers every screen shares.
#pragma once

#include <initializer_list>
#include <vector>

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

// A rectangle of the screen, the right and bottom edges left out. An empty
// box (nothing to draw) has right <= left.
struct ScreenBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// The box of a text drawn with its top-left at (x, y): its measured width by
// the font's line height; empty when the font is missing.
ScreenBox TextBox(int font, int x, int y, const char* text);
ScreenBox CentredTextBox(int font, int y, const char* text);
// The smallest box holding all of these (empty ones add nothing).
ScreenBox Enclosing(std::initializer_list<ScreenBox> boxes);
void Enclose(ScreenBox* box, const ScreenBox& more);

// The panel around a content box: the padding on every side, except that
// where the screen's edge leaves less room, both sides of that axis take what
// room there is, so the margins stay even and the panel on the screen.
ScreenBox PanelAround(const ScreenBox& content);

// A panel: rounded, smooth edged, a soft rim a shade lighter (darker on
// cream) and a faint shadow below it.
void DrawPanel(const ScreenBox& panel, unsigned int tone);

// The panel around content in the tone for texts of this colour; nothing
// when the content is empty.
void DrawTextPanel(const ScreenBox& content, unsigned int textColour);

// While recording (tests only), every panel drawn since recording began, in
// drawing order: the tests compare them with the boxes of the screen's texts.
void RecordDrawnPanels(bool recording);
const std::vector<ScreenBox>& DrawnPanels();

// Draws a Shift-JIS text centred at height y.
void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour);
