// Steps a Board the way the play scene does: the pad snapshot the step
// reads, the cursor and the bomb state, then Board::Update. LiteralDriver
// steps the literal reference with the same inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "app/pad_state.h"
#include "play/board.h"
#include "tests/literal_board_step.h"

// START held and a fresh A press (down now, up in the snapshot before). START
// carries over into the snapshot before, as the frame loop's would, so a step
// that holds it on tells held from pressed.
inline void SetPad(bool startHeld, bool pressed) {
    const uint8_t startBefore = PadState.now[PadButton::Start];
    PadState = PadStateData{};
    PadState.prev[PadButton::Start] = startBefore;
    PadState.now[PadButton::Start] = startHeld ? 1 : 0;
    PadState.now[PadButton::A] = pressed ? 1 : 0;
}

struct FastDriver {
    explicit FastDriver(int stage) : board(&cursor, &bomb, stage) { PadState = PadStateData{}; }
    void Step(bool startHeld, bool pressed, int32_t cx, int32_t cy, int bombState = Idle) {
        SetPad(startHeld, pressed);
        cursor.x = cx;
        cursor.y = cy;
        bomb.state = bombState;
        board.Update();
    }
    const std::vector<Block>& Pieces() const { return board.Pieces(); }
    const std::vector<Block>& Cells() const { return board.Cells(); }
    bool GrabLatch() const { return board.GrabLatch(); }
    int Remaining() const { return board.Remaining(); }
    bool Cleared() const { return board.Cleared(); }

    Cursor cursor;
    Bomb bomb;
    Board board;
};

struct LiteralDriver {
    explicit LiteralDriver(int stage) : board(stage) {}
    void Step(bool startHeld, bool pressed, int32_t cx, int32_t cy, int bombState = Idle) {
        board.Update(startHeld, pressed, cx, cy, bombState);
    }
    const std::vector<Block>& Pieces() const { return board.pieces; }
    const std::vector<Block>& Cells() const { return board.cells; }
    bool GrabLatch() const { return board.grabLatch; }
    int Remaining() const { return board.remaining; }
    bool Cleared() const { return board.cleared; }

    LiteralBoard board;
};
