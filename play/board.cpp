#include "play/board.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "app/pad_state.h"
#include "kit/kit.h"
#include "play/board_layout.h"

namespace {

// A caller's bug, never the player's input: stop even in release builds
// rather than read past the patterns.
int CheckedStage(int stage) {
    if (stage < 0 || stage >= StageCount) {
        std::fprintf(stderr, "Board: stage %d is outside 0..%d\n", stage, StageCount - 1);
        std::abort();
    }
    return stage;
}

}  // namespace

// One row of 90-pixel tiles, indexed by colour; the play scene draws its
// target pattern with them too.
const SceneFiles<Board> Board::kFiles = {
    {SceneFile<Board>::kTiles, "Resource/Images/2-4a/block.png", [](Board& b) { return b.tiles; }, 1.0,
     {TileCount, TileCount, 1, TilePitch, TilePitch}},
};

Board::Board(const Cursor* cursor, const Bomb* bomb, int stage)
    : cursor(cursor), bomb(bomb), patterns(StagePatterns), stage(CheckedStage(stage)) {
    LoadSceneFiles(*this, kFiles);
    for (int e = 0; e < PatternSize; ++e) {
        const int colour = patterns[stage][e];
        assert(colour >= 0 && colour < TileCount);
        entriesOfColour_[colour] |= EntryMask(1u << e);
    }
    AppendSet(PieceStartY);
}

Board::~Board() {
    ReleaseSceneFiles(*this, kFiles);
}

void Board::AppendSet(int pieceY) {
    const StagePattern& pattern = patterns[stage];
    for (int e = 0; e < PatternSize; ++e) {
        pieces.push_back(Block{CellX(e), CellY(e), PieceStartX(e), pieceY, pattern[e], false, false});
        // Entries of colour 0 still get a piece, but it does not count towards clearing the stage.
        if (pattern[e] != 0) ++colouredPieces_;
    }
    for (int e = 0; e < PatternSize; ++e) cells.push_back(Block{CellX(e), CellY(e), 0, 0, pattern[e], false, false});
    unfilled_.AddSet();
}

void Board::Update() {
    if (PadHeld(PadButton::Start)) {
        AppendSet(PieceResetY);
        // Pieces marked held keep the mark, yet FollowCursor leaves them in place until a press
        // sets the latch again.
        grabLatch = false;
    }
    HandlePieces();
    remaining = colouredPieces_;
    if (remaining <= 0) cleared = true;
}
