#pragma once

#include <wx/scrolwin.h>

namespace velk::graph::standardnodes {
class KeyboardInterface;
class MouseInterface;
} // namespace velk::graph::standardnodes
namespace velk::visual::representation {
class RedrawInterface;
}

// The 3D panel: the window the view draws into. It never erases its background (the view paints
// every pixel), asks the view to redraw when it is painted or shown and to take its size when it
// is resized, and hands its keys and mouse to the view, as the view's own input devices would in a
// window of its own: keys as the view's key codes, positions in pixels of the panel, buttons
// numbered 0 left, 1 right, 2 middle, the wheel as −1 or +1. A click gives it the keyboard focus;
// while a button is held the mouse stays with it.
//
// Until the view is given (SetView) its handlers only pass events on; ClearView before the view
// goes, so that no event reaches it afterwards.
class wxOverrideWindow : public wxScrolledWindow {
public:
    explicit wxOverrideWindow(wxWindow* parent, wxWindowID id = 10081, const wxString& name = "panel");
    ~wxOverrideWindow() override;

    void SetView(velk::visual::representation::RedrawInterface* redraw,
                 velk::graph::standardnodes::KeyboardInterface* keyboard,
                 velk::graph::standardnodes::MouseInterface* mouse);
    void ClearView() { SetView(nullptr, nullptr, nullptr); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    velk::visual::representation::RedrawInterface* m_Redraw = nullptr;
    velk::graph::standardnodes::KeyboardInterface* m_Keyboard = nullptr;
    velk::graph::standardnodes::MouseInterface* m_Mouse = nullptr;
};
