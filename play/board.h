// One stage's board: the movable pieces, the target cells of the building
// area and the block tiles the play scene draws the pieces with. The board
// reads the play scene's cursor and bomb but draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/scene_files.h"
#include "play/block.h"
#include "play/bomb.h"
#include "play/cursor.h"
#include "play/stage_patterns.h"
#include "play/unfilled_cells.h"

class Board final {
public:
    // Loads the tiles and lays out stage 0..7; any other stage is a
    // programming error.
    Board(const Cursor* cursor, const Bomb* bomb, int stage);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // The frame's step: START held adds a fresh set of pieces and cells, then
    // HandlePieces, then the recount and the clear test.
    void Update();

    const std::vector<Block>& Pieces() const { return pieces; }
    const std::vector<Block>& Cells() const { return cells; }
    bool GrabLatch() const { return grabLatch; }
    int Stage() const { return stage; }
    // No coloured piece is left; once set, stays set.
    bool Cleared() const { return cleared; }
    int Remaining() const { return remaining; }
    const int* Tiles() const { return tiles; }  // indexed by colour

    static const SceneFiles<Board> kFiles;

private:
    void AppendSet(int pieceY);
    void HandlePieces();
    void FollowCursor(int32_t cx, int32_t cy);
    void CarryThroughCells(Block& piece, int32_t cx, int32_t cy, EntryMask nearCursor, bool bombing);
    void RestAgainstCells(Block& piece, int from);
    void FillCell(int index);

    const Cursor* cursor;
    const Bomb* bomb;
    std::vector<Block> pieces;
    std::vector<Block> cells;
    const std::array<StagePattern, StageCount> patterns;
    bool grabLatch = false;
    const int stage;
    bool cleared = false;
    int remaining = 0;
    int tiles[TileCount] = {-1, -1, -1, -1, -1, -1};

    // What the fast step keeps beside the lists; see handle_pieces.cpp.
    UnfilledCells unfilled_;
    std::vector<int32_t> heldPieces_;  // indexes of the pieces marked held
    std::array<EntryMask, TileCount> entriesOfColour_{};
    int colouredPieces_ = 0;
};
