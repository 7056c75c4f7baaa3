// What differs between the desktop and the browser, behind one small
// contract: backend_desktop.cpp and backend_web.cpp each implement all of it,
// and the build compiles the one for its platform (as it does every file
// ending in _desktop or _web). The rest of the kit and the game ask here
// instead of asking which platform they run on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::backend {

// ---- threads ------------------------------------------------------------------
// Whether helper threads run at all (a browser build without them has none:
// preloads are skipped and each load does its own work).
bool HasThreads();
// The cores the drawing's band helper may count on.
unsigned Cores();
// Puts the calling helper thread below the frame's thread, where the
// platform lets a thread do that.
void LowerThisThreadsPriority();

// ---- frames and waits -----------------------------------------------------------
// Whether SleepMs lets a playing sound go on: not in a browser page, whose
// sound is only mixed between frames (so a wait for a sound to end must go on
// a frame at a time there).
bool SoundPlaysDuringWaits();
// Calls step on every display refresh until it returns false. On the
// desktop a loop on this stack; in a browser page the page calls, and this
// never returns (the stack is unwound).
void CallOnEveryRefresh(std::function<bool()> step);
// Whether the program's frames are driven by CallOnEveryRefresh (a browser
// page) rather than a loop that sleeps.
bool FramesComeFromThePage();

// ---- files --------------------------------------------------------------------
// Makes a file just saved last: a browser page's files live in memory until
// copied to the page's lasting store.
void KeepSavedFile();
// Where the game's data was placed for it before it started (a browser
// page's files), or empty when it is to be found beside the program.
std::string PlacedDataFolder();
// The player's folder for the game's files when the platform fixes it (a
// browser page's lasting store), or empty to use the user's data folder.
std::string FixedPlayerFolder();

// ---- the window -----------------------------------------------------------------
// The window's size out of full screen.
void WindowedSize(int* width, int* height);
// True when the platform took the full screen toggle itself (a page's full
// screen, which the browser leaves on Escape); false to toggle the window.
bool ToggleOwnFullScreen();
// Whether a shown window is on the screen at once (a page's canvas), rather
// than once the window system exposes it (what is sent before is lost).
bool WindowOnScreenWhenShown();

// ---- text -------------------------------------------------------------------------
// A face the default font may use, best first.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
    // Whether it has a character, when that is known without opening it;
    // empty: open it and look.
    std::function<bool(char32_t)> covers;
};
// The faces, or none with the reason in *why.
std::vector<FontFace> DefaultFontFaceFiles(std::string* why);
// Whether the C library's iconv converts code page 932 (else our own table does).
bool IconvHasCodePage932();

// ---- input ----------------------------------------------------------------------------
// Sets the pad record's button bytes of every on-screen button of a browser
// page held now or pressed since the last call (a tap shorter than a frame
// still counts once): a touch screen's stand-in for the pad. A desktop touch
// screen reaches the game as SDL's mouse and has none.
void AddTouchButtons(uint8_t buttons[16]);

// ---- the page -----------------------------------------------------------------------
// A browser page's test hooks: whether it asked for trace lines, a trace
// line for its console, and an event it listens for ("gameStarted").
// Nothing happens on the desktop.
bool PageWantsTrace();
void TracePage(const std::string& line);
void TellPage(const char* event);

}  // namespace kit::backend
