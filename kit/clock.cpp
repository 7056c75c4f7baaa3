#include "kit/clock.h"

#include <chrono>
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
