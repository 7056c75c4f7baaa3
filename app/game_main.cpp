// The game's entry point.
#include <cstring>

#include "app/frame_loop.h"
#include "app/first_scene.h"
#include "app/later_pictures.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/platform.h"

int main(int argc, char** argv) {
    double nextFrameTime;
    bool windowed = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--windowed") == 0) windowed = true;
    kit::SetStartWindowed(windowed);
    if (!StartGame(&nextFrameTime)) return -1;
    kit::PreloadPictures(PicturesLoadedAfterTheTitle());
    RunGame(nextFrameTime, MakeFirstScene);
    return 0;
}
