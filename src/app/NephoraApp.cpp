#include "app/NephoraApp.h"

#include "app/NativeWindow.h"
#include "app/NephoraFrame.h"
#include "base/EnvironmentVariables.h"
#include "settings/Workspace.h"
#include "visual/ogreimplementation/OgreEngine.h"

#include <wx/config.h>
#include <wx/cshelp.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include <sys/resource.h>

#include <filesystem>
#include <iostream>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(NephoraApp);

namespace {

struct CommandLine {
    std::filesystem::path workspace = nephora::settings::DefaultWorkspace();
    std::string document;
    std::string error;
};

CommandLine ReadCommandLine(int argc, wxChar** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string word = wxString(argv[i]).utf8_string();
        if (word == "--workspace" && i + 1 < argc)
            line.workspace = wxString(argv[++i]).utf8_string();
        else if (word.rfind("--workspace=", 0) == 0)
            line.workspace = word.substr(12);
        else if (!word.empty() && word[0] == '-')
            line.error = "unknown option " + word + " (usage: nephora [--workspace DIR] [DOCUMENT])";
        else if (line.document.empty())
            line.document = word;
        else
            line.error = "one document at a time (usage: nephora [--workspace DIR] [DOCUMENT])";
    }
    return line;
}

} // namespace

bool NephoraApp::OnInit() {
    setpriority(PRIO_PROCESS, 0, 0); // normal priority
    // A failed check inside the toolkit (a foreign layout file, say) is reported, not shown as a
    // dialog to the user.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString& condition, const wxString& message) {
            std::cerr << "nephora: toolkit check failed at " << file << ":" << line << ": " << condition << " "
                      << message << '\n';
        });
    CommandLine line = ReadCommandLine(argc, argv);
    if (!line.error.empty()) {
        std::cerr << "nephora: " << line.error << '\n';
        return false;
    }
    // A document named on the command line is taken as given from where the program was started.
    if (!line.document.empty())
        line.document = std::filesystem::absolute(line.document).lexically_normal().string();
    const velk::base::Result entered = nephora::settings::EnterWorkspace(
        line.workspace, velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory());
    if (!entered) {
        std::cerr << "nephora: the workspace " << entered.Message() << '\n';
        return false;
    }

    m_OptionsPath = velk::base::EnvironmentVariables::GetWorkingDirectory() + "/" + NephoraOptions::FileName;
    (void)m_Options.Load(m_OptionsPath); // a missing or damaged file leaves the defaults
    m_AddedOptionsPath = velk::base::EnvironmentVariables::GetWorkingDirectory() + "/" + NephoraOptions::AddedFileName;
    (void)m_Options.LoadAdded(m_AddedOptionsPath);
    if (!line.document.empty())
        m_Options.strings[NephoraOptions::CurrentDocumentPath] = line.document;

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxImage::AddHandler(new wxICOHandler);
    Yield();

    // Controls keep their help texts for context help only with a provider in place.
    delete wxHelpProvider::Set(new wxSimpleHelpProvider);
    auto* frame = new NephoraFrame(_("Nephora"), m_Options);
    frame->Show();
    // SIGTERM and SIGINT close as a close that cannot be vetoed: the layout, the settings and the
    // options are written, the document is not saved.
    // A dialog that is open is cancelled first; the close follows once its loop has ended.
    nephora::app::CallOnTerminationSignals([] {
        nephora::app::CancelModalDialogs();
        wxTheApp->CallAfter([] {
            if (wxWindow* top = wxTheApp->GetTopWindow())
                top->Close(true);
        });
    });
    return true;
}

int NephoraApp::OnExit() {
    delete wxConfigBase::Set(nullptr);
    if (!m_OptionsPath.empty())
        if (const velk::base::Result saved = m_Options.Save(m_OptionsPath); !saved)
            std::cerr << "nephora: the options " << saved.Message() << '\n';
    if (!m_AddedOptionsPath.empty())
        if (const velk::base::Result saved = m_Options.SaveAdded(m_AddedOptionsPath); !saved)
            std::cerr << "nephora: the options " << saved.Message() << '\n';
    return 0;
}
