#include "screens/screen_draw.h"

#include "kit/kit.h"

void DrawCentredText(int y, const char* text, unsigned int colour, int font, unsigned int edgeColour) {
    DrawFontText(CentredX(MeasureFontTextF(font, "%s", text)), y, text, colour, font, edgeColour);
}
