// The browser's side of backend.h: frames on the page's display refresh, the
// page's own full screen and lasting store, the faces the page brings, our
// own code-page-932 table, threads only in the threaded build, and the
// page's on-screen buttons.
#include "kit/backend.h"

#include <emscripten.h>

#include <iterator>
#include <thread>

#include "kit/draw/backscreen.h"

// The page keeps its buttons as bit masks by pad button index.
EM_JS(int, ReadPageTouchButtons, (), {
    var pad = Module.touchPad;
    if (!pad) return 0;
    var held = pad.down | pad.tapped;
    pad.tapped = 0;
    return held;
});

namespace kit::backend {

#ifdef __EMSCRIPTEN_PTHREADS__
bool HasThreads() { return true; }
unsigned Cores() { return std::thread::hardware_concurrency(); }
#else
bool HasThreads() { return false; }
unsigned Cores() { return 1; }
#endif
void LowerThisThreadsPriority() {}  // a browser's workers have no priority to lower

bool SoundPlaysDuringWaits() { return false; }

namespace {
void CallStep(void* step) {
    if (!(*static_cast<std::function<bool()>*>(step))()) emscripten_cancel_main_loop();
}
}  // namespace

void CallOnEveryRefresh(std::function<bool()> step) {
    static std::function<bool()> kept;
    kept = std::move(step);
    emscripten_set_main_loop_arg(CallStep, &kept, 0, 1);
}
bool FramesComeFromThePage() { return true; }

// The page copies its in-memory files to IndexedDB when told.
void KeepSavedFile() { EM_ASM(if (Module.rankingSaved) Module.rankingSaved();); }
// The page has placed the data in /game and mounted the player's lasting
// store (IndexedDB) at /save before the program starts.
std::string PlacedDataFolder() { return "/game"; }
std::string FixedPlayerFolder() { return "/save"; }

// The canvas keeps the back screen's size; the page scales it.
void WindowedSize(int* width, int* height) {
    *width = kScreenWidth;
    *height = kScreenHeight;
}
bool ToggleOwnFullScreen() {
    EM_ASM(if (Module.toggleFullscreen) Module.toggleFullscreen(););
    return true;
}
bool WindowOnScreenWhenShown() { return true; }

// The same files at the same paths as on a Debian desktop: the web page
// places them there, and the wasm runner under node reads the host's own.
std::vector<FontFace> DefaultFontFaceFiles(std::string*) {
    return {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0, "IPAGothic", {}},
            {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "DejaVu Sans", {}}};
}

// This C library's iconv has no code page 932.
bool IconvHasCodePage932() { return false; }

void AddTouchButtons(uint8_t buttons[16]) {
    const int held = ReadPageTouchButtons();
    for (int i = 0; i < 16; ++i)
        if (held & (1 << i)) buttons[i] = 1;
}

bool PageWantsTrace() { return EM_ASM_INT(return Module.traceScenes ? 1 : 0;) != 0; }
void TracePage(const std::string& line) { EM_ASM(console.log(UTF8ToString($0)), line.c_str()); }
void TellPage(const char* event) {
    EM_ASM(
        {
            const name = UTF8ToString($0);
            if (Module[name]) Module[name]();
        },
        event);
}

}  // namespace kit::backend
