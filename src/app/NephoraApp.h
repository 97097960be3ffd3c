#pragma once

#include "settings/NephoraOptions.h"

#include <wx/app.h>

#include <string>

// The application object: reads the command line (`nephora [--workspace DIR] [DOCUMENT]`), enters
// the workspace, reads the options, registers the image handlers and shows the main frame; at the
// end it writes the options back.
class NephoraApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // The command line is read in OnInit; the toolkit's own parser is not used.
    void OnInitCmdLine(wxCmdLineParser&) override {}
    bool OnCmdLineParsed(wxCmdLineParser&) override { return true; }

private:
    NephoraOptions m_Options;
    std::string m_OptionsPath;
    std::string m_AddedOptionsPath; // the options added since the file above was laid out
};

wxDECLARE_APP(NephoraApp);
