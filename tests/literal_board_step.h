// The board step written the plain way, one pass per (piece, cell) pair in
// list order, exactly as the rules read. It is the reference that the fast
// Board::Update is checked against by the tests and timed against by the
// benchmark; it is never used by the game.
#pragma once

#include <cstdint>
#include <vector>

#include "play/block.h"
#include "play/bomb.h"
#include "play/stage_patterns.h"

#if defined(__GNUC__) && !defined(__clang__)
#define PITAPITA_OPTIMISED __attribute__((optimize("O2")))
#else
#define PITAPITA_OPTIMISED
#endif

struct LiteralBoard {
    explicit LiteralBoard(int stage) : stage(stage) { AppendSet(270); }

    // Sixteen pieces on row pieceY and sixteen cells, one per pattern entry.
    void AppendSet(int pieceY) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                pieces.push_back(Block{990 + 90 * c, 180 + 90 * r, 540 + 270 * r + 90 * c, pieceY,
                                       StagePatterns[stage][4 * r + c], false, false});
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                cells.push_back(Block{990 + 90 * c, 180 + 90 * r, 0, 0, StagePatterns[stage][4 * r + c], false, false});
    }

    void Update(bool startHeld, bool pressed, int32_t cx, int32_t cy, int bombState) {
        if (startHeld) {
            AppendSet(900);
            grabLatch = false;
        }
        HandlePieces(pressed, cx, cy, bombState);
        remaining = 0;
        for (const Block& p : pieces)
            if (p.colour != 0) ++remaining;
        if (remaining <= 0) cleared = true;
    }

    // The equivalence test runs this over a hundred million pairs, also in
    // the unoptimised sanitizer build: hence optimised always and written
    // out without helper calls. Positions stay near the screen, so the
    // differences cannot overflow.
    PITAPITA_OPTIMISED void HandlePieces(bool pressed, int32_t cx, int32_t cy, int bombState) {
        if (cells.empty()) return;
        Block* const pieceEnd = pieces.data() + pieces.size();
        Block* const cellEnd = cells.data() + cells.size();
        for (Block* p = pieces.data(); p != pieceEnd; ++p) {
            for (Block* q = cells.data(); q != cellEnd; ++q) {
                bool heldNow = p->held;
                if (p->held && grabLatch) {
                    p->x = cx;
                    p->y = cy;
                }
                if (pressed && p->x - cx <= 90 && cx - p->x <= 90 && p->y - cy <= 90 && cy - p->y <= 90) {
                    if (bombState == Selected) {
                        p->x = 0;
                        p->y = 0;
                        p->colour = 0;
                    }
                    p->held = true;
                    grabLatch = true;
                    heldNow = true;
                }
                if (p->colour == 0) continue;
                if (!(p->x - q->cellX <= 90 && q->cellX - p->x <= 90 && p->y - q->cellY <= 90 &&
                      q->cellY - p->y <= 90))
                    continue;
                if (!pressed) continue;
                if (p->colour != q->colour && !heldNow && !grabLatch) continue;
                if (q->filled) continue;
                if (grabLatch && heldNow) {
                    p->x = q->cellX;
                    p->y = q->cellY;
                }
                p->held = false;
                grabLatch = false;
                q->filled = true;
            }
        }
    }

    int stage;
    std::vector<Block> pieces;
    std::vector<Block> cells;
    bool grabLatch = false;
    bool cleared = false;
    int remaining = 0;
};
