#pragma once

#include <wx/dialog.h>

class wxCheckBox;
struct NephoraOptions;

// The Options dialog: three switches of the options record (tool tips, logging of errors, logging
// of messages), shown modally by the frame. OK stores the switches into the record and ends the
// modal loop with 1, after which the frame applies the options; Cancel (also Escape and the title
// bar's close box) ends it with 0 and stores nothing.
class wxOptions : public wxDialog {
public:
    enum {
        DialogId = 10009,
        ShowToolTipsId = 10000,
        LogErrorsId = 10001,
        LogMessagesId = 10011,
        OkId = 10044,
        CancelId = 10045
    };

    // options: the process's record (not owned), read now and written only by OK. The caller gives
    // the title (the frame: _("Nephora Options")).
    wxOptions(wxWindow* parent, NephoraOptions* options, const wxString& title, const wxSize& size = wxSize(400, 300));

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    NephoraOptions* m_Options;
    wxCheckBox* m_ShowToolTips;
    wxCheckBox* m_LogErrors;
    wxCheckBox* m_LogMessages;
};
