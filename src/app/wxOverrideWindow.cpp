/*
 * Hosts a view in a scrolled window. Paint, show and size events make the redraw interface redraw,
 * with a resize first on size. Key and mouse events are turned into the view's key codes and
 * button numbers and passed to the keyboard and mouse interfaces. SetView sets all three
 * interfaces together and does not own them, and each handler does nothing for the view while its
 * interface is null. A button press holds the mouse capture until no button stays down, or until
 * the capture is lost, when releases of all three buttons are sent.
 */
#include "app/wxOverrideWindow.h"

#include "app/ViewKeys.h"
#include "graph/standardnodes/KeyboardInterface.h"
#include "graph/standardnodes/MouseInterface.h"
#include "visual/representation/RedrawInterface.h"

#include <wx/dcclient.h>

namespace {

// Mouse buttons as the view numbers them; -1 for the others.
int ViewButtonOf(const wxMouseEvent& event) {
    // Only down and up events carry a button, so motion and wheel events give -1 and OnMouse falls
    // through to its move and wheel branches.
    if (event.LeftDown() || event.LeftUp())
        return 0;
    if (event.RightDown() || event.RightUp())
        return 1;
    if (event.MiddleDown() || event.MiddleUp())
        return 2;
    return -1;
}

} // namespace

wxOverrideWindow::wxOverrideWindow(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, name) {
    // The view paints every pixel; the toolkit must not paint over it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxOverrideWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &wxOverrideWindow::OnSize, this);
    Bind(wxEVT_SHOW, &wxOverrideWindow::OnShow, this);
    // An empty erase handler keeps the toolkit from clearing what the view drew.
    Bind(wxEVT_ERASE_BACKGROUND, &wxOverrideWindow::OnEraseBackground, this);
    Bind(wxEVT_KEY_DOWN, &wxOverrideWindow::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &wxOverrideWindow::OnKeyUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxOverrideWindow::OnCaptureLost, this);
    for (const auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                            wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOUSEWHEEL})
        Bind(type, &wxOverrideWindow::OnMouse, this);
}

wxOverrideWindow::~wxOverrideWindow() {
    // The capture must not outlive the window that holds it.
    if (HasCapture())
        ReleaseMouse();
}

void wxOverrideWindow::SetView(velk::visual::representation::RedrawInterface* redraw,
                               velk::graph::standardnodes::KeyboardInterface* keyboard,
                               velk::graph::standardnodes::MouseInterface* mouse) {
    m_Redraw = redraw;
    m_Keyboard = keyboard;
    m_Mouse = mouse;
}

void wxOverrideWindow::OnPaint(wxPaintEvent& event) {
    wxPaintDC paint(this); // the toolkit wants the paint acknowledged
    if (m_Redraw)
        m_Redraw->Redraw();
    event.Skip();
}

void wxOverrideWindow::OnSize(wxSizeEvent& event) {
    if (m_Redraw) {
        m_Redraw->Resize(event.GetSize().GetWidth(), event.GetSize().GetHeight());
        m_Redraw->Redraw();
    }
    event.Skip();
}

void wxOverrideWindow::OnShow(wxShowEvent& event) {
    if (m_Redraw)
        m_Redraw->Redraw();
    event.Skip();
}

void wxOverrideWindow::OnEraseBackground(wxEraseEvent&) {}

void wxOverrideWindow::OnKeyDown(wxKeyEvent& event) {
    // Keys with no view code come back as 0 and are not passed on.
    const int key = nephora::app::ViewKeyOf(event.GetRawKeyCode(), static_cast<unsigned>(event.GetUnicodeKey()));
    if (m_Keyboard && key != 0)
        m_Keyboard->HandleKeyDown(key);
    event.Skip();
}

void wxOverrideWindow::OnKeyUp(wxKeyEvent& event) {
    const int key = nephora::app::ViewKeyOf(event.GetRawKeyCode(), static_cast<unsigned>(event.GetUnicodeKey()));
    if (m_Keyboard && key != 0)
        m_Keyboard->HandleKeyUp(key);
    event.Skip();
}

void wxOverrideWindow::OnMouse(wxMouseEvent& event) {
    // Skipped before the early return, so the event goes on to the toolkit even when there is no
    // mouse interface.
    event.Skip();
    if (!m_Mouse)
        return;
    const int x = event.GetX();
    const int y = event.GetY();
    const int button = ViewButtonOf(event);
    if (event.ButtonDown() && button >= 0) {
        // Focus follows a click so that key events reach this window.
        SetFocus();
        if (!HasCapture())
            CaptureMouse();
        m_Mouse->HandleMousePressed(button, x, y);
    } else if (event.ButtonUp() && button >= 0) {
        m_Mouse->HandleMouseReleased(button);
        // Pressing left, then right, then releasing left keeps the capture, because right is still
        // down.
        if (HasCapture() && !event.ButtonIsDown(wxMOUSE_BTN_ANY))
            ReleaseMouse();
    } else if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        // Only the sign is passed: -120 gives -1, and zero or any positive rotation gives 1.
        m_Mouse->HandleMouseWheel(event.GetWheelRotation() < 0 ? -1 : 1);
    } else {
        m_Mouse->HandleMouseMoved(x, y);
    }
}

void wxOverrideWindow::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Another window took the mouse while a button was held: the view hears no release, so it is
    // told now.
    if (m_Mouse)
        for (int button = 0; button < 3; ++button)
            m_Mouse->HandleMouseReleased(button);
}
