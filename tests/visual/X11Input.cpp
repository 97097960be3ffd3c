// X11 on its own: its headers define macros (None, Bool, Status) that clash with OGRE's.
#include "X11Input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velk::visual::test {

// Each call opens its own display connection; the press and release differ only in type, and XSync
// delivers both before the connection closes.
bool SendKeyStroke(unsigned long window, unsigned long keySymbol) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, keySymbol);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Does nothing when no display can be opened; XSync makes the resize reach the server before
// returning.
void ResizeWindow(unsigned long window, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    XCloseDisplay(display);
}

// The display is stored even when null, so the destructor can tell that there is nothing to clean
// up.
HostWindow::HostWindow(int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    m_Display = display;
    if (!display)
        return;
    m_Window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, 0);
    // Mapped and synced so the window exists on the server before its handle is passed to a view.
    XMapWindow(display, m_Window);
    XSync(display, False);
}

HostWindow::~HostWindow() {
    auto* display = static_cast<Display*>(m_Display);
    if (!display)
        return;
    XDestroyWindow(display, m_Window);
    XCloseDisplay(display);
}

void HostWindow::Resize(int width, int height) { ResizeWindow(m_Window, width, height); }

// Returns -1 when the tree cannot be queried; the child list returned by X is freed once it has
// been counted.
int HostWindow::CountChildren() const {
    auto* display = static_cast<Display*>(m_Display);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, m_Window, &root, &parent, &children, &count))
        return -1;
    if (children)
        XFree(children);
    return static_cast<int>(count);
}

} // namespace velk::visual::test
