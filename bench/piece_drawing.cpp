// Per-frame cost of drawing a board's pieces: one DrawImage per coloured
// piece, against PieceDrawer, on boards of stage 7 (the most coloured
// pieces) grown by holding START to 16, 1,000, 10,000 and 30,000 pieces. The
// two screens are compared pixel for pixel. CPU time of this thread.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/grown_board.h"
#include "kit/draw/backscreen.h"
#include "kit/kit.h"
#include "play/piece_drawer.h"

namespace {

using namespace grown;

std::vector<uint32_t> Screen() {
    const uint32_t* s = kit::BackScreenPixels();
    return std::vector<uint32_t>(s, s + kit::kScreenWidth * kit::kScreenHeight);
}

template <typename DrawFn>
double MeanDraw(int frames, DrawFn draw) {
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        ClearScreen(nullptr);
        kit::BackScreenPixels();  // the kit clears when the screen is next touched: not part of the drawing
        const double start = ThreadMs();
        draw();
        total += ThreadMs() - start;
    }
    return total / frames;
}

}  // namespace

int main() {
    // The board loads its tiles from Resource/ in the working folder.
    if (chdir(PITAPITA_SOURCE_DIR "/data") != 0) {
        std::perror("data folder");
        return 1;
    }
    std::printf("CPU ms per frame of drawing the pieces, stage 7\n");
    std::printf("%8s %8s  %12s  %12s  %8s  %s\n", "pieces", "drawn", "DrawImage", "PieceDrawer", "ratio", "same pixels");
    for (int target : {16, 1000, 10000, 30000}) {
        FastDriver driver(7);
        Grow(driver, target);
        int coloured = 0;
        for (const Block& p : driver.Pieces()) coloured += p.colour > 0;
        const Board& board = driver.board;
        const int frames = target <= 1000 ? 50 : 10;

        const double plain = MeanDraw(frames, [&] {
            for (const Block& p : board.Pieces())
                if (p.colour > 0) DrawImage(p.x, p.y, board.Tiles()[p.colour], 1);
        });
        const std::vector<uint32_t> expected = Screen();
        PieceDrawer drawer;
        const double piles = MeanDraw(frames, [&] { drawer.Draw(board.Pieces(), board.Tiles()); });
        const bool same = Screen() == expected;
        std::printf("%8zu %8d  %12.3f  %12.3f  %7.1fx  %s\n", board.Pieces().size(), coloured, plain, piles,
                    plain / piles, same ? "yes" : "NO");
    }
    return 0;
}
