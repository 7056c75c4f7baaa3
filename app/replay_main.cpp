// pitapita-replay: runs the game with no window and no sound device on the
// virtual clock, fed by an input script, writing chosen frames as PNG files.
#include <algorithm>
#include <chrono>
#include <thread>
#include <typeinfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/first_scene.h"
#include "app/frame_loop.h"
#include "app/later_pictures.h"
#include "app/replay_random_player.h"
#include "app/replay_input.h"
#include "app/replay_scenes.h"
#include "app/scene.h"
#include "assets/font_text.h"
#include "kit/draw/backscreen.h"
#include "kit/pictures/image_store.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/text/default_font.h"
#include "kit/platform.h"
#include "kit/pictures/png_codec.h"
#include "kit/sound/sound.h"
#include "play/game_main_scene.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

constexpr const char* kUsage =
    "usage: pitapita-replay [--frames N] [--input FILE | --random SEED] [--capture N:FILE.png]... [--scene NAME]\n"
    "                       [--bench] [--preload] [--real-time] [--window] [--no-text] [--draw-every-frame]\n"
    "                       [--frame-hashes FILE] [--full-screen]\n"
    "  --frames N            run N frames (fewer if the game ends); default: the frames of --input\n"
    "  --input FILE          one line per frame: BUTTONS(hex) STICKX STICKY POINTERX POINTERY\n"
    "                        (\"- -\" leaves the pointer alone, \"N*\" repeats a line, \"#\" comments)\n"
    "  --capture N:FILE.png  write the screen of frame N (counted from 0) as a 1920x1080 PNG\n"
    "  --scene NAME          start with title, help, play:STAGE, result:SCORE, name:SCORE, ranking or end\n"
    "  --bench               print Update+Draw+Present times per frame at the end\n"
    "  --random SEED         random presses, holds, stick throws and pointer moves, steered through every scene;\n"
    "                        the credits start a new game, until --frames N frames have run\n"
    "  --preload             decode the later scenes' pictures on a helper thread from the start, as the game does\n"
    "  --real-time           take 1/60 s of wall time per frame, as a player would, so the helper has its time\n"
    "  --window              run in a real window with sound, on the real clock, still fed by the script\n"
    "  --full-screen         with --window: full screen on the desktop, as the game starts\n"

    "  --no-text             draw no text: the screens as the texts' backgrounds, for measuring their contrast\n"
    "  --draw-every-frame    draw and present a frame in full even when its drawing repeats the last frame's\n"
    "  --frame-hashes FILE   write a hash of each shown frame's screen, a line per frame\n";

struct Options {
    long frames = -1;
    std::string inputPath;
    std::multimap<long, std::string> captures;
    std::string scene;
    bool bench = false;
    bool preload = false;
    bool realTime = false;
    bool window = false;
    bool random = false;
    uint64_t seed = 0;
    bool noText = false;
    bool drawEveryFrame = false;
    bool fullScreen = false;
    std::string frameHashesPath;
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
        } else if (arg == "--real-time") {
            options->realTime = true;
        } else if (arg == "--window") {
            options->window = true;
        } else if (arg == "--no-text") {
            options->noText = true;
        } else if (arg == "--full-screen") {
            options->fullScreen = true;
        } else if (arg == "--draw-every-frame") {
            options->drawEveryFrame = true;
        } else if (arg == "--help" || arg == "-h") {
            *error = "";
            return false;
        } else if (arg == "--frames" || arg == "--input" || arg == "--capture" || arg == "--scene" ||
                   arg == "--random" || arg == "--frame-hashes") {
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
            } else if (arg == "--frame-hashes") {
                options->frameHashesPath = value;
            } else if (arg == "--random") {
                long seed;
                if (!ParseLong(value, &seed)) {
                    *error = std::string("--random needs a whole number, not ") + value;
                    return false;
                }
                options->random = true;
                options->seed = static_cast<uint64_t>(seed);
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
    if (options->random && (!options->inputPath.empty() || options->frames < 0)) {
        *error = "--random takes --frames N and no --input";
        return false;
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

// What the random run tells about a scene; the order of the summary line.
const char* const kSceneNames[] = {"title", "help", "play", "result", "name entry", "ranking", "credits"};

int SceneIndex(const AbstractScene& scene) {
    if (dynamic_cast<const Title*>(&scene)) return 0;
    if (dynamic_cast<const Help*>(&scene)) return 1;
    if (dynamic_cast<const GameMain*>(&scene)) return 2;
    if (dynamic_cast<const Result*>(&scene)) return 3;
    if (dynamic_cast<const InputRankingScene*>(&scene)) return 4;
    if (dynamic_cast<const DrawRanking*>(&scene)) return 5;
    if (dynamic_cast<const END*>(&scene)) return 6;
    return -1;
}

// Resident memory of this process in MB, or 0 where /proc cannot tell.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

struct HandleCounts {
    int images = 0, sounds = 0, fonts = 0;
    bool operator==(const HandleCounts&) const = default;
};

// CPU time of the whole process (every thread) so far, in ms.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// FNV-1a over the screen's 64-bit words, four lanes at a time so it runs at
// memory speed; folded into one at the end.
uint64_t ScreenHash(const uint32_t* pixels) {
    const size_t words = size_t{kit::kScreenWidth} * kit::kScreenHeight / 2;
    uint64_t lane[4] = {0xcbf29ce484222325ull, 1, 2, 3};
    for (size_t i = 0; i + 4 <= words; i += 4) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, pixels + 2 * (i + k), sizeof w);
            lane[k] = (lane[k] ^ w) * 0x100000001b3ull;
        }
    }
    return ((lane[0] * 31 + lane[1]) * 31 + lane[2]) * 31 + lane[3];
}

HandleCounts LiveHandles() { return {kit::LiveImageCount(), kit::LiveSoundCount(), kit::LiveFontCount()}; }

}  // namespace

int main(int argc, char** argv) {
    const auto programStart = std::chrono::steady_clock::now();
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

    kit::SetTextHidden(options.noText);
    // In a window the kit's own clock paces the frames already.
    kit::SetHeadless(!options.window);
    kit::SetScriptedDevices(true);
    if (options.window) {
        kit::SetStartWindowed(!options.fullScreen);
        options.realTime = false;
    }
    kit::SeedRandom(1);
    kit::SetUnchangedFrameSkip(!options.drawEveryFrame);
    std::FILE* frameHashes = nullptr;
    if (!options.frameHashesPath.empty()) {
        frameHashes = std::fopen(options.frameHashesPath.c_str(), "w");
        if (!frameHashes) {
            std::fprintf(stderr, "pitapita-replay: cannot write %s: %s\n", options.frameHashesPath.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }

    bool failed = false;
    std::vector<double> frameMs;
    std::vector<double> frameEndSeconds;  // wall time from the first frame's start to each frame's present
    std::vector<int> frameScene;  // SceneIndex of each measured frame's scene before its Update
    int sceneNow = -1;
    const AbstractScene* benchScene = nullptr;
    std::vector<size_t> handOvers;  // measured frames whose Update made the next scene
    double firstFrameMs = -1;
    // CPU per frame and frames a second are counted from this frame on, past
    // start-up's decoding and the title's fade-in.
    constexpr long kCpuFrom = 120;
    double cpuAtFrom = -1;
    auto wallAtFrom = std::chrono::steady_clock::now();
    long lastFrame = 0;
    auto frameStart = std::chrono::steady_clock::now();
    auto wallDeadline = std::chrono::steady_clock::now();
    const auto wallPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(FramePeriod));
    long frameBase = 0;  // frames run by the games before this one (random play only)
    long totalFrames = 0;
    int games = 0;

    RandomPlayer player(options.seed);
    const AbstractScene* lastScene = nullptr;
    long sceneEntries[std::size(kSceneNames)] = {};
    bool haveTitleHandles = false;
    HandleCounts titleHandles;
    long titleChecks = 0;
    const long warmUp = std::min<long>(frameLimit / 10, 20000);
    double residentAfterWarmUp = 0, residentLeast = 0, residentMost = 0;

    FrameHooks hooks;
    hooks.beforeSceneUpdate = [&](long n, const AbstractScene& scene) {
        if (options.bench) {
            sceneNow = SceneIndex(scene);
            if (benchScene && &scene != benchScene && !frameMs.empty()) handOvers.push_back(frameMs.size() - 1);
            benchScene = &scene;
        }
        if (!options.random) return;
        if (&scene != lastScene) {
            lastScene = &scene;
            int index = SceneIndex(scene);
            if (index >= 0) ++sceneEntries[index];
            // Every scene before it is gone: what the title holds must be all there is.
            if (index == 0) {
                HandleCounts now = LiveHandles();
                if (!haveTitleHandles) {
                    titleHandles = now;
                    haveTitleHandles = true;
                } else if (!(now == titleHandles)) {
                    std::fprintf(stderr,
                                 "pitapita-replay: frame %ld, back at the title with %d images, %d sounds, %d fonts "
                                 "(first time: %d, %d, %d)\n",
                                 frameBase + n, now.images, now.sounds, now.fonts, titleHandles.images,
                                 titleHandles.sounds, titleHandles.fonts);
                    failed = true;
                }
                ++titleChecks;
            }
        }
        ReplayFrame frame = player.Next(scene);
        kit::SetScriptedPad(frame.ToPadRecord());
        if (frame.movesPointer) kit::SetScriptedPointer(frame.pointerX, frame.pointerY);
    };
    hooks.beforeUpdate = [&](long n) {
        if (!options.random) {
            const ReplayFrame& frame = script.Frame(n);
            kit::SetScriptedPad(frame.ToPadRecord());
            if (frame.movesPointer) kit::SetScriptedPointer(frame.pointerX, frame.pointerY);
        }
        frameStart = std::chrono::steady_clock::now();
    };
    hooks.afterPresent = [&](long n) {
        const long at = frameBase + n;
        if (at == kCpuFrom) {
            cpuAtFrom = CpuMs();
            wallAtFrom = std::chrono::steady_clock::now();
        }
        lastFrame = at;
        if (firstFrameMs < 0)
            firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart).count();
        if (options.bench) {
            const auto now = std::chrono::steady_clock::now();
            static const auto firstStart = frameStart;
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count());
            frameEndSeconds.push_back(std::chrono::duration<double>(now - firstStart).count());
            frameScene.push_back(sceneNow);
        }
        if (frameHashes)
            std::fprintf(frameHashes, "%ld %016llx\n", at,
                         static_cast<unsigned long long>(ScreenHash(kit::BackScreenForReading())));
        auto [from, to] = options.captures.equal_range(at);
        for (auto it = from; it != to; ++it) {
            std::string why;
            if (!kit::WritePngRgb(it->second.c_str(), kit::BackScreenForReading(), kit::kScreenWidth, kit::kScreenHeight,
                                  &why)) {
                std::fprintf(stderr, "pitapita-replay: cannot write %s: %s\n", it->second.c_str(), why.c_str());
                failed = true;
            }
        }
        if (options.random && (at % 1000 == 0 || at == warmUp)) {
            const double mb = ResidentMb();
            if (at == warmUp) residentAfterWarmUp = residentLeast = residentMost = mb;
            if (at > warmUp) {
                residentLeast = std::min(residentLeast, mb);
                residentMost = std::max(residentMost, mb);
            }
        }
        if (options.realTime) {
            wallDeadline += wallPeriod;
            const auto now = std::chrono::steady_clock::now();
            if (wallDeadline > now) {
                std::this_thread::sleep_until(wallDeadline);
            } else {
                wallDeadline = now;
            }
        }
    };
    hooks.stopAfter = [&](long n) { return frameBase + n + 1 >= frameLimit; };

    FrameLoopResult result;
    bool sceneFailed = false;
    for (;;) {
        double nextFrameTime;
        if (!StartGame(&nextFrameTime)) {
            std::fprintf(stderr, "pitapita-replay: the kit did not start\n");
            return 1;
        }
        if (options.preload) {
            kit::PreloadPictures(PicturesLoadedAfterTheTitle());
            kit::PreloadSounds(SoundsLoadedAfterTheTitle());
            kit::PreloadFonts(FontsLoadedAfterTheTitle());
        }
        wallDeadline = std::chrono::steady_clock::now();
        ++games;
        auto makeFirst = [&]() -> AbstractScene* {
            if (options.scene.empty()) return MakeFirstScene();
            AbstractScene* scene = MakeSceneByName(options.scene, &error);
            if (!scene) sceneFailed = true;
            return scene;
        };
        result = RunGame(nextFrameTime, makeFirst, hooks);
        if (sceneFailed) {
            std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
            return 2;
        }
        totalFrames += result.frames;
        frameBase = totalFrames;
        // Random play goes on with a new game after the credits.
        if (!options.random || !result.sceneEnded || totalFrames >= frameLimit) break;
        lastScene = nullptr;
        benchScene = nullptr;
    }
    result.frames = totalFrames;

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
        // A frame counts for the scene whose Update ran in it, hand-overs to the leaving scene.
        for (size_t k = 0; k < std::size(kSceneNames); ++k) {
            std::vector<double> times;
            for (size_t i = 0; i < frameMs.size(); ++i)
                if (frameScene[i] == static_cast<int>(k)) times.push_back(frameMs[i]);
            if (times.empty()) continue;
            std::printf("scene %s: %zu frames, median %.3f ms, p99 %.3f ms, worst %.3f ms, over 16.7 ms: %zu\n",
                        kSceneNames[k], times.size(), Percentile(times, 0.5), Percentile(times, 0.99),
                        Percentile(times, 1.0),
                        static_cast<size_t>(std::count_if(times.begin(), times.end(),
                                                          [](double ms) { return ms > FramePeriod; })));
        }
        // Each scene change, in the frame that made the next scene (and so loaded what it loads).
        std::printf("hand-over frames:");
        for (size_t i : handOvers) {
            const int to = i + 1 < frameScene.size() ? frameScene[i + 1] : -1;
            std::printf(" %zu %s>%s (%.1f ms, at %.3f s)", i, frameScene[i] >= 0 ? kSceneNames[frameScene[i]] : "?",
                        to >= 0 ? kSceneNames[to] : "?", frameMs[i], frameEndSeconds[i]);
        }
        std::printf("\n");
        std::printf("first frame shown %.1f ms after the program started\n", firstFrameMs);
        if (cpuAtFrom >= 0 && lastFrame > kCpuFrom) {
            const double frames = static_cast<double>(lastFrame - kCpuFrom);
            std::printf("CPU per frame (all threads, frames %ld to %ld): %.3f ms\n", kCpuFrom, lastFrame,
                        (CpuMs() - cpuAtFrom) / frames);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtFrom).count();
            std::printf("frames a second (frames %ld to %ld): %.1f\n", kCpuFrom, lastFrame, frames / seconds);
        }

    }
    if (options.random) {
        std::printf("random play (seed %llu): %d games; scenes entered:", static_cast<unsigned long long>(options.seed),
                    games);
        for (size_t i = 0; i < std::size(kSceneNames); ++i)
            std::printf("%s %s %ld", i ? "," : "", kSceneNames[i], sceneEntries[i]);
        std::printf("\nhandles at each of %ld title entries: %d images, %d sounds, %d fonts%s\n", titleChecks,
                    titleHandles.images, titleHandles.sounds, titleHandles.fonts,
                    failed ? " (not always: see above)" : ", every time");
        if (residentAfterWarmUp > 0)
            std::printf("resident memory after warm-up (frame %ld): %.1f MB; after that between %.1f and %.1f MB\n",
                        warmUp, residentAfterWarmUp, residentLeast, residentMost);
    }
    if (frameHashes && std::fclose(frameHashes) != 0) {
        std::fprintf(stderr, "pitapita-replay: cannot write %s\n", options.frameHashesPath.c_str());
        failed = true;
    }
    std::printf("%ld frames repeated the last one and were not drawn again\n", kit::UnchangedFrameCount());
    std::printf("ran %ld frames; %s\n", result.frames, result.sceneEnded ? "the game ended" : "frame limit reached");
    return failed ? 1 : 0;
}
