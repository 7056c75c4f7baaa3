// The kit: the game's platform layer (window, back screen, images, shapes,
// text, sound, pad, pointer, time, files). The game talks to the platform only
// through these functions. Handles are ints; -1 means none, and any call given
// -1, a released handle or a handle of another kind does nothing and returns -1.
#pragma once

#include <cstdint>

namespace kit {
// The back screen's size: the game's coordinates run over it whatever the window.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
}  // namespace kit

// ---- settings made before KitInit -------------------------------------------
int SetWindowTitle(const char* utf8Title);
int SetWindowClassName(const char* className);
int SetArchiveExtension(const char* extension);  // without the dot, e.g. "resource"
int SetArchiveKey(const char* key);              // null: no key
int SetLogFileEnabled(int enabled);              // log lines still reach stderr
int SetScreenMode(int width, int height, int bits, int refreshRate);
int SetDefaultFontType(int fontType);
int SetRunInBackground(int enabled);

// ---- lifetime, window and frame ---------------------------------------------
int KitInit();      // 0 on success, -1 on failure
int KitShutdown();  // 0
constexpr int kBackScreen = -2;
int SetDrawTarget(int screen);  // only kBackScreen is supported
int PumpEvents();               // 0 to continue, -1 once the window was closed
struct KitRect {
    int left, top, right, bottom;
};
int ClearScreen(const KitRect* rect);  // null: the whole back screen, to black
int PresentScreen();
int SetWindowVisible(int visible);

// ---- time and chance ---------------------------------------------------------
int GetTickMs();      // milliseconds, a 31-bit count that wraps
int SleepMs(int ms);  // 0 or less returns at once
// 1 when a SleepMs lets a playing sound go on; 0 in a browser page on its real
// clock, whose sound is mixed only between frames, so a wait for a sound to
// end goes on a frame at a time there.
int SleepLetsSoundPlay();
int RandomUpTo(int maxValue);  // uniform in 0..maxValue

// ---- images and shapes -------------------------------------------------------
int LoadImageFile(const char* path, int notUse3DFlag = 0);
// Cuts allNum tiles of xSize x ySize, row by row, xNum per row; stride 0 means
// the tile size. Writes the handles to handles[0..allNum-1]; 0 or -1.
int LoadImageTiles(const char* path, int allNum, int xNum, int yNum, int xSize, int ySize,
                   int* handles, int notUse3DFlag = 0, int xStride = 0, int yStride = 0);
int GetImageSize(int handle, int* width, int* height);
int DrawImage(int x, int y, int handle, int transFlag);
// The images handles[0..count-1] drawn in turn at (x, y), the whole sequence
// repeats times over: the same pixels as that many DrawImage calls, in the
// time of a few, however high the pile. -1 when no handle is a live image.
int DrawImageCycle(int x, int y, const int* handles, int count, int repeats, int transFlag);
int DrawImageTransformed(int x, int y, double scale, double angle, int handle, int transFlag,
                         int reverseX = 0, int reverseY = 0);
// The sector from startPercent to percent (hundredths of a turn, clockwise from
// 12 o'clock) of the image centred at (cx, cy).
int DrawRadialGauge(int cx, int cy, double percent, int handle, double startPercent = 0.0,
                    double scale = 1.0, int reverseX = 0, int reverseY = 0);
int DrawRect(int x1, int y1, int x2, int y2, unsigned int colour, int fill);  // x2, y2 exclusive
// A rectangle with corners rounded to radius (at most half its shorter side),
// anti-aliased; x2, y2 exclusive. Outlined, it is a ring one pixel wide.
int DrawRoundRect(int x1, int y1, int x2, int y2, int radius, unsigned int colour, int fill);
int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int colour, int fill);
int SetBlendMode(int mode, int param);  // 0 opaque; 1 alpha with param/255 (clamped)
int SetDrawBrightness(int r, int g, int b);
int ReleaseImage(int handle);
int ReleaseAllImages();

// ---- text ----------------------------------------------------------------------
constexpr int kDefaultFont = -2;
int LoadFontFile(const char* path, int edgeSize = 0);
int DrawFontText(int x, int y, const char* text, unsigned int colour, int fontHandle,
                 unsigned int edgeColour = 0, int vertical = 0);
int DrawFontTextF(int x, int y, unsigned int colour, int fontHandle, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int MeasureFontTextF(int fontHandle, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// 1 when the font file has a glyph for every character of the text, else 0.
int CanDrawFontText(int fontHandle, const char* text);
int ReleaseFont(int handle);  // releases a handle of any kind
int ReleaseAllFonts();
int SetDefaultFontSize(int size);  // -1 means 16
int DrawDefaultText(int x, int y, const char* text, unsigned int colour,
                    unsigned int edgeColour = 0);
int MeasureDefaultText(const char* text);  // the widest line's width at the current size
int DrawDefaultTextF(int x, int y, unsigned int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// ---- sound --------------------------------------------------------------------
constexpr int kPlayOnce = 1;  // in the background
constexpr int kPlayLoop = 3;
int LoadSoundFile(const char* path, int buffers = 3, int unionHandle = -1);
int PlaySound(int handle, int playType, int fromTop = 1);
int IsSoundPlaying(int handle);  // 1 playing, 0 not, -1 bad handle
int StopSound(int handle, int unused = 0);
int SetSoundVolume(int volume, int handle);  // 255 nominal; above is louder
int ReleaseSound(int handle);
int ReleaseAllSounds();

// ---- files -------------------------------------------------------------------
// After writing a file the player keeps: makes it last where the platform
// holds files in memory until told (a browser page's store). 0.
int KeepSavedFiles();

// ---- input --------------------------------------------------------------------
constexpr int kInputPad1 = 0x1001;
struct PadRecord {  // 26 bytes, the XInput-like layout the game expects
    uint8_t buttons[16];
    uint8_t leftTrigger, rightTrigger;
    int16_t leftX, leftY, rightX, rightY;
};
static_assert(sizeof(PadRecord) == 26, "pad record is 26 bytes");
// The byte of PadRecord::buttons for each button: the bit order of the XInput
// button word (10 and 11 are no button).
namespace PadButton {
enum : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Start = 4,
    Back = 5,
    LeftStick = 6,
    RightStick = 7,
    LeftShoulder = 8,
    RightShoulder = 9,
    A = 12,
    B = 13,
    X = 14,
    Y = 15,
};
}  // namespace PadButton
int ReadGamepad(int inputType, PadRecord* record);  // 0, or -1 with a zeroed record
int IsKeyDown(int scanCode);                         // 1 = Escape
// While on, what the player types (an input method's composed text too) is
// kept for TakeTypedText, and the keys that type (letters, space) stop
// standing in for pad buttons; arrows, Enter and the mouse still do.
int SetTextInputEnabled(int enabled);
// Moves the text typed since the last call into buffer as UTF-8, NUL ended,
// Backspace as '\b', whole characters only (the rest waits); its length, or
// -1 without a buffer.
int TakeTypedText(char* buffer, int capacity);
int GetPointerPosition(int* x, int* y);              // back-screen pixels
int SetPointerPosition(int x, int y);
