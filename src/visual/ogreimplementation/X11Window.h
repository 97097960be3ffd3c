#pragma once

namespace velk::visual::ogreimplementation {

// The few X11 operations the view does on its render window itself, where OGRE 1.12 leaves them
// out. display is the render window's Display* (its custom attribute "XDISPLAY"), window its X
// window (custom attribute "WINDOW").

// Gives a top-level window a new client size (pixels) and returns once the X server has done it.
// OGRE's RenderWindow::resize only changes what OGRE believes the size of a top-level window to
// be; the view resizes its own window here and then lets OGRE read the size back.
void ResizeX11Window(void* display, unsigned long window, unsigned width, unsigned height);

// Gives a window a name (WM_NAME), by which tools that drive the program from outside (xdotool,
// the end-to-end tests) find it. OGRE leaves a window it makes inside a host without one.
void NameX11Window(void* display, unsigned long window, const char* name);

// Returns once the X server has carried out every request sent on the display. OGRE resizes a
// window inside a host without flushing: if the host window were destroyed before that request
// went out, the X server would answer it with an error that ends the program.
void SyncX11Display(void* display);

// Destroys the window OGRE made inside a host window, which OGRE leaves behind when it destroys
// the render window. A window already gone with its host is no error.
void DestroyX11Window(void* display, unsigned long window);

// Whether the X display named by DISPLAY can be opened (the render system needs one).
bool CanOpenX11Display();

} // namespace velk::visual::ogreimplementation
