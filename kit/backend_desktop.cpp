// The desktop's side of backend.h: SDL's window, fontconfig's faces, glibc's
// iconv, threads at a lower priority, and files that last once written.
#include "kit/backend.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "kit/draw/backscreen.h"

namespace kit::backend {

bool HasThreads() { return true; }
unsigned Cores() { return std::thread::hardware_concurrency(); }

void LowerThisThreadsPriority() {
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(nice + 10, 19));
}

bool SoundPlaysDuringWaits() { return true; }

// No display refresh calls back on the desktop: the nearest thing, a step a
// millisecond apart.
void CallOnEveryRefresh(std::function<bool()> step) {
    while (step()) SDL_Delay(1);
}
bool FramesComeFromThePage() { return false; }

void KeepSavedFile() {}  // synced when it was written
std::string PlacedDataFolder() { return {}; }
std::string FixedPlayerFolder() { return {}; }

// Two thirds of the desktop, at the back screen's shape.
void WindowedSize(int* width, int* height) {
    SDL_DisplayMode mode;
    int w = 1280;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) w = std::max(640, mode.w * 2 / 3);
    *width = w;
    *height = w * kScreenHeight / kScreenWidth;
}
bool ToggleOwnFullScreen() { return false; }
bool WindowOnScreenWhenShown() { return false; }

namespace {

std::string FamilyOf(FcPattern* font) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) return "?";
    return reinterpret_cast<const char*>(family);
}

}  // namespace

// The system's Japanese-capable sans faces in fontconfig's order, which
// knows each face's characters without opening it.
std::vector<FontFace> DefaultFontFaceFiles(std::string* why) {
    std::vector<FontFace> faces;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) {
        *why = "fontconfig knows no font face";
        return faces;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trimmed: a face that adds no character over the ones before it could
    // never be a fallback.
    std::shared_ptr<FcFontSet> set(FcFontSort(nullptr, pattern, FcTrue, nullptr, &result),
                                   [](FcFontSet* s) { if (s) FcFontSetDestroy(s); });
    FcPatternDestroy(pattern);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FontFace face;
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        // Bitmap-only faces come in a few fixed sizes; the game asks for any size.
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
            face.covers = [](char32_t) { return false; };
        } else {
            face.file = reinterpret_cast<const char*>(file);
        }
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        face.family = FamilyOf(font);
        if (!face.covers) {
            face.covers = [set, font](char32_t c) {
                FcCharSet* charset = nullptr;
                return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch &&
                       FcCharSetHasChar(charset, c);
            };
        }
        faces.push_back(std::move(face));
    }
    if (faces.empty()) *why = "fontconfig knows no font face";
    return faces;
}

bool IconvHasCodePage932() { return true; }

void AddTouchButtons(uint8_t*) {}

bool PageWantsTrace() { return false; }
void TracePage(const std::string&) {}
void TellPage(const char*) {}

}  // namespace kit::backend
