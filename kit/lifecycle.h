// The kit's lifecycle (lifecycle.cpp): whether KitInit has run and
// KitShutdown not since, for the settings that can only be made before.
#pragma once

namespace kit {
bool KitStarted();
}  // namespace kit
