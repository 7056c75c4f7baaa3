// Temporary: kit operations whose real versions have not landed yet. Each
// block is deleted by the change that implements it; none of these is done.
#include <cstdarg>

#include "kit/kit.h"
#include "kit/platform.h"

