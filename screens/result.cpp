/*
 * Shows the score of a finished game and picks the next scene. Update ignores A until waitCount is
 * full, then asks EarnsPlace whether the score goes to name entry or straight to the ranking. The
 * ranking is loaded in the constructor, ahead of that question.
 */
#include "screens/result.h"

#include "app/pad_state.h"
#include "app/scene_handover.h"
#include "kit/kit.h"
#include "ranking/ranking_table.h"
#include "screens/draw_ranking.h"
#include "screens/input_ranking_scene.h"
#include "screens/shift_jis.h"

AbstractScene* MakeResult(int score) { return new Result(score); }

// The picture has no fixed path: its last entry is a function that looks the path up for the
// current language.
const SceneFiles<Result> Result::kFiles = {
    {SceneFile<Result>::kPicture, nullptr, [](Result& s) { return &s.backgroundImage; }, 1.0, {},
     [] { return TranslatedPath("file", "Resource/Images/Scene/clear.png"); }},
    {SceneFile<Result>::kSound, "Resource/Sounds/BGM/Result.mp3", [](Result& s) { return &s.bgm; }},
};

Result::Result(int score) : score(score) {
    LoadSceneFiles(*this, kFiles);
    PlaySound(bgm, kPlayLoop, 1);
    LoadRanking();
}

Result::~Result() {
    StopSound(bgm, 0);
    ReleaseSceneFiles(*this, kFiles);
    SetDrawBrightness(255, 255, 255);
}

AbstractScene* Result::Update() {
    if (waitCount < kWaitUpdates) ++waitCount;
    // The 60th update raises waitCount to 60 and already accepts A; a press before that is
    // dropped, not kept.
    if (waitCount < kWaitUpdates) return this;
    if (!PadPressed(PadButton::A)) return this;
    if (EarnsPlace(RankingTable, score)) return new InputRankingScene(score);
    return new DrawRanking;
}

void Result::Draw() {
    DrawImage(0, 0, backgroundImage, 1);
    SetDefaultFontSize(100);
    DrawDefaultTextF(1450, 565, 0xFFFFFF, "%d", score);
    DrawDefaultText(425, 650, "press A", 0xFF0000, 1);
}
