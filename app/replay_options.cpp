/*
 * Turns the command line into ReplayOptions and loads the input script. Arguments are read once
 * from left to right and stored as they are met; rules about combinations are checked after the
 * last one, so the order of options does not matter. A repeated option replaces its earlier value,
 * except --capture, which adds another file. Both functions stop at the first problem and leave
 * the reason to the caller to print.
 */
#include "app/replay_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/replay_scenes.h"

// Printed for --help and after every parse error. Nothing ties this text to the branches of
// ParseReplayOptions, so a new option has to be added in both places.
const char* const kReplayUsage =
    "usage: pitapita-replay [--frames N] [--input FILE | --random SEED] [--capture N:FILE.png]... [--scene NAME]\n"
    "                       [--bench] [--preload] [--real-time] [--window] [--full-screen] [--no-text] [--lang LANG]\n"
    "                       [--draw-every-frame] [--frame-hashes FILE]\n"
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
    "  --lang LANG           the texts in this language (en, ja); without it as written, whatever the locale\n"
    "  --draw-every-frame    draw and present a frame in full even when its drawing repeats the last frame's\n"
    "  --frame-hashes FILE   write a hash of each shown frame's screen, a line per frame\n";

namespace {

// Takes a whole decimal number from 0 up and leaves *out alone on failure. Refusing negatives lets
// the options keep -1 for "not given".
bool ParseLong(const char* text, long* out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look too large.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // end == text catches text with no digits, such as an empty string; *end catches leftovers, as
    // in "12x".
    if (end == text || *end != '\0' || errno == ERANGE || value < 0) return false;
    *out = value;
    return true;
}

}  // namespace

bool ParseReplayOptions(int argc, char** argv, ReplayOptions* options, std::string* error) {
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
            // The empty reason is what tells --help from a mistake. Parsing stops here, so later
            // arguments are not looked at.
            return false;
        } else if (arg == "--frames" || arg == "--input" || arg == "--capture" || arg == "--scene" ||
                   arg == "--random" || arg == "--lang" || arg == "--frame-hashes") {
            // Options with a value share this check. A new one needs its name in the condition
            // above and a branch below; without the branch it would fall into the last else and be
            // parsed as --capture.
            if (!hasValue) {
                *error = arg + " needs a value";
                return false;
            }
            // Moving i past the value keeps the loop from reading it as an option.
            const char* value = argv[++i];
            if (arg == "--frames") {
                if (!ParseLong(value, &options->frames)) {
                    *error = std::string("--frames needs a whole number, not ") + value;
                    return false;
                }
            } else if (arg == "--lang") {
                options->language = value;
            } else if (arg == "--frame-hashes") {
                options->frameHashesPath = value;
            } else if (arg == "--input") {
                options->inputPath = value;
            } else if (arg == "--random") {
                long seed;
                if (!ParseLong(value, &seed)) {
                    *error = std::string("--random needs a whole number, not ") + value;
                    return false;
                }
                options->random = true;
                // The cast cannot wrap, since ParseLong has refused negative numbers.
                options->seed = static_cast<uint64_t>(seed);
            } else if (arg == "--scene") {
                options->scene = value;
                // Checked while parsing, so a misspelt name or a bad number is reported before the
                // kit starts. IsSceneName fills in the reason.
                if (!IsSceneName(options->scene, error)) return false;
            } else {
                // The first colon splits the value, so the path may hold more of them:
                // "120:out/a:b.png" is frame 120 and the path "out/a:b.png". "120:" fails for its
                // empty path and ":a.png" for its empty number.
                const char* colon = std::strchr(value, ':');
                long frame;
                if (!colon || colon[1] == '\0' || !ParseLong(std::string(value, colon).c_str(), &frame)) {
                    *error = std::string("--capture needs N:FILE.png, not ") + value;
                    return false;
                }
                // A multimap, so one frame can be written to several files.
                options->captures.emplace(frame, colon + 1);
            }
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    // A negative count here means --frames was not given. Random play would have no end without
    // it, since there is no script to take a length from.
    if (options->random && (!options->inputPath.empty() || options->frames < 0)) {
        *error = "--random takes --frames N and no --input";
        return false;
    }
    // --frames without --input is allowed: the script stays empty and the devices idle.
    if (options->frames < 0 && options->inputPath.empty()) {
        *error = "give --frames N or an --input script to say how long to run";
        return false;
    }
    return true;
}

bool LoadReplayScript(const std::string& path, ReplayScript* script, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    // An empty file makes this insertion set failbit on text, which does no harm: str() still
    // returns an empty string for Parse.
    text << in.rdbuf();
    if (!script->Parse(text.str(), error)) {
        *error = path + ", " + *error;
        return false;
    }
    return true;
}
