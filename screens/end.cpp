#include "screens/end.h"

#include "kit/kit.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"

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
    StopSound(bgm, 0);
    ReleaseSceneFiles(*this, kFiles);
}

AbstractScene* END::Update() {
    if (fadeCount < kFadeUpdates) ++fadeCount;
    ++frameCount;
    return frameCount > kLastUpdate ? nullptr : this;
}

void END::Draw() {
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
        {80, ShiftJis("そざいていきょう"), font, 0xE1D000},
        {300, "BGM", textFont, 0xFF0000},
        {370, ShiftJis("ぴたぴたボックス　せいさくチーム"), textFont, 0x0000F0},
        {430, ShiftJis("（プログラムで　つくった　オリジナルきょく）"), textFont, 0x0000F0},
        {525, "SE", textFont, 0xFF0000},
        {595, ShiftJis("ぴたぴたボックス　せいさくチーム"), textFont, 0x0000F0},
        {690, ShiftJis("がぞう"), textFont, 0xFF0000},
        {755, ShiftJis("ぴたぴたボックス　せいさくチーム"), textFont, 0x0000F0},
        {820, ShiftJis("（プログラムで　かいた　オリジナルの　え）"), textFont, 0x0000F0},
        {930, ShiftJis("ぷれいしてくれてありがとう"), thanksFont, 0xFF0000},
    };
    for (const Line& line : lines) DrawCentredText(line.y, line.text, line.colour, line.font, 0xFFFFFF);
}
