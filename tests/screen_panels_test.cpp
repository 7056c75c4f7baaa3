// The panels behind the screens' texts: each one holds exactly the texts it
// is for, as they are drawn, with even margins, and stays on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/font_text.h"
#include "game_data_dir.h"
#include "kit/kit.h"
#include "scratch_ranking.h"
#include "screens/draw_ranking.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"
#include "screens/title.h"
#include "tests/support/screen_compare.h"

namespace {

// A text's box as the font draws it: its width, and the font's line height.
ScreenBox Text(int font, int x, int y, const std::string& text) {
    // A font that did not load fails the test and yields an empty box, so the line height is never
    // read through a null pointer.
    const assets::Font* face = kit::FontOfHandle(font);
    EXPECT_NE(face, nullptr) << "the screen's font did not load";
    if (!face) return ScreenBox{};
    // The text goes through "%s" so that a percent sign in it is measured, not taken as a format.
    return ScreenBox{x, y, x + MeasureFontTextF(font, "%s", text.c_str()), y + face->lineBox().lineHeight};
}
ScreenBox Centred(int font, int y, const std::string& text) {
    // 960 is the middle of the 1920-pixel screen; the half width is rounded down, so a text 301
    // wide starts at 810.
    return Text(font, 960 - MeasureFontTextF(font, "%s", text.c_str()) / 2, y, text);
}
ScreenBox Union(std::vector<ScreenBox> boxes) {
    // Starting from the first box keeps the origin out of the result, but the list must not be
    // empty.
    ScreenBox all = boxes.front();
    for (const ScreenBox& b : boxes) {
        all.left = std::min(all.left, b.left);
        all.top = std::min(all.top, b.top);
        all.right = std::max(all.right, b.right);
        all.bottom = std::max(all.bottom, b.bottom);
    }
    return all;
}
std::string Show(const ScreenBox& b) {
    return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
           std::to_string(b.bottom) + ")";
}

// One panel to expect: what names it in failure messages, content is the box of the texts it has
// to surround.
struct Expected {
    const char* what;
    ScreenBox content;
};

// The panels one Draw makes, in order, against what each is for.
void ExpectPanels(AbstractScene& scene, const std::vector<Expected>& expected) {
    // Recording is on for just this one Draw, and the list is copied before it is switched off
    // again.
    RecordDrawnPanels(true);
    scene.Draw();
    const std::vector<ScreenBox> panels = DrawnPanels();
    RecordDrawnPanels(false);
    // A different count ends the check here, since panels and expected are then paired by index.
    ASSERT_EQ(panels.size(), expected.size());
    for (size_t i = 0; i < panels.size(); ++i) {
        const ScreenBox& p = panels[i];
        const ScreenBox& c = expected[i].content;
        const std::string what = std::string(expected[i].what) + ": panel " + Show(p) + " around " + Show(c);
        // Each margin is compared with the one opposite: content from 100 to 200 in a panel from
        // 80 to 220 has 20 on both sides. The horizontal and vertical margins may differ from each
        // other.
        const int left = c.left - p.left, right = p.right - c.right, top = c.top - p.top, bottom = p.bottom - c.bottom;
        EXPECT_GT(left, 0) << what;
        EXPECT_GT(top, 0) << what;
        EXPECT_EQ(left, right) << what;
        EXPECT_EQ(top, bottom) << what;
        EXPECT_GE(p.left, 0) << what;
        EXPECT_GE(p.top, 0) << what;
        EXPECT_LE(p.right, 1920) << what;
        EXPECT_LE(p.bottom, 1080) << what;
    }
}

// The literals here are UTF-8, while the screens' texts are measured and drawn in Shift-JIS.
std::string Sjis(const char* utf8) { return ShiftJis(utf8); }

TEST(ScreenPanels, TitleMenu) {
    InGameData data;
    Title title;
    std::vector<ScreenBox> entries;
    // The entries stand at 480, 620, 760 and 900 and share a single panel, so their union is what
    // counts.
    for (int i = 0; i < 4; ++i) entries.push_back(Centred(title.menuFont, 480 + 140 * i, title.menuTexts[i]));
    ExpectPanels(title, {{"menu", Union(entries)}});
}

TEST(ScreenPanels, HelpPages) {
    InGameData data;
    Help help;
    const int f = help.textFont;
    // A button name with its black shadow 2 pixels right and down.
    auto named = [f](int x, int y, const char* name) {
        return Union({Text(f, x, y, Sjis(name)), Text(f, x + 2, y + 2, Sjis(name))});
    };
    // A bomb line's button name, placed by its measuring text.
    auto inLine = [f, named](int y, const char* measure, const char* before, const char* name) {
        // The line starts where the measuring text would be centred, and the name follows after
        // the width of the text before it. An empty before puts the name at the very start of the
        // line.
        const int x = 960 - MeasureFontTextF(f, "%s", Sjis(measure).c_str()) / 2 +
                      MeasureFontTextF(f, "%s", Sjis(before).c_str());
        return named(x, y, name);
    };
    const Expected footer[] = {{"Bでタイトルへ", Text(f, 12, 1000, Sjis("Bでタイトルへ"))},
                               {"Aでゲームかいし", Text(f, 1300, 1000, Sjis("Aでゲームかいし"))}};
    // On the page a new Help starts with, the two footer texts are the only ones with panels.
    ExpectPanels(help, {footer[0], footer[1]});
    // The page is set directly, without button presses. The footer panels come first in the
    // expected list because the comparison follows drawing order.
    help.page = 2;
    ExpectPanels(help, {footer[0],
                        footer[1],
                        {"Aボタン", named(550, 180, "Aボタン")},
                        {"Yボタン", named(550, 270, "Yボタン")},
                        {"STARTボタン", named(320, 360, "STARTボタン")},
                        {"Xボタン", inLine(665, "Xボタンで　 ばくだんを　せんたく！", "", "Xボタン")},
                        {"Aボタン in its line", inLine(755, "せんたくちゅう　Aボタンで 　ブロックを　けせる！",
                                                      "　　　　　　　　", "Aボタン")},
                        {"Bボタン", inLine(845, "Bボタンで　 せんたくを　キャンセル", "", "Bボタン")}});
}

TEST(ScreenPanels, RankingTable) {
    InGameData data;
    ScratchRanking ranking;
    // Written before the scene is constructed, so the table is in place whenever the scene reads
    // it. The names and scores differ in width, down to a negative score, so the rows do not all
    // end alike.
    ranking.Write("1 123456 Bomber\n2 5 Pitapita\n3 4 Usapyon\n4 3 Mochi\n5 -2 Kumachan\n");
    DrawRanking scene;
    const int f = scene.textFont;
    std::vector<ScreenBox> rows;
    const struct {
        // number is the bare score used for placing the text; score is what is drawn, padded with
        // spaces to six characters before the "pt", as in "    -2pt".
        const char *place, *name, *number, *score;
    } table[] = {{"1位", "Bomber", "123456", "123456pt"}, {"2位", "Pitapita", "5", "     5pt"},
                 {"3位", "Usapyon", "4", "     4pt"},    {"4位", "Mochi", "3", "     3pt"},
                 {"5位", "Kumachan", "-2", "    -2pt"}};
    for (int i = 0; i < 5; ++i) {
        const int y = 220 + 70 * i;
        rows.push_back(Text(f, 270, y, Sjis(table[i].place)));
        rows.push_back(Text(f, 400, y, table[i].name));
        // The drawn text begins where the bare number would if centred on 950. The padding and
        // "pt" then run on to the right, so the row as a whole is not centred there.
        rows.push_back(Text(f, 950 - MeasureFontTextF(f, "%s", table[i].number) / 2, y, table[i].score));
    }
    ExpectPanels(scene, {{"ランキング", Text(f, 470, 75, Sjis("ランキング"))},
                         {"the table", Union(rows)},
                         {"A でタイトル", Text(f, 425, 650, Sjis("A でタイトル"))}});
}

TEST(ScreenPanels, NameEntry) {
    InGameData data;
    // Declared before the scene and so destroyed after it: the scratch folder lasts as long as the
    // scene does.
    ScratchRanking ranking;
    InputRankingScene scene(10);
    // Cursor cells are 75 by 77 and 85 apart: the first spans 308 to 383 across, the thirteenth
    // 1328 to 1403, and the fifth row 693 to 770 down. OK begins at the twelfth column, 308 + 85 *
    // 11 = 1243, and reaches lower, to 780.
    const int f = scene.textFont;
    // The heading, the name field, every cell the cursor can rest on (OK's
    // the widest), OK and the footer.
    ExpectPanels(scene, {{"name entry", Union({Centred(f, 100, Sjis("なまえにゅうりょく")),
                                               {615, 240, 1365, 350},
                                               {308, 353, 383 + 85 * 12, 430 + 85 * 4},
                                               {1243, 693, 1393, 780},
                                               Centred(f, 840, Sjis("STARTボタン or OKでかくてい"))})}});
}

// The credits' card is part of their picture: every section title and
// credit line stands on it, none on the night sky above.
TEST(ScreenPanels, TheCreditsCardHoldsEveryCreditText) {
    InGameData data;
    const int font = LoadFontFile("Resource/Fonts/funwari-round.dft", 0);
    kit::RgbaPicture picture;
    std::string why;
    // Without the picture there are no pixels to look at, so the test stops here and shows the
    // reader's reason.
    ASSERT_TRUE(testscreen::ReadPngFile(PITAPITA_SOURCE_DIR "/data/Resource/Images/Scene/end.png", &picture, &why))
        << why;
    const struct {
        int y;
        const char* text;
    } lines[] = {{300, "BGM"}, {370, "ぴたぴたボックス　せいさくチーム"}, {525, "SE"}, {690, "がぞう"},
                 {820, "（プログラムで　かいた　オリジナルの　え）"}};
    for (const auto& line : lines) {
        // The box is in screen coordinates and indexes the picture directly, which relies on the
        // picture having the screen's size.
        const ScreenBox box = Centred(font, line.y, Sjis(line.text));
        // The card is light; the sky behind the heading is deep night.
        for (int y = box.top; y < box.bottom; y += 4)
            for (int x : {box.left, (box.left + box.right) / 2, box.right - 1}) {
                // Four bytes per pixel, row by row. Every fourth row is sampled at the text's left
                // edge, middle and last column; right is exclusive, hence the - 1.
                const uint8_t* px = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
                // Red, green and blue must average above 200; alpha is not looked at.
                ASSERT_GT(px[0] + px[1] + px[2], 3 * 200) << line.text << " at " << x << "," << y << " " << Show(box);
            }
    }
    ReleaseFont(font);
}

}  // namespace
