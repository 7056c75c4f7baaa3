// Per-frame cost of the software renderer on a play-like frame at 1920x1080:
// a full-screen background, 40 90x90 tiles, 10 scaled and rotated images and
// 4 rectangles. Prints the median, 99th percentile and worst of many frames,
// with the drawings queued and carried out band by band as the game does, and
// drawn one at a time, which also shows what each part costs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/draw/draw_queue.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/draw/row_bands.h"

namespace {

// A picture with a soft round edge: opaque inside, clear outside, a rim of partial alpha.
int MakeRoundedPicture(int size, uint32_t rgb, int seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    double centre = size / 2.0, radius = size / 2.0 - 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>((rgb >> 16) ^ (x * seed));
            p[1] = static_cast<uint8_t>((rgb >> 8) ^ y);
            p[2] = static_cast<uint8_t>(rgb);
            p[3] = static_cast<uint8_t>(cover * 255 + 0.5);
        }
    return kit::AddImage(kit::MakeImageFromRgba(rgba.data(), size, size, size * 4));
}

int MakeBackground() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kit::kScreenWidth) * kit::kScreenHeight * 4);
    for (int y = 0; y < kit::kScreenHeight; ++y)
        for (int x = 0; x < kit::kScreenWidth; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kit::kScreenWidth + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
        }
    return kit::AddImage(kit::MakeImageFromRgba(rgba.data(), kit::kScreenWidth, kit::kScreenHeight,
                                                kit::kScreenWidth * 4));
}

double Ms(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

struct Figures {
    std::vector<double> wall, cpu, background, rects, tiles, transformed, flush;
};

// One frame's drawing, up to the screen's pixels being ready to show: CPU
// time of every thread of the process (the drawing may share rows with a
// helper thread) per part and in all, and wall time in all. On a machine
// shared with other work, wall time mostly measures the waits for a free core.
void DrawFrame(int f, int background, const int* tiles, const int* sprites, Figures* out) {
    ClearScreen(nullptr);
    double wall = Ms(CLOCK_MONOTONIC), t0 = Ms(CLOCK_PROCESS_CPUTIME_ID);
    DrawImage(0, 0, background, 1);
    double t1 = Ms(CLOCK_PROCESS_CPUTIME_ID);
    DrawRect(0, 803, 1920, 1080, 0x00FFFF, 1);
    DrawRect(0, 0, 524, 1080, 0x00FFFF, 1);
    SetBlendMode(1, 100);
    DrawRect(615, 240, 1365, 350, 0xFFFFFF, 1);
    SetBlendMode(0, 0);
    DrawRect(990, 180, 1350, 540, 0x000000, 0);
    double t2 = Ms(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < 40; ++i) DrawImage(560 + (i % 12) * 110, 120 + (i / 12) * 150 + (f % 7), tiles[i % 5], 1);
    double t3 = Ms(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < 10; ++i)
        DrawImageTransformed(700 + i * 110, 850 + (i % 3) * 40, 0.9 + 0.05 * i, 0.3 * i + f * 0.01, sprites[i], 1);
    double t4 = Ms(CLOCK_PROCESS_CPUTIME_ID);
    kit::BackScreenPixels();  // what showing the screen asks for first: the queue carried out
    double t5 = Ms(CLOCK_PROCESS_CPUTIME_ID);
    out->wall.push_back(Ms(CLOCK_MONOTONIC) - wall);
    out->cpu.push_back(t5 - t0);
    out->flush.push_back(t5 - t4);
    out->background.push_back(t1 - t0);
    out->rects.push_back(t2 - t1);
    out->tiles.push_back(t3 - t2);
    out->transformed.push_back(t4 - t3);
}

void Report(const char* title, const Figures& f) {
    std::printf("  %s\n", title);
    std::printf("    CPU time:  median %.3f ms  p99 %.3f ms  worst %.3f ms\n", Percentile(f.cpu, 0.5),
                Percentile(f.cpu, 0.99), Percentile(f.cpu, 1.0));
    std::printf("    CPU time of the parts, median: background %.3f, rects %.3f, tiles %.3f, transformed %.3f, "
                "queue carried out %.3f ms\n",
                Percentile(f.background, 0.5), Percentile(f.rects, 0.5), Percentile(f.tiles, 0.5),
                Percentile(f.transformed, 0.5), Percentile(f.flush, 0.5));
    std::printf("    wall time: median %.3f ms  p99 %.3f ms  worst %.3f ms\n", Percentile(f.wall, 0.5),
                Percentile(f.wall, 0.99), Percentile(f.wall, 1.0));
}

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    int background = MakeBackground();
    int tiles[5], sprites[10];
    for (int i = 0; i < 5; ++i) tiles[i] = MakeRoundedPicture(90, 0x3060C0 + i * 0x201000, i + 1);
    for (int i = 0; i < 10; ++i) sprites[i] = MakeRoundedPicture(128, 0xC08040 + i * 0x000810, i + 3);

    std::printf("frame_draw: %d frames at %dx%d (background, 4 rects, 40 tiles 90x90, 10 scaled+rotated 128x128)\n",
                frames, kit::kScreenWidth, kit::kScreenHeight);
    // The ways alternate frame by frame so that other load on the machine hits all alike.
    Figures figures[3];
    for (int f = 0; f < 3 * frames; ++f) {
        const int way = f % 3;
        kit::SetDrawQueueing(way != 1);
        kit::SetRowBandHelper(way == 2);
        DrawFrame(f / 3, background, tiles, sprites, &figures[way]);
    }
    kit::SetDrawQueueing(true);
    Report("queued, one thread (the game's way on one core):", figures[0]);
    Report("each drawing at once, one thread:", figures[1]);
    Report("queued, bands shared with a helper thread (the game's way with two or more cores):", figures[2]);
    return 0;
}
