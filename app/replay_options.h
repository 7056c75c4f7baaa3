// The headless runner's command line: what to run, for how long, and what to
// write and measure on the way.
#pragma once

#include <map>
#include <string>

#include "app/replay_input.h"

struct ReplayOptions {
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
    std::string language;
    bool fullScreen = false;
    bool drawEveryFrame = false;
    std::string frameHashesPath;
};

extern const char* const kReplayUsage;

// False with the reason in *error, or with an empty *error for --help.
bool ParseReplayOptions(int argc, char** argv, ReplayOptions* options, std::string* error);

// Reads and parses the input script at path; false with the reason in *error.
bool LoadReplayScript(const std::string& path, ReplayScript* script, std::string* error);
