/*
 * Steps a small menu state machine: Update counts the fade and the stick delay, moves the
 * selection, and on A plays the confirmation before it returns the scene that Chosen makes. Until
 * then it returns this, which keeps the title running. Draw turns the same counters into the
 * picture and sets the drawing brightness, which the destructor puts back to full for whatever is
 * drawn next.
 */
#include "screens/title.h"

#include <algorithm>
#include <cstdlib>

#include "app/pad_state.h"
#include "app/scene_handover.h"
#include "kit/kit.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"

const SceneFiles<Title> Title::kFiles = {
    {SceneFile<Title>::kFont, "Resource/Fonts/funwari-round_s240.dft", [](Title& s) { return &s.font; }},
    {SceneFile<Title>::kFont, "Resource/Fonts/funwari-round_s120.dft", [](Title& s) { return &s.menuFont; }},
    {SceneFile<Title>::kPicture, "Resource/Images/Scene/title.png", [](Title& s) { return &s.backgroundImage; }},
    {SceneFile<Title>::kSound, "Resource/Sounds/SE/enter.mp3", [](Title& s) { return &s.enterSe; }},
    {SceneFile<Title>::kSound, "Resource/Sounds/SE/Cursor_Move.mp3", [](Title& s) { return &s.cursorSe; }},
    {SceneFile<Title>::kSound, "Resource/Sounds/BGM/Title.mp3", [](Title& s) { return &s.bgm; }},
};

// The order of these four texts is the order of the cases in Chosen and of the rows in Draw.
Title::Title()
    : menuTexts{Translated("funwari-round_s120", "ぷれい"), Translated("funwari-round_s120", "へるぷ"), Translated("funwari-round_s120", "らんきんぐ"),
                Translated("funwari-round_s120", "しゅうりょう")} {
    LoadSceneFiles(*this, kFiles);
    // Draw paints the background before it sets its own brightness, so the first picture takes
    // this black.
    SetDrawBrightness(0, 0, 0);
    PlaySound(bgm, kPlayLoop, 1);
}

Title::~Title() {
    StopSound(bgm, 0);
    ReleaseSceneFiles(*this, kFiles);
    SetDrawBrightness(255, 255, 255);
}

void Title::MoveSelection(int step) {
    PlaySound(cursorSe, kPlayOnce, 1);
    // Adding 4 keeps the dividend from going negative: up from 0 gives (0 - 1 + 4) % 4 = 3, where
    // -1 % 4 would be -1.
    selected = (selected + step + 4) % 4;
}

AbstractScene* Title::Update() {
    if (confirming_) {
        if (IsSoundPlaying(enterSe) == 1) return this;
        return Chosen();
    }
    if (fadeCount < kFadeUpdates) ++fadeCount;

    // A held stick moves once in 16 updates: one that moves and zeroes the count, then 15 that
    // only count. The buttons start no delay but are not read during one.
    if (repeatWait < kRepeatWait) {
        ++repeatWait;
    } else if (std::abs(PadState.stickY) > 20000) {
        MoveSelection(PadState.stickY > 0 ? -1 : 1);
        repeatWait = 0;
    } else if (PadPressed(PadButton::Up)) {
        MoveSelection(-1);
    } else if (PadPressed(PadButton::Down)) {
        MoveSelection(1);
    }

    if (!PadPressed(PadButton::A)) return this;
    PlaySound(enterSe, kPlayOnce, 1);
    // The confirmation is heard to its end before anything else happens; the
    // picture stands still meanwhile, or, where a wait would hold the sound
    // up, the title waits a frame at a time.
    if (!SleepLetsSoundPlay()) {
        confirming_ = true;
        return this;
    }
    while (IsSoundPlaying(enterSe) == 1) SleepMs(1);
    return Chosen();
}

AbstractScene* Title::Chosen() {
    confirming_ = false;
    repeatWait = 0;
    switch (selected) {
    case 0: return MakeGameMain(0);
    case 1: return new Help;
    case 2: return new DrawRanking;
    default: return new END;
    }
}

void Title::Draw() {
    DrawImage(0, 0, backgroundImage, 0);
    const int b = FadeBrightness(fadeCount, kFadeUpdates);
    SetDrawBrightness(b, b, b);
    DrawCentredText(100, Translated("funwari-round_s240", "ぴたぴたボックス"), 0x66290E, font, 0xFFFFFF);
    ScreenBox menu;
    // The box grows around the four rows, at 480, 620, 760 and 900; its panel is drawn first to
    // lie under the texts.
    for (int i = 0; i < 4; ++i) Enclose(&menu, CentredTextBox(menuFont, 480 + 140 * i, menuTexts[i]));
    DrawTextPanel(menu, kTextPanelMid);
    for (int i = 0; i < 4; ++i) {
        const bool isSelected = i == selected;
        SetBlendMode(1, isSelected ? 255 : 180);
        DrawCentredText(480 + 140 * i, menuTexts[i], isSelected ? 0xFF000000 : 0xFFFFFF, menuFont,
                        isSelected ? 0xFFFF00FF : 0x00FF00);
        SetBlendMode(0, 0);
    }
}
