// The whole play frame, Update and Draw, while START is held for 30 seconds
// with A pressed every other frame (the player of the board benchmarks):
// CPU ms per frame over the second that ends at each size. The stage's clock
// is held at 15 seconds so that the stage outlasts its countdown.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/grown_board.h"
#include "kit/kit.h"
#include "play/game_main_scene.h"

using namespace grown;

int main() {
    if (chdir(PITAPITA_SOURCE_DIR "/data") != 0) {
        std::perror("data folder");
        return 1;
    }
    GameMain play(7);
    std::printf("CPU ms per frame of GameMain Update + Draw, START held, stage 7\n");
    std::printf("%8s  %8s %8s %8s\n", "pieces", "mean", "median", "worst");
    std::vector<double> second;
    for (long frame = 0; frame < 30 * 60; ++frame) {
        const Input in = FrameInput(frame, true);
        SetPointerPosition(in.cursor.x, in.cursor.y);
        const double start = ThreadMs();
        if (play.Update() != &play) {
            std::printf("the stage ended at frame %ld\n", frame);
            return 1;
        }
        ClearScreen(nullptr);
        SetPad(in.startHeld, in.pressed);
        play.Draw();
        second.push_back(ThreadMs() - start);
        play.seconds = GameMain::SecondsPerStage;
        if (second.size() == 60) {
            double mean = 0;
            for (double ms : second) mean += ms / 60;
            std::sort(second.begin(), second.end());
            if ((frame + 1) % 300 == 0 || frame < 60)
                std::printf("%8zu  %8.3f %8.3f %8.3f\n", play.board->Pieces().size(), mean, second[30], second.back());
            second.clear();
        }
    }
    return 0;
}
