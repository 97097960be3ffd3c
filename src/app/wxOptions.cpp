#include "app/wxOptions.h"

#include "settings/NephoraOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>

// Top to bottom: the three check boxes, then OK and Cancel side by side.
wxOptions::wxOptions(wxWindow* parent, NephoraOptions* options, const wxString& title, const wxSize& size)
    : wxDialog(parent, DialogId, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog"), m_Options(options) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_ShowToolTips = new wxCheckBox(this, ShowToolTipsId, _("Show ToolTips"));
    m_LogErrors = new wxCheckBox(this, LogErrorsId, _("Log Errors"));
    m_LogMessages = new wxCheckBox(this, LogMessagesId, _("Log Messages"));
    for (wxCheckBox* box : {m_ShowToolTips, m_LogErrors, m_LogMessages})
        column->Add(box, wxSizerFlags().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, OkId, _("OK"));
    auto* cancel = new wxButton(this, CancelId, _("Cancel"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().Border(wxALL, 5));
    buttons->Add(cancel, wxSizerFlags().Border(wxALL, 5));
    column->Add(buttons);
    SetSizer(column);
    Layout();

    // Escape and the close box act as Cancel (the dialog has no button of the toolkit's own Cancel
    // identifier to fall back on).
    SetEscapeId(CancelId);
    Bind(wxEVT_BUTTON, &wxOptions::OnOk, this, OkId);
    Bind(wxEVT_BUTTON, &wxOptions::OnCancel, this, CancelId);

    if (m_Options) {
        m_ShowToolTips->SetValue(m_Options->showToolTips);
        m_LogErrors->SetValue(m_Options->logErrors);
        m_LogMessages->SetValue(m_Options->logMessages);
    }
}

void wxOptions::OnOk(wxCommandEvent&) {
    if (m_Options) {
        m_Options->showToolTips = m_ShowToolTips->GetValue();
        m_Options->logErrors = m_LogErrors->GetValue();
        m_Options->logMessages = m_LogMessages->GetValue();
    }
    EndDialog(1);
}

void wxOptions::OnCancel(wxCommandEvent&) { EndDialog(0); }
