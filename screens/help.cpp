#include "screens/help.h"

#include <algorithm>

#include "app/pad_state.h"
#include "app/scene_handover.h"
#include "kit/kit.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"
#include "screens/title.h"

Help::Help() {
    headingFont = LoadFontFile("Resource/Fonts/funwari-round_s120.dft", 0);
    textFont = LoadFontFile("Resource/Fonts/funwari-round.dft", 0);
    backgroundImage = LoadImageFile("Resource/Images/Scene/Title.png", 0);
    gamepadImage = LoadImageFile("Resource/Images/gamepad.png", 0);
    starImage = LoadImageFile("Resource/Images/2-4a/Star.png", 0);
    bombImage = LoadImageFile("Resource/Images/2-4a/bomb_normal.png", 0);
    bgm = LoadSoundFile("Resource/Sounds/BGM/Result.mp3", 3, -1);
    enterSe = LoadSoundFile("Resource/Sounds/SE/enter.mp3", 3, -1);
    cursorSe = LoadSoundFile("Resource/Sounds/SE/cursor_move.mp3", 3, -1);
    PlaySound(bgm, kPlayLoop, 0);
}

Help::~Help() {
    StopSound(bgm, 0);
    ReleaseImage(backgroundImage);
    ReleaseImage(gamepadImage);
    ReleaseImage(starImage);
    ReleaseImage(bombImage);
    ReleaseSound(enterSe);
    ReleaseSound(cursorSe);
    ReleaseSound(bgm);
    ReleaseFont(headingFont);
    ReleaseFont(textFont);
    SetDrawBrightness(255, 255, 255);
}

AbstractScene* Help::Update() {
    if (PadPressed(PadButton::A)) {
        PlaySound(enterSe, kPlayOnce, 1);
        return MakeGameMain(0);
    }
    if (PadPressed(PadButton::B)) {
        PlaySound(enterSe, kPlayOnce, 1);
        return new Title;
    }
    if ((PadState.stickX > 20000 || PadPressed(PadButton::Right)) && page == 1) {
        page = 2;
        PlaySound(cursorSe, kPlayOnce, 1);
    }
    if ((PadState.stickX < -20000 || PadPressed(PadButton::Left)) && page == 2) {
        page = 1;
        starX = kStarHomeX;
        starY = kStarHomeY;
        PlaySound(cursorSe, kPlayOnce, 1);
    }
    if (page == 1 && PadHeld(PadButton::X) && PadHeld(PadButton::Y)) FlyStar();
    return this;
}

// The bounce picks a new speed at every step the star stays past an edge.
void Help::FlyStar() {
    for (int step = 0; step < 100; ++step) {
        starX += starDx;
        starY += starDy;
        if (starX > 1630) starDx = 1 - RandomUpTo(3);
        if (starX < 0) starDx = RandomUpTo(3) + 1;
        if (starY > 810) starDy = 1 - RandomUpTo(3);
        if (starY < 0) starDy = RandomUpTo(3) + 1;
    }
}

void Help::Draw() {
    SetDefaultFontSize(50);
    DrawImage(0, 0, backgroundImage, 1);
    DrawTextPanel(TextBox(textFont, 12, 1000, ShiftJis("Bでタイトルへ")), 0xFF0000);
    DrawFontText(12, 1000, ShiftJis("Bでタイトルへ"), 0xFF0000, textFont, 0);
    DrawTextPanel(TextBox(textFont, 1300, 1000, ShiftJis("Aでゲームかいし")), 0x00FF00);
    DrawFontText(1300, 1000, ShiftJis("Aでゲームかいし"), 0x00FF00, textFont, 0);
    if (page == 1)
        DrawRules();
    else
        DrawControls();
    DrawCentredText(1000, page == 1 ? "1/2" : "2/2", 0x000000, textFont, 0);
    const unsigned int forward = page == 1 ? 0x000000 : 0x777777;
    const unsigned int back = page == 1 ? 0x777777 : 0x000000;
    DrawTriangle(1100, 1015, 1125, 1040, 1100, 1065, forward, 1);
    DrawTriangle(825, 1015, 800, 1040, 825, 1065, back, 1);
}

void Help::DrawRules() {
    DrawCentredText(75, ShiftJis("ルールせつめい"), 0x66290E, headingFont, 0);
    DrawCentredText(225, ShiftJis("ひだりうえの　おだいと　おなじかたちを　つくろう"), 0x000000, textFont, 0);
    DrawCentredText(325, ShiftJis("なんこ　できたか　ともだちと　しょうぶ！"), 0x000000, textFont, 0);
    DrawCentredText(500, ShiftJis("せいげんじかん"), 0x66290E, headingFont, 0);
    DrawCentredText(675, ShiftJis("せいげんじかんが　なくなったら　おしまい"), 0x000000, textFont, 0);
    DrawCentredText(775, ShiftJis("くりあ　するほど　じかんが　のびるよ！"), 0x000000, textFont, 0);
    DrawImage(starX, starY, starImage, 1);
    DrawImage(25, 350, starImage, 1);
}

void Help::DrawControls() {
    DrawImage(0, -50, gamepadImage, 1);
    DrawCentredText(25, ShiftJis("そうさせつめい"), 0x66290E, headingFont, 0);
    // Button names carry a black shadow 2 pixels right of and below them.
    auto buttonName = [this](int x, int y, const char* text, unsigned int colour) {
        DrawTextPanel(ButtonNameBox(x, y, text), colour);
        DrawFontText(x + 2, y + 2, text, 0x000000, textFont, 0);
        DrawFontText(x, y, text, colour, textFont, 0);
    };
    buttonName(550, 180, ShiftJis("Aボタン"), 0x00FF00);
    DrawFontText(850, 180, ShiftJis(":つかむ、もってるはこをおく"), 0x000000, textFont, 0);
    buttonName(550, 270, ShiftJis("Yボタン"), 0xFFFF00);
    DrawFontText(850, 270, ShiftJis(":はこをまわす"), 0x000000, textFont, 0);
    DrawDefaultText(1350, 290, ShiftJis("（未実装）"), 0x000000, 0);
    buttonName(320, 360, ShiftJis("STARTボタン"), 0x777777);
    DrawFontText(850, 360, ShiftJis(":リセット"), 0x000000, textFont, 0);
    DrawDefaultText(1200, 380, ShiftJis("（未実装）"), 0x000000, 0);
    DrawImage(1700, 500, bombImage, 1);
    DrawCentredText(500, ShiftJis("ばくだんについて"), 0x66290E, headingFont, 0);
    // The sentences leave a blank where the coloured button name goes; each
    // part is centred on its own measuring text, spaces and all.
    DrawBombLine(665, ShiftJis("Xボタン"), 0x0000FF, ShiftJis("Xボタンで　 ばくだんを　せんたく！"),
                 ShiftJis(" 　　　で　ばくだんを　せんたく！"), ShiftJis("Xボタンで　ばくだんを　せんたく！"));
    DrawBombLine(755, ShiftJis("　　　　　　　　Aボタン"), 0x00FF00,
                 ShiftJis("せんたくちゅう　Aボタンで 　ブロックを　けせる！"),
                 ShiftJis("せんたくちゅう　 　　　で　ブロックを　けせる！"),
                 ShiftJis("せんたくちゅう　Aボタンで　ブロックを　けせる！"));
    DrawDefaultText(1640, 825, ShiftJis("（けせない）"), 0x000000, 0);
    DrawBombLine(845, ShiftJis("Bボタン"), 0xFF0000, ShiftJis("Bボタンで　 せんたくを　キャンセル"),
                 ShiftJis(" 　　　で　せんたくを　キャンセル"), ShiftJis("Bボタンで　せんたくを　キャンセル"));
}

ScreenBox Help::ButtonNameBox(int x, int y, const char* name) const {
    return Enclosing({TextBox(textFont, x, y, name), TextBox(textFont, x + 2, y + 2, name)});
}

void Help::DrawBombLine(int y, const char* button, unsigned int colour, const char* buttonMeasure,
                        const char* sentence, const char* sentenceMeasure) {
    const int buttonX = CentredX(MeasureFontTextF(textFont, "%s", buttonMeasure));
    // The panel sits behind the name only, past the ideographic spaces that
    // put it in its place.
    const char* name = button;
    while (name[0] == '\x81' && name[1] == '\x40') name += 2;
    const int nameX = buttonX + MeasureFontTextF(textFont, "%s", button) - MeasureFontTextF(textFont, "%s", name);
    DrawTextPanel(ButtonNameBox(nameX, y, name), colour);
    DrawFontText(buttonX + 2, y + 2, button, 0x000000, textFont, 0);
    DrawFontText(buttonX, y, button, colour, textFont, 0);
    DrawFontText(CentredX(MeasureFontTextF(textFont, "%s", sentenceMeasure)), y, sentence, 0x000000, textFont, 0);
}
