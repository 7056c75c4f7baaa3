/*
 * Shows the credits over looping music, then closes the program by itself. The constructor loads
 * the files and starts the loop, and the destructor undoes both. Update only advances two
 * counters; Draw turns fadeCount into a brightness and paints the picture and the text lines with
 * it.
 */
#include "screens/end.h"

#include "kit/kit.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"

// Each row pairs a path with the address of the handle field it belongs to; loading and releasing
// both take this one table.
const SceneFiles<END> END::kFiles = {
    {SceneFile<END>::kFont, "Resource/Fonts/funwari-round_s240.dft", [](END& s) { return &s.font; }},
    {SceneFile<END>::kFont, "Resource/Fonts/funwari-round.dft", [](END& s) { return &s.textFont; }},
    {SceneFile<END>::kFont, "Resource/Fonts/funwari-round_s120.dft", [](END& s) { return &s.thanksFont; }},
    {SceneFile<END>::kPicture, "Resource/Images/Scene/end.png", [](END& s) { return &s.backgroundImage; }},
    {SceneFile<END>::kSound, "Resource/Sounds/BGM/End.mp3", [](END& s) { return &s.bgm; }},
};

END::END() {
    LoadSceneFiles(*this, kFiles);
    PlaySound(bgm, kPlayLoop, 1);
}

END::~END() {
    // The loop is stopped while its handle is still held; the release follows.
    StopSound(bgm, 0);
    ReleaseSceneFiles(*this, kFiles);
}

AbstractScene* END::Update() {
    if (fadeCount < kFadeUpdates) ++fadeCount;
    ++frameCount;
    // fadeCount stops at 300 but frameCount runs on, which leaves 100 more updates at full
    // brightness.
    return frameCount > kLastUpdate ? nullptr : this;
}

void END::Draw() {
    // Halfway, at 150 of 300, this gives 127. It is set before the picture and the texts so that
    // they fade in together.
    const int b = FadeBrightness(fadeCount, kFadeUpdates);
    SetDrawBrightness(b, b, b);
    DrawImage(0, 0, backgroundImage, 0);
    struct Line {
        int y;
        const char* text;
        int font;
        unsigned int colour;
    };
    // Everything the game shows and plays was made for it by its own team.
    const Line lines[] = {
        {80, Translated("funwari-round_s240", "そざいていきょう"), font, 0xE1D000},
        {300, Translated("funwari-round", "BGM"), textFont, 0xFF0000},
        {370, Translated("funwari-round", "ぴたぴたボックス　せいさくチーム"), textFont, 0x0000F0},
        {430, Translated("funwari-round", "（プログラムで　つくった　オリジナルきょく）"), textFont, 0x0000F0},
        {525, Translated("funwari-round", "SE"), textFont, 0xFF0000},
        {595, Translated("funwari-round", "ぴたぴたボックス　せいさくチーム"), textFont, 0x0000F0},
        {690, Translated("funwari-round", "がぞう"), textFont, 0xFF0000},
        {755, Translated("funwari-round", "ぴたぴたボックス　せいさくチーム"), textFont, 0x0000F0},
        {820, Translated("funwari-round", "（プログラムで　かいた　オリジナルの　え）"), textFont, 0x0000F0},
        {930, Translated("funwari-round_s120", "ぷれいしてくれてありがとう"), thanksFont, 0xFF0000},
    };
    for (const Line& line : lines) DrawCentredText(line.y, line.text, line.colour, line.font, 0xFFFFFF);
}
