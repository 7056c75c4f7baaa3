// The kit's window on SDL2: settings made before KitInit, the window, the
// way the back screen reaches it (a GPU renderer's streaming texture, or the
// window's own surface where OpenGL would only be a software rasteriser),
// presenting it letterboxed with smooth scaling, the full screen toggle and
// the event pump. Headless mode skips the window altogether.
#include "kit/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/draw/backscreen.h"
#include "kit/draw/changed_rows.h"
#include "kit/draw/frame_record.h"
#include "kit/clock.h"
#include "kit/window/input.h"
#include "kit/window/scale_to_window.h"
#include "kit/kit.h"
#include "kit/log.h"
#include "kit/platform.h"
#include "kit/preload_queue.h"
#include "kit/sound/sound.h"
#include "kit/window/x11_watch.h"

namespace kit {
namespace {

struct Settings {
    std::string title = "PitaPitaBox";
    std::string className;
    bool runInBackground = false;
    bool startWindowed = false;
    bool headless = false;
} settings;

struct WindowState {
    SDL_Window* window = nullptr;
    // Either a renderer with its texture, or neither and the window surface.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* backScreen = nullptr;  // the back screen's pixels, for blits to the window surface
    bool fullscreen = false;
    bool visible = false;
    bool closed = false;
    bool opened = false;  // between OpenWindow and CloseWindow, a window or not
    bool shownOnce = false;
    // The server has shown the mapped window (its first Expose): only what is
    // presented from then on reaches the screen.
    bool exposed = false;
    bool firstFrameLogged = false;
    // The window lost or never had the last picture (resized, exposed): the
    // next frame is sent even when its drawing is unchanged.
    bool presentNeeded = true;
    // The back screen lives in the window surface's pixels (MoveBackScreen).
    bool drawingInSurface = false;
    // The surface the last frame was scaled into whole or in part, with its
    // size, so the next may rescale only its changed rows; null when it must
    // be rescaled whole.
    SDL_Surface* scaledInto = nullptr;
    SDL_Rect scaledSize{};
    // The window's size when it last went full screen, which leaving full
    // screen gives back; 0 while it never had one.
    int windowedWidth = 0, windowedHeight = 0;
} state;

// Once SDL has found the window surface outdated (the window's size changed,
// and more), its next SDL_GetWindowSurface frees it: the back screen moves
// out first, while its memory is still there.
void LeaveWindowSurface() {
    if (!state.drawingInSurface) return;
    MoveBackScreen(nullptr);
    state.drawingInSurface = false;
}

void SetFullscreen(bool fullscreen) {
    if (backend::ToggleOwnFullScreen()) return;
    if (!state.window || fullscreen == state.fullscreen) return;
    LeaveWindowSurface();
    if (fullscreen) SDL_GetWindowSize(state.window, &state.windowedWidth, &state.windowedHeight);
    // Made desktop-sized first, as at start: with no window manager to honour
    // the full screen request SDL would take the window for desktop-sized
    // while it stays as it was, showing a corner of the picture unscaled.
    SDL_Rect desktop;
    if (fullscreen && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(state.window), &desktop) == 0) {
        SDL_SetWindowPosition(state.window, desktop.x, desktop.y);
        SDL_SetWindowSize(state.window, desktop.w, desktop.h);
    }
    if (SDL_SetWindowFullscreen(state.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log("cannot switch full screen: %s", SDL_GetError());
        return;
    }
    state.fullscreen = fullscreen;
    state.presentNeeded = true;
    state.scaledInto = nullptr;
    if (!fullscreen) {
        // The size it had before (the default one if it started full screen),
        // centred rather than put back at its place: under a window manager
        // SDL's position lands a title bar lower each time.
        int w = state.windowedWidth, h = state.windowedHeight;
        if (w <= 0 || h <= 0) backend::WindowedSize(&w, &h);
        SDL_SetWindowSize(state.window, w, h);
        SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

// The largest rectangle of the back screen's shape centred in width x height.
SDL_Rect FitRect(int width, int height) {
    double scale = std::min(static_cast<double>(width) / kScreenWidth, static_cast<double>(height) / kScreenHeight);
    int w = static_cast<int>(kScreenWidth * scale + 0.5), h = static_cast<int>(kScreenHeight * scale + 0.5);
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

void UpdateLetterbox() {
    int w, h;
    SDL_GetWindowSize(state.window, &w, &h);
    SDL_Rect r = FitRect(w, h);
    SetLetterbox(Letterbox{static_cast<double>(r.x), static_cast<double>(r.y),
                           static_cast<double>(r.w) / kScreenWidth});
}

// Mesa's rasterisers that run on the CPU: through them a present costs most
// of a core, several times what a plain copy to the window costs.
bool SoftwareOpenGl(const char* glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "lavapipe"})
        if (SDL_strstr(glRenderer, name)) return true;
    return false;
}

// The renderer's GL_RENDERER text, or "" when it is not an OpenGL one. The
// renderer's context is current right after it was created.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A GPU renderer where one exists; null when the window surface is the
// faster way: no renderer at all, or OpenGL on the CPU. A renderer the user
// asked SDL for by name is taken as it is.
SDL_Renderer* ChooseRenderer(std::string* why) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // Making an OpenGL context only to find it runs on the CPU costs a tenth of a second or more.
    if (!(asked && *asked) && X11OpenGlIsSoftware(state.window)) {
        *why = "the X server offers no direct rendering, so OpenGL would run on the CPU";
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        *why = std::string("no accelerated renderer (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    const std::string gl = GlRendererName(renderer);
    *why = std::string(info.name) + (gl.empty() ? "" : " on " + gl);
    if (asked && *asked) return renderer;
    if (!gl.empty() && SoftwareOpenGl(gl.c_str())) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return renderer;
}

bool UseWindowSurface() {
    // Without this SDL would back the window surface with an OpenGL texture of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(state.window)) {
        Log("cannot draw into the window: %s", SDL_GetError());
        return false;
    }
    state.backScreen = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(BackScreenForReading()), kScreenWidth, kScreenHeight, 32,
                                                          kScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (!state.backScreen) Log("cannot wrap the back screen: %s", SDL_GetError());
    return state.backScreen != nullptr;
}

bool CreateWindow() {
    // X11 and Wayland take the window's class from these; a user's own choice wins.
    if (!settings.className.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", settings.className.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", settings.className.c_str(), 0);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the frame loop paces itself
    // A game that keeps running in the background keeps reading its pad there too.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, settings.runInBackground ? "1" : "0");
    // The game reads no typed text, yet opening X's input method parses the
    // locale's whole compose table first: a tenth of a second at start.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Log("cannot start the video: %s", SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log("no gamepad support: %s", SDL_GetError());
    int w, h;
    backend::WindowedSize(&w, &h);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_DisplayMode desktop;
    if (!settings.startWindowed) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Desktop-sized from the start, so it covers the screen even where no
        // window manager honours the full screen request.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            w = desktop.w;
            h = desktop.h;
        }
    }
    state.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!state.window) {
        Log("cannot open the window: %s", SDL_GetError());
        return false;
    }
    state.fullscreen = !settings.startWindowed;
    SDL_SetWindowMinimumSize(state.window, kScreenWidth / 8, kScreenHeight / 8);
    // Nothing is shown on the offscreen driver (tests), so it skips loading OpenGL.
    bool offscreen = SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    std::string why = "offscreen video";
    if (!offscreen) state.renderer = ChooseRenderer(&why);
    if (state.renderer) {
        state.texture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          kScreenWidth, kScreenHeight);
        if (!state.texture) {
            Log("cannot make the screen texture: %s", SDL_GetError());
            return false;
        }
        Log("presenting through the renderer: %s", why.c_str());
    } else {
        if (!UseWindowSurface()) return false;
        Log("presenting through the window surface: %s", why.c_str());
    }
    WatchX11Window(state.window);
    SetX11LegacyTitle(state.window, settings.title.c_str());
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own hand
    UpdateLetterbox();
    return true;
}

void DestroyWindow() {
    LeaveWindowSurface();
    if (state.backScreen) SDL_FreeSurface(state.backScreen);
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    SettleX11Errors();
    SDL_Quit();
    StopWatchingX11Window();
    state = WindowState{};
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        state.closed = true;
        break;
    case SDL_SYSWMEVENT:
        if (X11WindowGone(event)) state.closed = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) state.closed = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateLetterbox();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) state.exposed = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_RESTORED)
            state.presentNeeded = true;
        // SDL may have made the window a new surface, whatever its address.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) state.scaledInto = nullptr;
        break;
    default:
        break;
    }
    if (HandleInputEvent(event) == InputAction::ToggleFullscreen) SetFullscreen(!state.fullscreen);
}

// The runs of changed bands as rows of the back screen.
std::vector<RowSpan> ChangedSpans(const RowBands& bands) {
    std::vector<RowSpan> spans;
    for (int b = 0; b < kBands; ++b) {
        if (!bands[b]) continue;
        const int from = b * kBandRows, to = std::min(kScreenHeight, from + kBandRows);
        if (!spans.empty() && spans.back().to == from) {
            spans.back().to = to;
        } else {
            spans.push_back({from, to});
        }
    }
    return spans;
}

// Sends the given rows of the window surface, all of them for an empty list.
int SendRows(const std::vector<SDL_Rect>& rects) {
    const int result = rects.empty() ? SDL_UpdateWindowSurface(state.window)
                                     : SDL_UpdateWindowSurfaceRects(state.window, rects.data(), static_cast<int>(rects.size()));
    return result == 0 ? 0 : -1;
}

// Sends the back screen's changed bands (all of them when `changed` is full)
// to the window surface, scaled and letterboxed.
int PresentToSurface(const RowBands& changed) {
    const bool whole = changed.all();
    std::vector<SDL_Rect> rects;
    if (state.drawingInSurface) {
        // SDL refuses to show an outdated surface (without freeing it): that
        // is the one safe way to learn it is outdated.
        BackScreenForReading();  // carries out the drawings still queued
        if (!whole)
            for (const RowSpan& span : ChangedSpans(changed)) rects.push_back({0, span.from, kScreenWidth, span.to - span.from});
        if (SendRows(rects) == 0) return 0;
        LeaveWindowSurface();
        rects.clear();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (!surface || !state.backScreen) return -1;
    SDL_Rect target = FitRect(surface->w, surface->h);
    // At the back screen's own size and layout the game draws straight into
    // the window surface, once the window shows it: a frame is then shown
    // without a copy.
    if (state.shownOnce && surface->w == kScreenWidth && surface->h == kScreenHeight &&
        surface->pitch == kScreenWidth * 4 && surface->format->format == SDL_PIXELFORMAT_RGB888) {
        MoveBackScreen(static_cast<uint32_t*>(surface->pixels));
        state.drawingInSurface = true;
        state.scaledInto = nullptr;
        return SendRows(rects);
    }
    if (state.backScreen->pixels != BackScreenForReading()) return -1;
    const bool scaled = surface->format->format == SDL_PIXELFORMAT_RGB888 &&
                        !(target.w == kScreenWidth && target.h == kScreenHeight);
    // The surface holds the last frame scaled, bars and all, unless it is another one now.
    const bool partial = !whole && scaled && state.scaledInto == surface && state.scaledSize.w == surface->w &&
                         state.scaledSize.h == surface->h;
    state.scaledInto = nullptr;
    int result = 0;
    if (partial) {
        const ScaleTarget to{static_cast<uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                             target.x, target.y, target.w, target.h};
        for (const RowSpan& span : ChangedSpans(changed)) {
            RowSpan rows;
            if (!ScaleToWindow(BackScreenForReading(), kScreenWidth, kScreenHeight, to, span, &rows)) return -1;
            if (rows.from >= rows.to) continue;
            if (!rects.empty() && rects.back().y + rects.back().h >= target.y + rows.from) {
                rects.back().h = target.y + rows.to - rects.back().y;
            } else {
                rects.push_back({target.x, target.y + rows.from, target.w, rows.to - rows.from});
            }
        }
        state.scaledInto = surface;
        if (rects.empty() || !state.shownOnce) return 0;
        return SendRows(rects);
    }
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    SDL_Rect bars[2] = {{0, 0, surface->w, target.y}, {0, 0, target.x, surface->h}};
    if (target.y > 0) {
        SDL_FillRect(surface, &bars[0], black);
        bars[0].y = target.y + target.h;
        bars[0].h = surface->h - bars[0].y;
        SDL_FillRect(surface, &bars[0], black);
    }
    if (target.x > 0) {
        SDL_FillRect(surface, &bars[1], black);
        bars[1].x = target.x + target.w;
        bars[1].w = surface->w - bars[1].x;
        SDL_FillRect(surface, &bars[1], black);
    }
    if (!scaled && target.w == kScreenWidth && target.h == kScreenHeight) {
        result = SDL_BlitSurface(state.backScreen, nullptr, surface, &target);
    } else if (scaled) {
        const ScaleTarget to{static_cast<uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                             target.x, target.y, target.w, target.h};
        result = ScaleToWindow(BackScreenForReading(), kScreenWidth, kScreenHeight, to) ? 0 : -1;
        if (result == 0) {
            state.scaledInto = surface;
            state.scaledSize = {0, 0, surface->w, surface->h};
        }
    } else {
        result = SDL_BlitScaled(state.backScreen, nullptr, surface, &target);
    }
    if (result != 0) return -1;
    // Sent to a window not mapped yet, the picture would only be lost; the
    // first show sends it.
    if (!state.shownOnce) return 0;
    return SendRows(rects);
}

// Shows the last presented frame once more (the texture or the window surface still hold it).
void PresentAgain() {
    if (!state.renderer) {
        SDL_UpdateWindowSurface(state.window);
        return;
    }
    int w, h;
    SDL_GetRendererOutputSize(state.renderer, &w, &h);
    SDL_Rect target = FitRect(w, h);
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    SDL_RenderCopy(state.renderer, state.texture, nullptr, &target);
    SDL_RenderPresent(state.renderer);
}

// Written once the first picture the window shows was sent after the window
// was exposed: one sent before (with the window not yet on screen, or resized
// to full screen after mapping) is lost.
void LogFirstFrameOnce() {
    if (state.firstFrameLogged || !state.shownOnce || !state.exposed) return;
    state.firstFrameLogged = true;
    // Where the process's start is unknown (a browser has no /proc), there is nothing to tell.
    if (const double ms = MsSinceProcessStart(); ms >= 0) Log("first frame shown %.0f ms after the program started", ms);
}

// The last frame once more, at once, where the window lost it.
void PresentLostFrame() {
    if (!state.shownOnce || !state.presentNeeded) return;
    state.presentNeeded = false;
    if (state.renderer) {
        PresentAgain();
    } else if (PresentToSurface(RowBands().set()) != 0) {
        return;
    }
    LogFirstFrameOnce();
}

bool Focused() { return state.window && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_INPUT_FOCUS); }

}  // namespace

SDL_Window* Window() { return state.window; }

bool OpenWindow() {
    state = WindowState{};
    if (!settings.headless && !CreateWindow()) {
        DestroyWindow();
        return false;
    }
    state.opened = true;
    return true;
}

void CloseWindow() {
    if (state.window) {
        DestroyWindow();
    } else {
        state = WindowState{};
    }
}

void SetHeadless(bool headless) {
    settings.headless = headless;
    if (headless) UseVirtualClock(0);
}
bool Headless() { return settings.headless; }
void SetStartWindowed(bool windowed) { settings.startWindowed = windowed; }

}  // namespace kit

int SetWindowTitle(const char* utf8Title) {
    if (!utf8Title) return -1;
    kit::settings.title = utf8Title;
    if (kit::state.window) {
        SDL_SetWindowTitle(kit::state.window, utf8Title);
        kit::SetX11LegacyTitle(kit::state.window, utf8Title);
    }
    return 0;
}

int SetWindowClassName(const char* className) {
    if (!className || kit::state.opened) return -1;  // the class is fixed once the window exists
    kit::settings.className = className;
    return 0;
}

int SetScreenMode(int width, int height, int, int) {
    if (width == kit::kScreenWidth && height == kit::kScreenHeight) return 0;
    kit::Log("screen mode %dx%d is not available; the back screen stays %dx%d", width, height, kit::kScreenWidth,
             kit::kScreenHeight);
    return -1;
}

int SetRunInBackground(int enabled) {
    kit::settings.runInBackground = enabled != 0;
    return 0;
}

int SetDrawTarget(int screen) { return screen == kBackScreen ? 0 : -1; }

int PumpEvents() {
    if (!kit::state.window) return kit::state.closed ? -1 : 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) kit::HandleEvent(event);
    if (kit::X11WindowGone()) kit::state.closed = true;
    if (!kit::state.closed) kit::PresentLostFrame();
    // Paused while another window has the focus, unless asked to keep running.
    while (!kit::settings.runInBackground && !kit::state.closed && kit::state.visible && !kit::Focused()) {
        if (SDL_WaitEventTimeout(&event, 100)) kit::HandleEvent(event);
    }
    return kit::state.closed ? -1 : 0;
}

namespace kit {
namespace {

int PresentBackScreen() {
    const bool unchanged = EndFrameRecord();
    if (!state.window || X11WindowGone()) return 0;
    // The window shows this very picture already.
    if (unchanged && !state.presentNeeded) return 0;
    // A window that lost its picture is sent all of it again.
    const RowBands changed = unchanged || state.presentNeeded ? RowBands().set() : LastChangedRows();
    state.presentNeeded = false;
    if (!state.renderer) {
        const int result = PresentToSurface(changed);
        if (result == 0) LogFirstFrameOnce();
        // Not sent, the rows stay owed: the next frame is sent whole.
        if (result != 0) state.presentNeeded = true;
        return result;
    }
    SDL_UpdateTexture(state.texture, nullptr, BackScreenForReading(), kScreenWidth * 4);
    PresentAgain();
    LogFirstFrameOnce();
    return 0;
}

}  // namespace
}  // namespace kit

int PresentScreen() {
    const int result = kit::PresentBackScreen();
    // Work kept for between frames comes once the picture is handed over.
    kit::DecodeSoundsBetweenFrames();
    kit::PreloadBetweenFrames();
    return result;
}

int SetWindowVisible(int visible) {
    bool show = visible != 0;
    if (!kit::state.window || show == kit::state.visible) return 0;
    if (show) {
        SDL_ShowWindow(kit::state.window);
        SDL_RaiseWindow(kit::state.window);
        // What was presented before the window was mapped never reached the
        // screen: shown again, the first frame appears now, not a frame later.
        if (!kit::state.shownOnce) {
            kit::state.shownOnce = true;
            if (kit::backend::WindowOnScreenWhenShown()) kit::state.exposed = true;
            kit::PresentAgain();
            kit::LogFirstFrameOnce();
        }
    } else {
        SDL_HideWindow(kit::state.window);
    }
    kit::state.visible = show;
    return 0;
}
