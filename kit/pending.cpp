// Temporary: kit operations whose real versions have not landed yet. Each
// block is deleted by the change that implements it; none of these is done.
#include <cstdarg>

#include "kit/kit.h"
#include "kit/platform.h"

// ---- font data files (font files) ----
int LoadFontFile(const char*, int) { return -1; }
int DrawFontText(int, int, const char*, unsigned int, int, unsigned int, int) { return -1; }
int DrawFontTextF(int, int, unsigned int, int, const char*, ...) { return -1; }
int MeasureFontTextF(int, const char*, ...) { return -1; }
int ReleaseFont(int) { return -1; }
int ReleaseAllFonts() { return 0; }
