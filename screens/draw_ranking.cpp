/*
 * Shows the five-row ranking over a background picture until the A button is pressed, then hands
 * over to a new Title. The constructor refills the shared RankingTable from the ranking file, and
 * drawing only reads that table, so rows appear in table order with the places stored there. Each
 * frame first formats and measures all rows, then paints the card and bands, and the text last so
 * that it stays on top.
 */
#include "screens/draw_ranking.h"

#include <cstdio>

#include "app/pad_state.h"
#include "kit/kit.h"
#include "ranking/ranking_table.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"
#include "screens/title.h"

const SceneFiles<DrawRanking> DrawRanking::kFiles = {
    {SceneFile<DrawRanking>::kPicture, "Resource/Images/Scene/title.png", [](DrawRanking& s) { return &s.image; }},
    {SceneFile<DrawRanking>::kFont, "Resource/Fonts/funwari-round.dft", [](DrawRanking& s) { return &s.textFont; }},
};

DrawRanking::DrawRanking() {
    LoadSceneFiles(*this, kFiles);
    // Also writes the default ranking to disk when the file is missing, so opening this screen can
    // create it.
    LoadRanking();
}

DrawRanking::~DrawRanking() { ReleaseSceneFiles(*this, kFiles); }

AbstractScene* DrawRanking::Update() {
    if (PadPressed(PadButton::A)) return new Title;
    return this;
}

// A file's place digit can be 0 or 6 to 9, and such a row takes the colour of the row above:
// places 1, 7, 2 give grey, grey, black.
unsigned int DrawRanking::RowColour(int place, unsigned int rowAbove) {
    if (place == 1) return 0xC0C0C0;
    if (place >= 2 && place <= 5) return 0x000000;
    return rowAbove;
}

void DrawRanking::Draw() {
    DrawImage(0, 0, image, 0);
    DrawTextPanel(TextBox(textFont, 470, 75, Translated("funwari-round", "ランキング")), 0xFFD800);
    DrawFontText(470, 75, Translated("funwari-round", "ランキング"), 0xFFD800, textFont, 0);
    // Each row's three texts, as drawn: place, name, and the score centred on
    // its plain number, so the padding of "%6d" shifts it right.
    struct Row {
        char place[32], name[16], score[32];
        int scoreX;
        unsigned int colour;
        ScreenBox box;
    } rows[kRankingSize];
    // White shows only while no row so far has had a place from 1 to 5.
    unsigned int colour = 0xFFFFFF;
    ScreenBox table;
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingEntry& entry = RankingTable[i];
        Row& row = rows[i];
        row.colour = colour = RowColour(entry.place, colour);
        std::snprintf(row.place, sizeof row.place, Translated("funwari-round", "%d位"), entry.place);
        std::snprintf(row.name, sizeof row.name, "%.10s", entry.name);
        std::snprintf(row.score, sizeof row.score, "%6dpt", entry.score);
        // If the bare number measures 80 pixels, the text starts at 950 - 40 = 910.
        row.scoreX = 950 - MeasureFontTextF(textFont, "%d", entry.score) / 2;
        const int y = 220 + 70 * i;
        row.box = Enclosing({TextBox(textFont, 270, y, row.place), TextBox(textFont, 400, y, row.name),
                             TextBox(textFont, row.scoreX, y, row.score)});
        Enclose(&table, row.box);
    }
    // The table is one card in the tone most rows want; a row in another
    // colour gets a band of its own tone inside the card.
    const unsigned int cardTone = TextPanelTone(0x000000);
    const ScreenBox card = PanelAround(table);
    if (!table.Empty()) DrawPanel(card, cardTone);
    for (int i = 0; i < kRankingSize; ++i) {
        const Row& row = rows[i];
        // Must match the y used for measuring above, 220 to 500 in steps of 70, or text and band
        // drift apart.
        const int y = 220 + 70 * i;
        if (!row.box.Empty() && TextPanelTone(row.colour) != cardTone)
            DrawRoundRect(card.left + 6, row.box.top - 4, card.right - 6, row.box.bottom + 4, 10,
                          TextPanelTone(row.colour), 1);
        DrawFontText(270, y, row.place, row.colour, textFont, 0);
        DrawFontText(400, y, row.name, row.colour, textFont, 0);
        DrawFontText(row.scoreX, y, row.score, row.colour, textFont, 0);
    }
    DrawTextPanel(TextBox(textFont, 425, 650, Translated("funwari-round", "A でタイトル")), 0xFF0000);
    DrawFontText(425, 650, Translated("funwari-round", "A でタイトル"), 0xFF0000, textFont, 0);
}
