// pitapita-replay: runs the game with no window and no sound device on the
// virtual clock, fed by an input script, writing chosen frames as PNG files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/first_scene.h"
#include "app/frame_loop.h"
#include "app/later_pictures.h"
#include "app/replay_input.h"
#include "app/scene_factory.h"
#include "kit/backscreen.h"
#include "kit/default_font.h"
#include "kit/picture_preloader.h"
#include "kit/platform.h"
#include "kit/png_codec.h"

namespace {

constexpr const char* kUsage =
    "usage: pitapita-replay [--frames N] [--input FILE] [--capture N:FILE.png]... [--scene NAME] [--bench] [--preload]\n"
    "                      [--no-text]\n"
    "  --frames N            run N frames (fewer if the game ends); default: the frames of --input\n"
    "  --input FILE          one line per frame: BUTTONS(hex) STICKX STICKY POINTERX POINTERY\n"
    "                        (\"- -\" leaves the pointer alone, \"N*\" repeats a line, \"#\" comments)\n"
    "  --capture N:FILE.png  write the screen of frame N (counted from 0) as a 1920x1080 PNG\n"
    "  --scene NAME          start with title, help, play:STAGE, result:SCORE, name:SCORE, ranking or end\n"
    "  --bench               print Update+Draw+Present times per frame at the end\n"
    "  --preload             decode the later scenes' pictures on a helper thread from the start, as the game does\n"
    "  --no-text             draw no text: the screens as the texts' backgrounds, for measuring their contrast\n";

struct Options {
    long frames = -1;
    std::string inputPath;
    std::multimap<long, std::string> captures;
    std::string scene;
    bool bench = false;
    bool preload = false;
    bool noText = false;
};

bool ParseLong(const char* text, long* out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < 0) return false;
    *out = value;
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--bench") {
            options->bench = true;
        } else if (arg == "--preload") {
            options->preload = true;
        } else if (arg == "--no-text") {
            options->noText = true;
        } else if (arg == "--help" || arg == "-h") {
            *error = "";
            return false;
        } else if (arg == "--frames" || arg == "--input" || arg == "--capture" || arg == "--scene") {
            if (!hasValue) {
                *error = arg + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            if (arg == "--frames") {
                if (!ParseLong(value, &options->frames)) {
                    *error = std::string("--frames needs a whole number, not ") + value;
                    return false;
                }
            } else if (arg == "--input") {
                options->inputPath = value;
            } else if (arg == "--scene") {
                options->scene = value;
                if (!IsSceneName(options->scene, error)) return false;
            } else {
                const char* colon = std::strchr(value, ':');
                long frame;
                if (!colon || colon[1] == '\0' || !ParseLong(std::string(value, colon).c_str(), &frame)) {
                    *error = std::string("--capture needs N:FILE.png, not ") + value;
                    return false;
                }
                options->captures.emplace(frame, colon + 1);
            }
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (options->frames < 0 && options->inputPath.empty()) {
        *error = "give --frames N or an --input script to say how long to run";
        return false;
    }
    return true;
}

bool LoadScript(const std::string& path, ReplayScript* script, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!script->Parse(text.str(), error)) {
        *error = path + ", " + *error;
        return false;
    }
    return true;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        if (!error.empty()) std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
        std::fputs(kUsage, stderr);
        return error.empty() ? 0 : 2;
    }
    ReplayScript script;
    if (!options.inputPath.empty() && !LoadScript(options.inputPath, &script, &error)) {
        std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
        return 2;
    }
    long frameLimit = options.frames >= 0 ? options.frames : script.FrameCount();
    if (frameLimit == 0) {
        std::printf("ran 0 frames; frame limit reached\n");
        return 0;
    }

    kit::SetHeadless(true);
    kit::SetTextHidden(options.noText);
    kit::SeedRandom(1);
    double nextFrameTime;
    if (!StartGame(&nextFrameTime)) {
        std::fprintf(stderr, "pitapita-replay: the kit did not start\n");
        return 1;
    }
    if (options.preload) kit::PreloadPictures(PicturesLoadedAfterTheTitle());

    bool failed = false;
    std::vector<double> frameMs;
    auto frameStart = std::chrono::steady_clock::now();
    FrameHooks hooks;
    hooks.beforeUpdate = [&](long n) {
        const ReplayFrame& frame = script.Frame(n);
        kit::SetScriptedPad(frame.ToPadRecord());
        if (frame.movesPointer) kit::SetScriptedPointer(frame.pointerX, frame.pointerY);
        frameStart = std::chrono::steady_clock::now();
    };
    hooks.afterPresent = [&](long n) {
        if (options.bench)
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
        auto [from, to] = options.captures.equal_range(n);
        for (auto it = from; it != to; ++it) {
            std::string why;
            if (!kit::WritePngRgb(it->second.c_str(), kit::BackScreenPixels(), kit::kScreenWidth, kit::kScreenHeight,
                                  &why)) {
                std::fprintf(stderr, "pitapita-replay: cannot write %s: %s\n", it->second.c_str(), why.c_str());
                failed = true;
            }
        }
    };
    hooks.stopAfter = [&](long n) { return n + 1 >= frameLimit; };

    bool sceneFailed = false;
    auto makeFirst = [&]() -> AbstractScene* {
        if (options.scene.empty()) return MakeFirstScene();
        AbstractScene* scene = MakeSceneByName(options.scene, &error);
        if (!scene) sceneFailed = true;
        return scene;
    };
    FrameLoopResult result = RunGame(nextFrameTime, makeFirst, hooks);
    if (sceneFailed) {
        std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
        return 2;
    }

    long shownFrames = result.frames - (result.sceneEnded ? 1 : 0);
    for (const auto& [frame, path] : options.captures) {
        if (frame >= shownFrames) {
            std::fprintf(stderr, "pitapita-replay: frame %ld was never shown, so %s was not written\n", frame,
                         path.c_str());
            failed = true;
        }
    }
    if (options.bench) {
        std::printf("frame time (Update+Draw+Present) over %zu frames: median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                    frameMs.size(), Percentile(frameMs, 0.5), Percentile(frameMs, 0.99), Percentile(frameMs, 1.0));
        // The slowest frames by number, to find them in the input script.
        std::vector<size_t> order(frameMs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        const size_t shown = std::min<size_t>(order.size(), 8);
        std::partial_sort(order.begin(), order.begin() + shown, order.end(),
                          [&](size_t a, size_t b) { return frameMs[a] > frameMs[b]; });
        std::printf("slowest frames:");
        for (size_t i = 0; i < shown; ++i) std::printf(" %zu (%.1f ms)", order[i], frameMs[order[i]]);
        std::printf("\n");
    }
    std::printf("ran %ld frames; %s\n", result.frames, result.sceneEnded ? "the game ended" : "frame limit reached");
    return failed ? 1 : 0;
}
