#include "screens/draw_ranking.h"

#include "app/pad_state.h"
#include "kit/kit.h"
#include "ranking/ranking_table.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"
#include "screens/title.h"

DrawRanking::DrawRanking() {
    image = LoadImageFile("Resource/Images/Scene/title.png", 0);
    textFont = LoadFontFile("Resource/Fonts/funwari-round.dft", 0);
    LoadRanking();
}

DrawRanking::~DrawRanking() {
    ReleaseFont(textFont);
    ReleaseImage(image);
}

AbstractScene* DrawRanking::Update() {
    if (PadPressed(PadButton::A)) return new Title;
    return this;
}

unsigned int DrawRanking::RowColour(int place, unsigned int rowAbove) {
    if (place == 1) return 0xC0C0C0;
    if (place >= 2 && place <= 5) return 0x000000;
    return rowAbove;
}

void DrawRanking::Draw() {
    DrawImage(0, 0, image, 0);
    DrawTextPanel(470, 75, MeasureFontTextF(textFont, "%s", ShiftJis("ランキング")), 60, 0xFFD800);
    DrawFontText(470, 75, ShiftJis("ランキング"), 0xFFD800, textFont, 0);
    unsigned int colour = 0xFFFFFF;
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingEntry& entry = RankingTable[i];
        const int y = 220 + 70 * i;
        colour = RowColour(entry.place, colour);
        // The table's right end: the score column, centred on 950, is at most "%6dpt" wide.
        DrawTextPanel(270, y, 950 + MeasureFontTextF(textFont, "%6dpt", entry.score) - 270, 60, colour);
        DrawFontTextF(270, y, colour, textFont, ShiftJis("%d位"), entry.place);
        DrawFontTextF(400, y, colour, textFont, "%.10s", entry.name);
        // Centred on the plain number, so the padding of "%6d" shifts it right.
        const int width = MeasureFontTextF(textFont, "%d", entry.score);
        DrawFontTextF(950 - width / 2, y, colour, textFont, "%6dpt", entry.score);
    }
    DrawTextPanel(425, 650, MeasureFontTextF(textFont, "%s", ShiftJis("A でタイトル")), 60, 0xFF0000);
    DrawFontText(425, 650, ShiftJis("A でタイトル"), 0xFF0000, textFont, 0);
}
