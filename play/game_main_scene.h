// The scene of one stage: the hand cursor on the mouse pointer (pushed by the
// stick), the board's step, the countdown (14 seconds of play; 15 shows on the
// first frame only), the bomb tool (X selects, A fires, B cancels) and the
// drawing of it all.
#pragma once

#include <memory>

#include "app/scene.h"
#include "app/scene_files.h"
#include "play/board.h"
#include "play/bomb.h"
#include "play/cursor.h"
#include "play/piece_drawer.h"

class GameMain final : public AbstractScene {
public:
    // stage is 0..7; the score so far is the number of stages before it.
    explicit GameMain(int stage);
    ~GameMain() override;
    AbstractScene* Update() override;
    void Draw() override;

    static const SceneFiles<GameMain> kFiles;
    static const SceneFiles<Cursor> kCursorFiles;
    static const SceneFiles<Bomb> kBombFiles;

    // Where the countdown gauge's sector starts, in hundredths of a turn: a
    // quarter of the clock at 15 seconds, nearly nothing at the end.
    double GaugeStart() const { return 101 - (frames * 0.0253 + seconds * 1.666); }

    static constexpr int SecondsPerStage = 15;
    static constexpr int FramesPerSecond = 60;

    // The number of stages cleared: what a time-out hands to Result; one more
    // once the last stage is cleared.
    int score;
    std::unique_ptr<Cursor> cursor;
    std::unique_ptr<Bomb> bomb;
    std::unique_ptr<Board> board;  // reads cursor and bomb, so declared after them
    int stage;
    int timerImage = -1;
    int gaugeImage = -1;
    int frames = 0;  // frames left in the current second
    int seconds = SecondsPerStage;

private:
    void MoveCursor();
    void StepBomb();
    void DrawTarget() const;

    PieceDrawer pieceDrawer_;
};
