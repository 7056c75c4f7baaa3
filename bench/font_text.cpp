// Loading each of the game's four font files, and drawing the texts of the
// title screen and of the second help page per frame once their glyphs are
// cached (goals: under 5 ms per load, under 0.5 ms per frame).
#include "assets/font_text.h"

#include <benchmark/benchmark.h>

#include <string>

#include "kit/draw/backscreen.h"
#include "kit/kit.h"
#include "kit/text/text_codec.h"

namespace {

std::string FontPath(const char* name) {
    return std::string(PITAPITA_SOURCE_DIR) + "/data/Resource/Fonts/" + name + ".dft";
}

std::string Sjis(const char* utf8) {
    std::string out;
    kit::EncodeFromUtf8(utf8, kit::kCodePageShiftJis, &out);
    return out;
}

void LoadFont(benchmark::State& state, const char* name) {
    const std::string path = FontPath(name);
    for (auto _ : state) {
        const int handle = LoadFontFile(path.c_str(), 0);
        if (handle == -1) {
            state.SkipWithError("the font file did not load");
            break;
        }
        ReleaseFont(handle);
    }
}
BENCHMARK_CAPTURE(LoadFont, funwari_round, "funwari-round")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFont, funwari_round_s120, "funwari-round_s120")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFont, funwari_round_s240, "funwari-round_s240")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFont, funwari_round_title, "funwari-round_title")->Unit(benchmark::kMillisecond);

int Centred(int font, const std::string& text) { return 960 - MeasureFontTextF(font, "%s", text.c_str()) / 2; }

// The title scene's texts: the logo and the four menu entries, each measured
// and drawn as the scene does, at full brightness.
void DrawTitleTexts(benchmark::State& state) {
    const int logo = LoadFontFile(FontPath("funwari-round_s240").c_str(), 0);
    const int menu = LoadFontFile(FontPath("funwari-round_s120").c_str(), 0);
    const std::string title = Sjis("ぴたぴたボックス");
    const std::string entries[] = {Sjis("ぷれい"), Sjis("へるぷ"), Sjis("らんきんぐ"), Sjis("しゅうりょう")};
    for (auto _ : state) {
        DrawFontText(Centred(logo, title), 100, title.c_str(), 0x66290E, logo, 0xFFFFFF);
        for (int i = 0; i < 4; ++i) {
            SetBlendMode(1, i == 0 ? 255 : 180);
            DrawFontText(Centred(menu, entries[i]), 480 + 140 * i, entries[i].c_str(), i == 0 ? 0xFF000000 : 0xFFFFFF,
                         menu, i == 0 ? 0xFFFF00FF : 0x00FF00);
            SetBlendMode(0, 0);
        }
        benchmark::ClobberMemory();
    }
    ReleaseFont(logo);
    ReleaseFont(menu);
}
BENCHMARK(DrawTitleTexts)->Unit(benchmark::kMicrosecond);

// The second help page: a heading and seventeen lines of body text, the
// bomb lines measured twice each.
void DrawHelpPageTexts(benchmark::State& state) {
    const int heading = LoadFontFile(FontPath("funwari-round_s120").c_str(), 0);
    const int body = LoadFontFile(FontPath("funwari-round").c_str(), 0);
    const std::string headings[] = {Sjis("そうさせつめい"), Sjis("ばくだんについて")};
    const std::string lines[] = {Sjis("Bでタイトルへ"),
                                 Sjis("Aでゲームかいし"),
                                 Sjis("2/2"),
                                 Sjis("Aボタン"),
                                 Sjis(":つかむ、もってるはこをおく"),
                                 Sjis("Yボタン"),
                                 Sjis(":はこをまわす"),
                                 Sjis("STARTボタン"),
                                 Sjis(":リセット"),
                                 Sjis("Xボタンで　 ばくだんを　せんたく！"),
                                 Sjis(" 　　　で　ばくだんを　せんたく！"),
                                 Sjis("せんたくちゅう　Aボタンで 　ブロックを　けせる！"),
                                 Sjis("せんたくちゅう　 　　　で　ブロックを　けせる！"),
                                 Sjis("Bボタンで　 せんたくを　キャンセル"),
                                 Sjis(" 　　　で　せんたくを　キャンセル")};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            DrawFontText(Centred(heading, headings[i]), 25 + 475 * i, headings[i].c_str(), 0x66290E, heading);
        int y = 180;
        for (const std::string& line : lines) {
            DrawFontText(Centred(body, line), y, line.c_str(), 0, body);
            y = y >= 950 ? 180 : y + 55;
        }
        benchmark::ClobberMemory();
    }
    ReleaseFont(heading);
    ReleaseFont(body);
}
BENCHMARK(DrawHelpPageTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
