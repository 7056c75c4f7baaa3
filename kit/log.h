// The kit's log: every line goes to standard error, so a player who starts the
// game from a terminal sees why a file failed; a log file only when enabled.
#pragma once

namespace kit {
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogFileEnabled();
}  // namespace kit
