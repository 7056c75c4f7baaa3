// The game's entry point.
#include <cstring>

#include "app/frame_loop.h"
#include "app/first_scene.h"

int main(int argc, char** argv) {
    double nextFrameTime;
    bool windowed = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--windowed") == 0) windowed = true;
    (void)windowed;  // TODO(kit): hand to the kit's window setting
    if (!StartGame(&nextFrameTime)) return -1;
    RunGame(nextFrameTime, MakeFirstScene);
    return 0;
}
