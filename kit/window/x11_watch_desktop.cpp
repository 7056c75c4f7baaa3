#include "kit/window/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <initializer_list>

#include "kit/log.h"

namespace kit {
namespace {

::Window watched = 0;
Display* display = nullptr;
bool gone = false;
XErrorHandler previous = nullptr;
XIOErrorHandler previousIo = nullptr;
bool installed = false;

// Xlib's own handler ends the program on any error. Requests naming a window
// that is already gone are expected once another program destroyed ours,
// from the game and from SDL alike (SDL asks after the window's position
// with ids of its own), until the destruction has been seen.
int OnXError(Display* x, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (error->resourceid == watched) gone = true;
        return 0;
    }
    return previous ? previous(x, error) : 0;
}

// Called where Xlib would exit(1) after losing the server: the ranking is
// always on disk already, so the game just ends as if its window was closed.
int OnConnectionLost(Display*) {
    Log("the X server connection is gone; the game ends");
    std::_Exit(0);
}

}  // namespace

void WatchX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched = info.info.x11.window;
    display = info.info.x11.display;
    gone = false;
    previous = XSetErrorHandler(OnXError);
    installed = true;
    previousIo = XSetIOErrorHandler(OnConnectionLost);
    // SDL leaves the window's DestroyNotify to these raw events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool X11WindowGone(const SDL_Event& event) {
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == watched && watched) gone = true;
    }
    return gone;
}

bool X11WindowGone() { return gone; }

void SetX11LegacyTitle(SDL_Window* window, const char* utf8Title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XTextProperty property;
    char* list[] = {const_cast<char*>(utf8Title)};
    // Plain Latin-1 or compound text where the locale's converters can say it
    // all; otherwise UTF8_STRING, which every current reader decodes.
    int converted = Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &property);
    if (converted != Success) {
        if (converted > 0) XFree(property.value);
        if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XUTF8StringStyle, &property) != Success) {
            Log("cannot set the window's legacy title");
            return;
        }
    }
    XSetWMName(info.info.x11.display, info.info.x11.window, &property);
    XFree(property.value);
}

bool X11OpenGlIsSoftware(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    int opcode, event, error;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return false;
    return true;
}

void SettleX11Errors() {
    if (installed && display) XSync(display, False);
}

void StopWatchingX11Window() {
    if (installed) {
        XSetErrorHandler(previous);
        XSetIOErrorHandler(previousIo);
    }
    display = nullptr;
    installed = false;
    previous = nullptr;
    watched = 0;
    gone = false;
}

}  // namespace kit
