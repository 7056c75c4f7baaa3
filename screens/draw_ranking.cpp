#include "screens/draw_ranking.h"

#include <algorithm>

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
    DrawTextPanel(470, 75, MeasureFontTextF(textFont, "%s", Translated("funwari-round", "ランキング")), 60, 0xFFD800);
    DrawFontText(470, 75, Translated("funwari-round", "ランキング"), 0xFFD800, textFont, 0);
    // The table is one card, as wide as its widest row (the score column,
    // centred on 950, is at most "%6dpt" wide), in the tone most rows want;
    // a row in another colour gets a band of its own tone inside the card.
    int tableEnd = 0;
    for (const RankingEntry& entry : RankingTable)
        tableEnd = std::max(tableEnd, 950 + MeasureFontTextF(textFont, "%6dpt", entry.score));
    unsigned int colours[kRankingSize];
    unsigned int colour = 0xFFFFFF;
    for (int i = 0; i < kRankingSize; ++i) colours[i] = colour = RowColour(RankingTable[i].place, colour);
    const unsigned int cardTone = TextPanelTone(0x000000);
    const int cardLeft = 270 - kTextPanelPadX, cardRight = tableEnd + kTextPanelPadX;
    DrawPanel(cardLeft, 220 - kTextPanelPadY, cardRight, 220 + 70 * (kRankingSize - 1) + 60 + kTextPanelPadY, cardTone);
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingEntry& entry = RankingTable[i];
        const int y = 220 + 70 * i;
        if (TextPanelTone(colours[i]) != cardTone)
            DrawRoundRect(cardLeft + 6, y - 4, cardRight - 6, y + 64, 10, TextPanelTone(colours[i]), 1);
        DrawFontTextF(270, y, colours[i], textFont, Translated("funwari-round", "%d位"), entry.place);
        DrawFontTextF(400, y, colours[i], textFont, "%.10s", entry.name);
        // Centred on the plain number, so the padding of "%6d" shifts it right.
        const int width = MeasureFontTextF(textFont, "%d", entry.score);
        DrawFontTextF(950 - width / 2, y, colours[i], textFont, "%6dpt", entry.score);
    }
    DrawTextPanel(425, 650, MeasureFontTextF(textFont, "%s", Translated("funwari-round", "A でタイトル")), 60, 0xFF0000);
    DrawFontText(425, 650, Translated("funwari-round", "A でタイトル"), 0xFF0000, textFont, 0);
}
