// What KitInit starts, in order, and what KitShutdown stops, in reverse: the
// one place to read the kit's lifecycle. The file layer is not among them:
// the program installs the one it wants before KitInit (the loose-file layer
// is there from the start).
#include "kit/draw/backscreen.h"
#include "kit/files.h"
#include "kit/kit.h"
#include "kit/log.h"
#include "kit/memory_policy.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/platform.h"
#include "kit/window/input.h"
#include "kit/window/window.h"

namespace kit {
namespace {
bool started = false;
}  // namespace
}  // namespace kit

int KitInit() {
    if (kit::started) return 0;
    kit::ReturnLargeBlocksToTheSystem();
    if (!kit::OpenWindow()) return -1;
    kit::started = true;
    kit::ResetDrawState();
    ClearScreen(nullptr);
    kit::OpenInput(kit::Window());
    if (!kit::StartSoundOutput()) kit::Log("the game runs without sound");
    return 0;
}

int KitShutdown() {
    if (!kit::started) return 0;
    kit::StopPreloadingPictures();
    kit::CurrentFileLayer().CloseUnused();
    kit::StopSoundOutput();
    kit::CloseInput();
    kit::CloseWindow();
    kit::started = false;
    return 0;
}
