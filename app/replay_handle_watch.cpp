/*
 * Follows a long run from the outside: which scenes are entered, which handles are live and how
 * resident memory moves. SceneUpdating goes before a scene's Update and does its work only when
 * the scene has changed; FrameShown goes after a frame and samples memory on chosen frames. Print
 * reads what the two have gathered, so it belongs after the last frame.
 */
#include "app/replay_handle_watch.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "assets/font_text.h"
#include "kit/pictures/image_store.h"
#include "kit/sound/sound.h"

namespace {

// Resident memory of this process in MB, or 0 where /proc cannot tell.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    // statm gives sizes in pages, the total first and the resident part second, so pages is read
    // only to get past it.
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

}  // namespace

// A tenth of the run, but at most 20000 frames: a limit of 5000 gives 500, a limit of 1000000
// gives 20000.
HandleWatch::HandleWatch(long frameLimit) : warmUp_(std::min<long>(frameLimit / 10, 20000)) {}

HandleWatch::HandleCounts HandleWatch::LiveHandles() {
    return {kit::LiveImageCount(), kit::LiveSoundCount(), kit::LiveFontCount()};
}

bool HandleWatch::SceneUpdating(const AbstractScene& scene, long at) {
    // Comparing addresses is enough within a game, since a successor is built while its
    // predecessor still exists and so cannot share its address.
    if (&scene == scene_) return true;
    scene_ = &scene;
    const int kind = SceneKindOf(scene);
    if (kind >= 0) ++sceneEntries_[kind];
    if (kind != 0) return true;
    // Every scene before it is gone: what the title holds must be all there is.
    ++titleChecks_;
    const HandleCounts now = LiveHandles();
    if (!haveTitleHandles_) {
        titleHandles_ = now;
        haveTitleHandles_ = true;
        return true;
    }
    if (now == titleHandles_) return true;
    std::fprintf(stderr,
                 "pitapita-replay: frame %ld, back at the title with %d images, %d sounds, %d fonts "
                 "(first time: %d, %d, %d)\n",
                 at, now.images, now.sounds, now.fonts, titleHandles_.images, titleHandles_.sounds,
                 titleHandles_.fonts);
    return false;
}

void HandleWatch::FrameShown(long at) {
    if (at % 1000 != 0 && at != warmUp_) return;
    const double mb = ResidentMb();
    // Least and most start from the warm-up sample, not from 0, or the least would stay 0.
    if (at == warmUp_) residentAfterWarmUp_ = residentLeast_ = residentMost_ = mb;
    if (at > warmUp_) {
        residentLeast_ = std::min(residentLeast_, mb);
        residentMost_ = std::max(residentMost_, mb);
    }
}

void HandleWatch::Print(uint64_t seed, int games, bool failed) const {
    std::printf("random play (seed %llu): %d games; scenes entered:", static_cast<unsigned long long>(seed), games);
    for (size_t i = 0; i < kSceneKindCount; ++i)
        std::printf("%s %s %ld", i ? "," : "", kSceneKindNames[i], sceneEntries_[i]);
    std::printf("\nhandles at each of %ld title entries: %d images, %d sounds, %d fonts%s\n", titleChecks_,
                titleHandles_.images, titleHandles_.sounds, titleHandles_.fonts,
                failed ? " (not always: see above)" : ", every time");
    // Still 0 when the run ended before the warm-up frame or no reading could be had.
    if (residentAfterWarmUp_ > 0)
        std::printf("resident memory after warm-up (frame %ld): %.1f MB; after that between %.1f and %.1f MB\n",
                    warmUp_, residentAfterWarmUp_, residentLeast_, residentMost_);
}
