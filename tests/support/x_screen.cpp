/*
 * Both functions open their own connection to the named display, copy what they need out of Xlib's
 * memory, then free that memory and close the connection before returning. One turns the root
 * window into RGBA bytes, the other a window's title into UTF-8. A failure gives false and a
 * reason in *why.
 */
#include "tests/support/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testscreen {

bool GrabXScreen(const std::string& display, kit::RgbaPicture* picture, std::string* why) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        *why = "cannot open display " + display;
        return false;
    }
    Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, root, &attributes);
    XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(x);
        *why = "cannot read the screen of " + display;
        return false;
    }
    picture->width = attributes.width;
    picture->height = attributes.height;
    picture->rgba.resize(static_cast<size_t>(picture->width) * picture->height * 4);
    uint8_t* out = picture->rgba.data();
    for (int y = 0; y < picture->height; ++y)
        for (int px = 0; px < picture->width; ++px, out += 4) {
            const unsigned long p = XGetPixel(image, px, y);
            // Shifting by the mask's count of trailing zeros brings the channel down to the low
            // byte: with a green mask of 0xFF00, pixel 0x123456 gives 0x3400, then 0x34.
            out[0] = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            out[1] = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out[2] = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            out[3] = 255;
        }
    XDestroyImage(image);
    XCloseDisplay(x);
    return true;
}

}  // namespace testscreen

namespace testscreen {

bool ReadLegacyWindowTitle(const std::string& display, unsigned long window, std::string* utf8, std::string* why) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        *why = "cannot open display " + display;
        return false;
    }
    XTextProperty property{};
    bool ok = XGetWMName(x, window, &property) != 0;
    if (!ok) *why = "the window has no WM_NAME";
    char** list = nullptr;
    int count = 0;
    // Only a negative result is an error; a positive one counts characters that could not be
    // converted, and the list is still filled.
    if (ok && Xutf8TextPropertyToTextList(x, &property, &list, &count) < Success) {
        *why = "WM_NAME cannot be decoded";
        ok = false;
    }
    // An empty list leaves *utf8 as it was and still returns true.
    if (ok && count > 0) *utf8 = list[0];
    if (list) XFreeStringList(list);
    if (property.value) XFree(property.value);
    XCloseDisplay(x);
    return ok;
}

}  // namespace testscreen
