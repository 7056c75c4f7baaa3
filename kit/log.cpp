#include "kit/log.h"

#include <cstdarg>
#include <cstdio>

#include "kit/kit.h"

namespace kit {
namespace {
bool logFileEnabled = false;  // the game always turns it off; stderr is enough here
}

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("[kit] ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

bool LogFileEnabled() { return logFileEnabled; }

}  // namespace kit

int SetLogFileEnabled(int enabled) {
    kit::logFileEnabled = enabled != 0;
    return 0;
}
