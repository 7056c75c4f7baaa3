// The floor the game's frames are measured against: one still 1920x1080
// picture presented 60 times a second through the kit's own presenting path
// (full screen, scaled to the screen as the game is), with no drawing at all.
// Prints frames a second and CPU per frame; needs a display (DISPLAY), and
// says so and does nothing without one.
//   bench_floor_present [--window] [SECONDS]   (default 5, after a second of warm-up;
//                                               --window: the game's window, not full screen)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame_loop.h"
#include "kit/clock.h"
#include "kit/kit.h"
#include "kit/platform.h"

namespace {

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    const bool windowed = arg < argc && std::string(argv[arg]) == "--window";
    if (windowed) ++arg;
    const double seconds = arg < argc ? std::atof(argv[arg]) : 5.0;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: bench_floor_present [--window] [SECONDS]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("floor: no display, not measured\n");
        return 0;
    }
    // Every frame is presented in full: that is the floor.
    kit::SetUnchangedFrameSkip(false);
    kit::SetStartWindowed(windowed);
    SetLogFileEnabled(0);
    if (KitInit() != 0) return 1;
    const std::string picture = std::string(PITAPITA_SOURCE_DIR) + "/data/Resource/Images/Scene/title.png";
    const int image = LoadImageFile(picture.c_str());
    if (image < 0) {
        std::fprintf(stderr, "floor: cannot load %s\n", picture.c_str());
        KitShutdown();
        return 1;
    }
    DrawImage(0, 0, image, 0);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto measuredFrom = start;
    double next = kit::TickMsExact(), cpuFrom = 0;
    long frames = 0;
    bool measuring = false;
    while (PumpEvents() == 0) {
        PresentScreen();
        SetWindowVisible(1);
        PaceFrame(next);
        const auto now = Clock::now();
        if (!measuring && now - start >= std::chrono::seconds(1)) {
            measuring = true;
            measuredFrom = now;
            cpuFrom = CpuMs();
            frames = 0;
        } else if (measuring) {
            ++frames;
            if (std::chrono::duration<double>(now - measuredFrom).count() >= seconds) break;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - measuredFrom).count();
    const double cpu = CpuMs() - cpuFrom;
    std::printf("floor: %ld frames in %.2f s: %.1f frames a second, CPU per frame %.3f ms (all threads)\n", frames,
                wall, frames / wall, frames ? cpu / frames : 0.0);
    ReleaseAllImages();
    KitShutdown();
    return 0;
}
