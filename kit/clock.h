// The kit's clock: real monotonic time in the game, virtual time in the
// headless runner and in tests, where SleepMs advances the clock instead of
// waiting. Sounds and pacing both follow this clock.
#pragma once

#include <cstdint>

namespace kit {

// Milliseconds since the clock's origin, full width (GetTickMs wraps this to 31 bits).
int64_t ClockNowMs();
// Fractional milliseconds, for audio positions.
double ClockNowMsExact();

// GetTickMs with its fraction, wrapping at the same 2^31 ms, so the frame
// clock's deadlines lose nothing to whole milliseconds.
double TickMsExact();
// Waits ms, fraction included; the virtual clock moves by exactly ms.
void SleepMsExact(double ms);

// Switches to virtual time starting at startMs; the kit then never waits for real.
void UseVirtualClock(int64_t startMs = 0);
void UseRealClock();
bool UsingVirtualClock();
// Moves virtual time forward (a no-op on the real clock).
void AdvanceVirtualClock(double ms);
// Sets virtual time outright, also backwards, for tests of clock wrap-around.
void SetVirtualClock(double ms);

// Real milliseconds since the process started (exec included), or -1 when
// the system does not tell; for the start-up figure in the log.
double MsSinceProcessStart();

}  // namespace kit
