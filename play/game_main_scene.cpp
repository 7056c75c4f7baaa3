#include "play/game_main_scene.h"

#include <cstdlib>

#include "app/pad_state.h"
#include "app/scene_handover.h"
#include "kit/kit.h"
#include "play/board_layout.h"
#include "play/stage_patterns.h"
#include "screens/shift_jis.h"

namespace {

constexpr int StickDeadZone = 1500;
constexpr int StickDivisor = 2000;  // a full push moves the pointer 16 pixels a frame

}  // namespace

AbstractScene* MakeGameMain(int stage) { return new GameMain(stage); }

// The scales are those of Draw; the block tiles are the board's (Board::kFiles).
const SceneFiles<GameMain> GameMain::kFiles = {
    {SceneFile<GameMain>::kSound, "Resource/Sounds/BGM/GameMain.mp3", [](GameMain& s) { return &s.bgm; }},
    {SceneFile<GameMain>::kFont, "Resource/Fonts/funwari-round_title.dft", [](GameMain& s) { return &s.font; }},
    {SceneFile<GameMain>::kPicture, nullptr, [](GameMain& s) { return &s.backgroundImage; }, 1.0, {},
     [] { return TranslatedPath("file", "Resource/Images/Scene/game_main.png"); }},
    {SceneFile<GameMain>::kPicture, "Resource/Images/Scene/Timer.png", [](GameMain& s) { return &s.timerImage; },
     0.27},
    {SceneFile<GameMain>::kPicture, "Resource/Images/TestCircle.png", [](GameMain& s) { return &s.gaugeImage; }},
};

const SceneFiles<Cursor> GameMain::kCursorFiles = {
    {SceneFile<Cursor>::kPicture, "Resource/Images/cursor.png", [](Cursor& c) { return &c.image; }, 0.1},
};

const SceneFiles<Bomb> GameMain::kBombFiles = {
    {SceneFile<Bomb>::kPicture, "Resource/Images/2-4a/アセット 6.png", [](Bomb& b) { return &b.bombImage; }, 0.25},
    {SceneFile<Bomb>::kPicture, "Resource/Images/Explosion.png", [](Bomb& b) { return &b.explosionImage; }, 0.25},
    {SceneFile<Bomb>::kSound, "Resource/Sounds/SE/Bomb2.mp3", [](Bomb& b) { return &b.sound; }},
};

GameMain::GameMain(int stage) : score(stage), stage(stage) {
    cursor = std::make_unique<Cursor>();
    LoadSceneFiles(*cursor, kCursorFiles);
    bomb = std::make_unique<Bomb>();
    bomb->cursor = cursor.get();
    LoadSceneFiles(*bomb, kBombFiles);
    // Louder than the nominal full volume of 255, on purpose.
    SetSoundVolume(400, bomb->sound);
    board = std::make_unique<Board>(cursor.get(), bomb.get(), stage);
    LoadSceneFiles(*this, kFiles);
    PlaySound(bgm, kPlayLoop, 0);
}

GameMain::~GameMain() {
    StopSound(bgm);
    ReleaseSceneFiles(*this, kFiles);
    ReleaseSceneFiles(*cursor, kCursorFiles);
    ReleaseSceneFiles(*bomb, kBombFiles);
    board.reset();
    SetDrawBrightness(255, 255, 255);
}

AbstractScene* GameMain::Update() {
    MoveCursor();
    board->Update();
    if (board->Cleared()) {
        if (stage + 1 >= StageCount) {
            score = stage + 1;
            return MakeResult(score);
        }
        return new GameMain(stage + 1);
    }
    if (--frames <= 0) {
        frames = FramesPerSecond;
        --seconds;
    }
    if (seconds <= 0) return MakeResult(score);
    StepBomb();
    return this;
}

void GameMain::MoveCursor() {
    if (cursor->locked) {
        SetPointerPosition(cursor->x, cursor->y);
        return;
    }
    GetPointerPosition(&cursor->x, &cursor->y);
    // The cursor keeps the position read; the pushed pointer is read back
    // next frame.
    const int stickX = PadState.stickX;
    const int stickY = PadState.stickY;
    if (std::abs(stickX) > StickDeadZone || std::abs(stickY) > StickDeadZone)
        SetPointerPosition(cursor->x + stickX / StickDivisor, cursor->y - stickY / StickDivisor);
}

void GameMain::StepBomb() {
    bomb->x = bomb->cursor->x;
    bomb->y = bomb->cursor->y;
    if (bomb->state == Idle && PadPressed(PadButton::X) && bomb->stock >= 1) bomb->state = Selected;
    if (bomb->state == Selected) {
        cursor->visible = false;
        if (PadPressed(PadButton::A)) {
            // The board step of this same frame already destroyed what lay
            // within reach; the countdown starts next frame.
            bomb->state = Exploding;
            PlaySound(bomb->sound, kPlayOnce, 1);
            cursor->locked = true;
            bomb->countdown = ExplosionFrames;
            return;
        }
        if (PadPressed(PadButton::B)) {
            cursor->visible = true;
            bomb->state = Idle;
        }
    }
    if (bomb->state == Exploding && --bomb->countdown <= 0) {
        bomb->state = Idle;
        cursor->locked = false;
        cursor->visible = true;
    }
}

void GameMain::Draw() {
    DrawImage(0, 0, backgroundImage, 1);
    DrawRect(0, 803, 1920, 1080, 0x00FFFF, 1);
    DrawRect(0, 0, 524, 1080, 0x00FFFF, 1);
    DrawImageTransformed(255, 655, 0.27, 0, timerImage, 1, 0, 0);
    // Before this frame's SetDefaultFontSize: in the scene's first frame
    // these take whatever size the previous scene left.
    DrawDefaultText(40, 400, Translated("default font", "ステージ："), 0, 0);
    DrawDefaultTextF(350, 400, 0, "%d", stage + 1);
    DrawTarget();
    SetDefaultFontSize(40);
    DrawFontText(20, 20, Translated("funwari-round_title", "おだい"), 0, font, 0, 0);
    DrawRadialGauge(262, 654, 100.0, gaugeImage, GaugeStart(), 1.0, 0, 0);
    DrawDefaultTextF(242, 635, 0, "%.2d", seconds);
    // Lined up with "おだい" above it, clear of the screen edge.
    DrawFontText(20, 800, Translated("funwari-round_title", "STARTボタンでりせっと"), 0, font, 0, 0);
    pieceDrawer_.Draw(board->Pieces(), board->Tiles());
    if (bomb->state == Selected) {
        DrawImageTransformed(bomb->x, bomb->y, 0.25, 0, bomb->bombImage, 1, 0, 0);
    } else if (bomb->state == Exploding) {
        // Fades from full (the kit clamps 255 and over) down to 5.
        SetBlendMode(1, bomb->countdown * 5);
        DrawImageTransformed(bomb->x, bomb->y, 0.25, 0, bomb->explosionImage, 1, 0, 0);
        SetBlendMode(0, 0);
    }
    if (cursor->visible) DrawImageTransformed(cursor->x - 40, cursor->y + 100, 0.1, 0, cursor->image, 1, 0, 0);
}

// The stage's pattern twice: faintly over the building area, where the
// pieces go, and as a small preview in the left panel.
void GameMain::DrawTarget() const {
    const StagePattern& pattern = StagePatterns[stage];
    SetBlendMode(1, 100);
    for (int e = 0; e < PatternSize; ++e)
        if (pattern[e] != 0) DrawImage(CellX(e), CellY(e), board->Tiles()[pattern[e]], 1);
    SetBlendMode(0, 0);
    for (int e = 0; e < PatternSize; ++e) {
        if (pattern[e] == 0) continue;
        const int x = static_cast<int>((EntryColumn(e) + 1.2) * 72);
        DrawImageTransformed(x, 144 + 72 * EntryRow(e), 0.8, 0, board->Tiles()[pattern[e]], 1, 0, 0);
    }
}
