/*
 * Runs two instruction pages over the title picture. Update reads the pad in a fixed order:
 * leaving the scene, turning the page, then flying the star. Draw paints the footer common to both
 * pages and leaves the middle to DrawRules or DrawControls, by the value of page. The controls
 * page is laid out from measured text widths, so a longer translation pushes its neighbours along,
 * and DrawBombLine fits a coloured button name into the gap of its sentence.
 */
#include "screens/help.h"

#include <algorithm>

#include "app/pad_state.h"
#include "app/scene_handover.h"
#include "kit/kit.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"
#include "screens/title.h"

const SceneFiles<Help> Help::kFiles = {
    {SceneFile<Help>::kFont, "Resource/Fonts/funwari-round_s120.dft", [](Help& s) { return &s.headingFont; }},
    {SceneFile<Help>::kFont, "Resource/Fonts/funwari-round.dft", [](Help& s) { return &s.textFont; }},
    {SceneFile<Help>::kPicture, "Resource/Images/Scene/title.png", [](Help& s) { return &s.backgroundImage; }},
    {SceneFile<Help>::kPicture, "Resource/Images/gamepad.png", [](Help& s) { return &s.gamepadImage; }},
    {SceneFile<Help>::kPicture, "Resource/Images/2-4a/Star.png", [](Help& s) { return &s.starImage; }},
    {SceneFile<Help>::kPicture, "Resource/Images/2-4a/bomb_normal.png", [](Help& s) { return &s.bombImage; }},
    {SceneFile<Help>::kSound, "Resource/Sounds/BGM/Result.mp3", [](Help& s) { return &s.bgm; }},
    {SceneFile<Help>::kSound, "Resource/Sounds/SE/enter.mp3", [](Help& s) { return &s.enterSe; }},
    {SceneFile<Help>::kSound, "Resource/Sounds/SE/Cursor_Move.mp3", [](Help& s) { return &s.cursorSe; }},
};

Help::Help() {
    LoadSceneFiles(*this, kFiles);
    PlaySound(bgm, kPlayLoop, 0);
}

Help::~Help() {
    StopSound(bgm, 0);
    ReleaseSceneFiles(*this, kFiles);
    // The drawing brightness outlives a scene, so the next one is handed full brightness.
    SetDrawBrightness(255, 255, 255);
}

AbstractScene* Help::Update() {
    // A is tested before B, so pressing both in one update starts the game.
    if (PadPressed(PadButton::A)) {
        PlaySound(enterSe, kPlayOnce, 1);
        return MakeGameMain(0);
    }
    if (PadPressed(PadButton::B)) {
        PlaySound(enterSe, kPlayOnce, 1);
        return new Title;
    }
    // A held stick needs no re-arming here: once page is 2 this condition fails, and the other one
    // wants the opposite direction.
    if ((PadState.stickX > 20000 || PadPressed(PadButton::Right)) && page == 1) {
        page = 2;
        PlaySound(cursorSe, kPlayOnce, 1);
    }
    if ((PadState.stickX < -20000 || PadPressed(PadButton::Left)) && page == 2) {
        page = 1;
        // Turning back puts the star home but keeps starDx and starDy, so it next flies off at its
        // last speed.
        starX = kStarHomeX;
        starY = kStarHomeY;
        PlaySound(cursorSe, kPlayOnce, 1);
    }
    if (page == 1 && PadHeld(PadButton::X) && PadHeld(PadButton::Y)) FlyStar();
    return this;
}

// The bounce picks a new speed at every step the star stays past an edge.
void Help::FlyStar() {
    // One update moves the star 100 small steps, with the edges tested after each. From home at
    // speed (1, 1), step 31 brings starX to 1631, past 1630, and the first new starDx is drawn.
    for (int step = 0; step < 100; ++step) {
        starX += starDx;
        starY += starDy;
        // A draw of 0 or 1 gives a speed of 1 or 0, which does not bring the star back; the test
        // then holds again at the next step and draws anew. At the left and top edges the sum is
        // positive for any draw from 0 up.
        if (starX > 1630) starDx = 1 - RandomUpTo(3);
        if (starX < 0) starDx = RandomUpTo(3) + 1;
        if (starY > 810) starDy = 1 - RandomUpTo(3);
        if (starY < 0) starDy = RandomUpTo(3) + 1;
    }
}

void Help::Draw() {
    // The default font's size is shared between scenes (the result screen sets 100), so it is set
    // at every Draw, before the controls page measures and draws its notes.
    SetDefaultFontSize(50);
    DrawImage(0, 0, backgroundImage, 1);
    // Box and text take the same font, position and string, and must be changed together or the
    // panel slips off its text. The panel goes first, since it would cover the text.
    DrawTextPanel(TextBox(textFont, 12, 1000, Translated("funwari-round", "Bでタイトルへ")), 0xFF0000);
    DrawFontText(12, 1000, Translated("funwari-round", "Bでタイトルへ"), 0xFF0000, textFont, 0);
    DrawTextPanel(TextBox(textFont, 1300, 1000, Translated("funwari-round", "Aでゲームかいし")), 0x00FF00);
    DrawFontText(1300, 1000, Translated("funwari-round", "Aでゲームかいし"), 0x00FF00, textFont, 0);
    if (page == 1)
        DrawRules();
    else
        DrawControls();
    DrawCentredText(1000, page == 1 ? "1/2" : "2/2", 0x000000, textFont, 0);
    // The arrow that leads to the other page is black; the one with nowhere to go is grey.
    const unsigned int forward = page == 1 ? 0x000000 : 0x777777;
    const unsigned int back = page == 1 ? 0x777777 : 0x000000;
    DrawTriangle(1100, 1015, 1125, 1040, 1100, 1065, forward, 1);
    DrawTriangle(825, 1015, 800, 1040, 825, 1065, back, 1);
}

void Help::DrawRules() {
    DrawCentredText(75, Translated("funwari-round_s120", "ルールせつめい"), 0x66290E, headingFont, 0);
    DrawCentredText(225, Translated("funwari-round", "ひだりうえの　おだいと　おなじかたちを　つくろう"), 0x000000, textFont, 0);
    DrawCentredText(325, Translated("funwari-round", "なんこ　できたか　ともだちと　しょうぶ！"), 0x000000, textFont, 0);
    DrawCentredText(500, Translated("funwari-round_s120", "せいげんじかん"), 0x66290E, headingFont, 0);
    DrawCentredText(675, Translated("funwari-round", "せいげんじかんが　なくなったら　おしまい"), 0x000000, textFont, 0);
    DrawCentredText(775, Translated("funwari-round", "くりあ　するほど　じかんが　のびるよ！"), 0x000000, textFont, 0);
    // This star follows starX and starY and, drawn after the rules, passes in front of them. The
    // next one stays put.
    DrawImage(starX, starY, starImage, 1);
    DrawImage(25, 350, starImage, 1);
}

void Help::DrawControls() {
    DrawImage(0, -50, gamepadImage, 1);
    DrawCentredText(25, Translated("funwari-round_s120", "そうさせつめい"), 0x66290E, headingFont, 0);
    // Button names carry a black shadow 2 pixels right of and below them.
    const char* const names[] = {Translated("funwari-round", "Aボタン"), Translated("funwari-round", "Yボタン"),
                                 Translated("funwari-round", "STARTボタン")};
    // These are the x positions of the names in the same order; the loop below and the three
    // buttonName calls rely on the indices matching.
    const int nameX[] = {550, 550, 320};
    auto buttonName = [this](int x, int y, const char* text, unsigned int colour) {
        DrawTextPanel(ButtonNameBox(x, y, text), colour);
        DrawFontText(x + 2, y + 2, text, 0x000000, textFont, 0);
        DrawFontText(x, y, text, colour, textFont, 0);
    };
    // What a button does starts past the names, however wide a language makes
    // them; a note in the small font follows its line, on the screen.
    int namesEnd = 0;
    // Only the right edge counts, so any y will do. With the font missing the boxes are empty and
    // namesEnd stays 0.
    for (int i = 0; i < 3; ++i) namesEnd = std::max(namesEnd, ButtonNameBox(nameX[i], 0, names[i]).right);
    // The column stays at 850 until a name reaches past 796: one that ends at 820 moves it to 820
    // + 14 + 40 = 874. The 14 is the padding of the name's panel, the 40 a gap.
    const int doesX = std::max(850, namesEnd + kTextPanelPadX + 40);
    // Draws the line and returns the x where it ends, which note needs to keep clear of it.
    auto does = [this, doesX](int y, const char* text) {
        DrawFontText(doesX, y, text, 0x000000, textFont, 0);
        return doesX + MeasureFontTextF(textFont, "%s", text);
    };
    auto note = [](int x, int lineEnd, int y, const char* text) {
        // The screen edge is applied last and wins over the gap. For x 1350 and a line ending at
        // 1400, a note 300 wide goes to 1440; one 500 wide is pulled back to 1412 to end 8 pixels
        // short of the edge.
        x = std::min(std::max(x, lineEnd + 40), 1920 - 8 - MeasureDefaultText(text));
        DrawDefaultText(x, y, text, 0x000000, 0);
    };
    buttonName(nameX[0], 180, names[0], 0x00FF00);
    does(180, Translated("funwari-round", ":つかむ、もってるはこをおく"));
    buttonName(nameX[1], 270, names[1], 0xFFFF00);
    note(1350, does(270, Translated("funwari-round", ":はこをまわす")), 290, Translated("default font|Y", "（未実装）"));
    buttonName(nameX[2], 360, names[2], 0x777777);
    note(1200, does(360, Translated("funwari-round", ":リセット")), 380, Translated("default font|START", "（未実装）"));
    DrawImage(1700, 500, bombImage, 1);
    DrawCentredText(500, Translated("funwari-round_s120", "ばくだんについて"), 0x66290E, headingFont, 0);
    // The sentences leave a blank where the coloured button name goes; each
    // part is centred on its own measuring text, spaces and all.
    DrawBombLine(665, Translated("funwari-round|bomb", "Xボタン"), 0x0000FF,
                 Translated("funwari-round", "Xボタンで　 ばくだんを　せんたく！"),
                 Translated("funwari-round", " 　　　で　ばくだんを　せんたく！"),
                 Translated("funwari-round", "Xボタンで　ばくだんを　せんたく！"));
    // The leading wide spaces are part of the string: they carry the name from the start of the
    // line to the gap in the middle of the sentence.
    DrawBombLine(755, Translated("funwari-round", "　　　　　　　　Aボタン"), 0x00FF00,
                 Translated("funwari-round", "せんたくちゅう　Aボタンで 　ブロックを　けせる！"),
                 Translated("funwari-round", "せんたくちゅう　 　　　で　ブロックを　けせる！"),
                 Translated("funwari-round", "せんたくちゅう　Aボタンで　ブロックを　けせる！"));
    DrawDefaultText(1640, 825, Translated("default font", "（けせない）"), 0x000000, 0);
    DrawBombLine(845, Translated("funwari-round|bomb", "Bボタン"), 0xFF0000,
                 Translated("funwari-round", "Bボタンで　 せんたくを　キャンセル"),
                 Translated("funwari-round", " 　　　で　せんたくを　キャンセル"),
                 Translated("funwari-round", "Bボタンで　せんたくを　キャンセル"));
}

// Takes in both drawings of the name, so the panel covers the shadow and the column of
// explanations is reckoned from the shadow's edge too.
ScreenBox Help::ButtonNameBox(int x, int y, const char* name) const {
    return Enclosing({TextBox(textFont, x, y, name), TextBox(textFont, x + 2, y + 2, name)});
}

// buttonMeasure and sentenceMeasure are only measured, not drawn: each gives the width by which
// its partner is centred. All the strings are Shift-JIS, which the byte test below depends on.
void Help::DrawBombLine(int y, const char* button, unsigned int colour, const char* buttonMeasure,
                        const char* sentence, const char* sentenceMeasure) {
    const int buttonX = CentredX(MeasureFontTextF(textFont, "%s", buttonMeasure));
    // The panel sits behind the name only, past the ideographic spaces that
    // put it in its place.
    const char* name = button;
    while (name[0] == '\x81' && name[1] == '\x40') name += 2;
    // The two widths differ by that of the skipped spaces. With buttonX 300, button 600 wide and
    // name 200, the name starts at 700; without leading spaces nameX equals buttonX.
    const int nameX = buttonX + MeasureFontTextF(textFont, "%s", button) - MeasureFontTextF(textFont, "%s", name);
    DrawTextPanel(ButtonNameBox(nameX, y, name), colour);
    // The text is drawn with its spaces from buttonX, which lands the name on the panel placed at
    // nameX.
    DrawFontText(buttonX + 2, y + 2, button, 0x000000, textFont, 0);
    DrawFontText(buttonX, y, button, colour, textFont, 0);
    DrawFontText(CentredX(MeasureFontTextF(textFont, "%s", sentenceMeasure)), y, sentence, 0x000000, textFont, 0);
}
