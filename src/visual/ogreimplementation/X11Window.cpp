// X11 on its own: its headers define macros (None, Bool, Status) that clash with OGRE's.
#include "visual/ogreimplementation/X11Window.h"

#include <X11/Xlib.h>

namespace velk::visual::ogreimplementation {

namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

void ResizeX11Window(void* display, unsigned long window, unsigned width, unsigned height) {
    auto* xDisplay = static_cast<Display*>(display);
    XResizeWindow(xDisplay, window, width, height);
    XSync(xDisplay, False);
}

void NameX11Window(void* display, unsigned long window, const char* name) {
    XStoreName(static_cast<Display*>(display), window, name);
    XFlush(static_cast<Display*>(display));
}

void SyncX11Display(void* display) { XSync(static_cast<Display*>(display), False); }

void DestroyX11Window(void* display, unsigned long window) {
    auto* xDisplay = static_cast<Display*>(display);
    // Errors of earlier requests still go to the program's own handler; only this request's
    // (BadWindow, when the host took the window with it) is ignored.
    XSync(xDisplay, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    XDestroyWindow(xDisplay, window);
    XSync(xDisplay, False);
    XSetErrorHandler(previous);
}

bool CanOpenX11Display() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace velk::visual::ogreimplementation
