#pragma once

#include <wx/panel.h>

class wxNodeEditPanel;
class wxPaintEvent;
class wxScrolledWindow;
class wxShaderPanel;
class wxSizeEvent;

namespace velk::visual::ogreimplementation {
class OgreViewNode;
}

// The "View" pane: a scrolled window with two groups, "View Properties" (a node edit panel on the
// view node's own properties) and "Shader Properties" (the shader panel on the view's shader
// options).
class wxViewPanel : public wxPanel {
public:
    enum { PanelId = 10112, ScrolledWindowId = 10013 };

    explicit wxViewPanel(wxWindow* parent, wxWindowID id = PanelId);

    // Binds the shader panel to the shader options the view tracks below it, and the node edit
    // panel to the view node, listing only the view node class; null unbinds both. Neither node is
    // owned; the panels forget them when they are destroyed.
    void SetViewNode(velk::visual::ogreimplementation::OgreViewNode* view);

    wxNodeEditPanel* GetNodeEditPanel() const { return m_NodeEditPanel; }
    wxShaderPanel* GetShaderPanel() const { return m_ShaderPanel; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxScrolledWindow* m_Scrolled = nullptr;
    wxNodeEditPanel* m_NodeEditPanel = nullptr;
    wxShaderPanel* m_ShaderPanel = nullptr;
};
