// Runs a test in the game's data folder, so scenes load their real pictures
// and sounds, with the sound mixed on the virtual clock instead of a device.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

#include "kit/clock.h"
#include "kit/kit.h"
#include "kit/sound/sound.h"

class InGameData {
public:
    InGameData() {
        char previous[PATH_MAX];
        if (::getcwd(previous, sizeof previous)) previous_ = previous;
        entered_ = ::chdir(PITAPITA_SOURCE_DIR "/data") == 0;
        kit::UseVirtualClock(1000);
        kit::StartAudio(false);
    }
    ~InGameData() {
        ReleaseAllSounds();
        kit::UseRealClock();
        if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) previous_.clear();
    }
    InGameData(const InGameData&) = delete;
    InGameData& operator=(const InGameData&) = delete;

    bool entered() const { return entered_; }

private:
    std::string previous_;
    bool entered_ = false;
};
