#pragma once

#include <functional>

class wxWindow;

// The native handles the 3D view needs of a window of the toolkit. Kept in a source file of its
// own: GTK's and X11's headers define macros that clash with the toolkit's and the engine's.
namespace nephora::app {

// The X window of the window's client area, made native (the toolkit draws child windows into
// their parent's X window unless asked not to); 0 when the window system is not X11.
unsigned long NativeWindowHandle(wxWindow& window);

// Asks GTK for its X11 back-end (the engine's GL render system draws into X windows). Must run
// before the toolkit starts.
void UseX11Backend();

// Answers every open modal dialog (the toolkit's and GTK's own, such as message boxes and file
// choosers) with Cancel, so that the program can end while one is shown.
void CancelModalDialogs();

// Calls `close` from the toolkit's main loop (never from inside the signal handler) when the
// process receives SIGTERM or SIGINT.
void CallOnTerminationSignals(std::function<void()> close);

} // namespace nephora::app
