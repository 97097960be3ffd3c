#pragma once

namespace velk::visual::test {

// Delivers a key press and release of the given X key symbol (e.g. XK_a = 0x61) to a window, as
// the X server would for a user typing into it. Returns false when no display can be opened.
bool SendKeyStroke(unsigned long window, unsigned long keySymbol);

// Resizes any X window from outside, as a user dragging its frame would.
void ResizeWindow(unsigned long window, int width, int height);

// A plain top-level X window standing in for the panel of the application that hosts a view.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    unsigned long GetHandle() const { return m_Window; }
    void Resize(int width, int height);
    // How many windows lie directly inside this one (the view's own window, while it lives).
    int CountChildren() const;

private:
    void* m_Display = nullptr;
    unsigned long m_Window = 0;
};

} // namespace velk::visual::test
