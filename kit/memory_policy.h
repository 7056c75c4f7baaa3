// How the game's memory goes back to the system.
#pragma once

namespace kit {

// Large blocks (decoded pictures and sounds, file bytes) are mapped and
// unmapped on their own from now on. glibc otherwise raises its mapping
// threshold after each large free, and later decodings then come from the
// heap, where freed megabytes stay with the process: over an hour of play
// the resident size crept from 146 to over 220 MB.
void ReturnLargeBlocksToTheSystem();

}  // namespace kit
