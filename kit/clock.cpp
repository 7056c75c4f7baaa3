/*
 * Tells the time from one of two sources chosen by a single flag: the steady clock measured from
 * program start-up, or a number that moves only when told to. The tick and millisecond readings
 * derive from ClockNowMsExact, so they switch source together. Sleeping on the virtual source adds
 * to its number and returns at once.
 */
#include "kit/backend.h"
#include "kit/clock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "kit/kit.h"

namespace kit {
namespace {

bool virtualClock = false;
double virtualNowMs = 0.0;
const auto realOrigin = std::chrono::steady_clock::now();

}  // namespace

double ClockNowMsExact() {
    if (virtualClock) return virtualNowMs;
    auto elapsed = std::chrono::steady_clock::now() - realOrigin;
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

int64_t ClockNowMs() { return static_cast<int64_t>(ClockNowMsExact()); }

double TickMsExact() {
    const double now = ClockNowMsExact();
    const double whole = std::floor(now);
    // Only the whole part can be masked, so the fraction is split off first and added back:
    // 2147483648.25 becomes 0.25.
    return static_cast<double>(static_cast<int64_t>(whole) & 0x7FFFFFFF) + (now - whole);
}

void SleepMsExact(double ms) {
    // Written this way round, the test turns away NaN as well as zero and negative waits.
    if (!(ms > 0)) return;
    if (virtualClock) {
        virtualNowMs += ms;
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
    }
}

void UseVirtualClock(int64_t startMs) {
    virtualClock = true;
    virtualNowMs = static_cast<double>(startMs);
}
void UseRealClock() { virtualClock = false; }
bool UsingVirtualClock() { return virtualClock; }
void AdvanceVirtualClock(double ms) {
    if (virtualClock && ms > 0) virtualNowMs += ms;
}
void SetVirtualClock(double ms) { virtualNowMs = ms; }

}  // namespace kit

int GetTickMs() { return static_cast<int>(kit::ClockNowMs() & 0x7FFFFFFF); }

int SleepMs(int ms) {
    if (ms <= 0) return 0;
    if (kit::UsingVirtualClock()) {
        kit::AdvanceVirtualClock(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return 0;
}

// The virtual clock's wait mixes in place, in a browser as anywhere.
int SleepLetsSoundPlay() { return kit::backend::SoundPlaysDuringWaits() || kit::UsingVirtualClock() ? 1 : 0; }

double kit::MsSinceProcessStart() {
    // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
    std::ifstream file("/proc/self/stat");
    std::string line;
    if (!std::getline(file, line)) return -1;
    // The process name may itself hold spaces or brackets, so fields are counted from the last
    // ')'.
    const size_t name = line.rfind(')');
    if (name == std::string::npos) return -1;
    std::istringstream fields(line.substr(name + 1));
    std::string field;
    // The first field after the name is number 3, so twenty reads leave number 22 in field.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field)) return -1;
    timespec now;
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double startMs = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - startMs;
}
