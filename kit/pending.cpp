// Temporary: kit operations whose real versions have not landed yet. Each
// block is deleted by the change that implements it; none of these is done.
#include <cstdarg>

#include "kit/kit.h"

// ---- screen, images, shapes, input (kit core) ----
int SetWindowTitle(const char*) { return 0; }
int SetWindowClassName(const char*) { return 0; }
int SetScreenMode(int, int, int, int) { return 0; }
int SetRunInBackground(int) { return 0; }
int KitInit() { return 0; }
int KitShutdown() { return 0; }
int SetDrawTarget(int) { return 0; }
int PumpEvents() { return 0; }
int PresentScreen() { return 0; }
int SetWindowVisible(int) { return 0; }
int RandomUpTo(int) { return 0; }
int LoadImageFile(const char*, int) { return -1; }
int LoadImageTiles(const char*, int, int, int, int, int, int*, int, int, int) { return -1; }
int GetImageSize(int, int*, int*) { return -1; }
int DrawImage(int, int, int, int) { return -1; }
int DrawImageTransformed(int, int, double, double, int, int, int, int) { return -1; }
int DrawRadialGauge(int, int, double, int, double, double, int, int) { return -1; }
int DrawRect(int, int, int, int, unsigned int, int) { return 0; }
int DrawTriangle(int, int, int, int, int, int, unsigned int, int) { return 0; }
int ReleaseImage(int) { return -1; }
int ReleaseAllImages() { return 0; }
int ReadGamepad(int, PadRecord* record) {
    *record = PadRecord{};
    return -1;
}
int IsKeyDown(int) { return 0; }
int GetPointerPosition(int* x, int* y) {
    *x = *y = 0;
    return 0;
}
int SetPointerPosition(int, int) { return 0; }

// ---- archive settings (archive) ----
int SetArchiveExtension(const char*) { return 0; }
int SetArchiveKey(const char*) { return 0; }

// ---- font data files (font files) ----
int LoadFontFile(const char*, int) { return -1; }
int DrawFontText(int, int, const char*, unsigned int, int, unsigned int, int) { return -1; }
int DrawFontTextF(int, int, unsigned int, int, const char*, ...) { return -1; }
int MeasureFontTextF(int, const char*, ...) { return -1; }
int ReleaseFont(int) { return -1; }
int ReleaseAllFonts() { return 0; }

// ---- default font (sound and text) ----
int SetDefaultFontType(int) { return 0; }
int SetDefaultFontSize(int) { return 0; }
int DrawDefaultText(int, int, const char*, unsigned int, unsigned int) { return 0; }
int DrawDefaultTextF(int, int, unsigned int, const char*, ...) { return 0; }

// ---- sound (sound and text) ----
int LoadSoundFile(const char*, int, int) { return -1; }
int PlaySound(int, int, int) { return -1; }
int IsSoundPlaying(int) { return -1; }
int StopSound(int, int) { return -1; }
int SetSoundVolume(int, int) { return -1; }
int ReleaseSound(int) { return -1; }
int ReleaseAllSounds() { return 0; }
