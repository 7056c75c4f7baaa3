#include "screens/result.h"

#include "app/pad_state.h"
#include "app/scene_handover.h"
#include "kit/kit.h"
#include "ranking/ranking_table.h"
#include "screens/draw_ranking.h"
#include "screens/input_ranking_scene.h"
#include "screens/shift_jis.h"

AbstractScene* MakeResult(int score) { return new Result(score); }

Result::Result(int score) : score(score) {
    backgroundImage = LoadImageFile(TranslatedPath("file", "Resource/Images/Scene/clear.png"), 0);
    bgm = LoadSoundFile("Resource/Sounds/BGM/Result.mp3", 3, -1);
    PlaySound(bgm, kPlayLoop, 1);
    LoadRanking();
}

Result::~Result() {
    ReleaseImage(backgroundImage);
    StopSound(bgm, 0);
    ReleaseSound(bgm);
    SetDrawBrightness(255, 255, 255);
}

AbstractScene* Result::Update() {
    if (waitCount < kWaitUpdates) ++waitCount;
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
