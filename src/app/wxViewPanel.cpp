#include "app/wxViewPanel.h"

#include "app/wxNodeEditPanel.h"
#include "app/wxShaderPanel.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// The scrolled window takes the whole panel; the two groups lie one above the other in it. The node
// edit panel does not scroll by itself: the scrolled window scrolls both groups together.
wxViewPanel::wxViewPanel(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    m_Scrolled = new wxScrolledWindow(this, ScrolledWindowId);
    m_Scrolled->SetScrollRate(10, 10);
    auto* groups = new wxBoxSizer(wxVERTICAL);

    auto* viewGroup = new wxStaticBoxSizer(wxVERTICAL, m_Scrolled, _("View Properties"));
    m_NodeEditPanel = new wxNodeEditPanel(viewGroup->GetStaticBox());
    m_NodeEditPanel->SetScrolled(false);
    viewGroup->Add(m_NodeEditPanel, wxSizerFlags(1).Expand());
    groups->Add(viewGroup, wxSizerFlags().Expand().Border(wxALL, 5));

    auto* shaderGroup = new wxStaticBoxSizer(wxVERTICAL, m_Scrolled, _("Shader Properties"));
    m_ShaderPanel = new wxShaderPanel(shaderGroup->GetStaticBox());
    shaderGroup->Add(m_ShaderPanel, wxSizerFlags().Expand());
    groups->Add(shaderGroup, wxSizerFlags().Expand().Border(wxALL, 5));
    m_Scrolled->SetSizer(groups);

    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(m_Scrolled, wxSizerFlags(1).Expand());
    SetSizer(whole);

    Bind(wxEVT_PAINT, &wxViewPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &wxViewPanel::OnSize, this);
}

void wxViewPanel::SetViewNode(velk::visual::ogreimplementation::OgreViewNode* view) {
    m_ShaderPanel->SetShaderOptions(view ? view->GetShaderOptions() : nullptr);
    m_NodeEditPanel->ClearClassesToShow();
    m_NodeEditPanel->AddClassToShow("velk::visual::ogreimplementation::OgreViewNode");
    if (view)
        m_NodeEditPanel->SetNode(view);
    else
        m_NodeEditPanel->SetInterface(nullptr);
    // The node's rows change the groups' sizes: the scrolled area follows.
    m_Scrolled->FitInside();
    Layout();
    Refresh();
}

// Everything the panel shows is drawn by its child windows.
void wxViewPanel::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

void wxViewPanel::OnSize(wxSizeEvent& event) {
    Layout();
    Refresh();
    event.Skip();
}
