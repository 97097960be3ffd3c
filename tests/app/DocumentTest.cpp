// The document in the running program, as a user meets it: the panes show the document opened at
// start-up; a document that cannot be opened is never the save target; New, Open and the recent
// documents ask before unsaved edits go, and "unsaved" means another state than the saved one; a
// failed save keeps the previous file; Options > OK keeps the layout; the file dialogs follow the
// document's folder; the recent documents outlive a restart. Questions and file dialogs are
// answered through the toolkit's testing hook for modal dialogs.
#include "app/NephoraFrame.h"
#include "app/wxNodeEditPanel.h"
#include "settings/Workspace.h"

#include "RunningFrame.h"
#include "ToolkitTestSupport.h"
#include "base/FullDisk.h"

#include <wx/menu.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nephora::tests::RunningFrame;

constexpr int CloudPanelId = 10082;

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file dialog answered with a path (or cancelled when there is none), noting the folder it was
// shown in.
class FileDialogAnswer : public wxExpectModalBase<wxFileDialog, FileDialogAnswer> {
public:
    explicit FileDialogAnswer(const fs::path& path, wxString* shownIn = nullptr)
        : m_Path(path.string()), m_ShownIn(shownIn) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        if (m_ShownIn)
            *m_ShownIn = dialog->GetDirectory();
        if (m_Path.empty())
            return wxID_CANCEL;
        // The native chooser changes its folder in the background: the answer stands once the
        // dialog reads it back.
        dialog->SetPath(m_Path);
        for (int i = 0; i < 500 && dialog->GetPath() != m_Path; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
        return wxID_OK;
    }

private:
    wxString m_Path;
    wxString* m_ShownIn;
};

using Question = wxExpectModal<wxMessageDialog>;

class DocumentTest : public ::testing::Test {
protected:
    // The program started with `document` as the document of the last run (or of its command line).
    void Start(const fs::path& document, const std::function<void()>& prepare = {}) {
        program.emplace("nephora-document", [&](NephoraOptions& options) {
            if (prepare)
                prepare();
            options.strings[NephoraOptions::CurrentDocumentPath] = document.string();
        });
        ASSERT_NE(program->frame, nullptr);
    }
    NephoraFrame& Frame() { return *program->frame; }
    fs::path Workspace() const { return program->Workspace(); }

    wxNodeEditPanel& CloudPanel() { return nephora::tests::FindControl<wxNodeEditPanel>(Frame(), CloudPanelId); }
    wxTextCtrl* FieldOf(const std::string& ident) {
        return dynamic_cast<wxTextCtrl*>(CloudPanel().GetValueControl(CloudPanel().FindRow(ident)));
    }
    std::string Shown(const std::string& ident) {
        wxTextCtrl* field = FieldOf(ident);
        return field ? field->GetValue().utf8_string() : "(no field)";
    }
    // Types a value into the Cloud pane's field and presses Enter, as the toolkit reports it.
    void Type(const std::string& ident, const std::string& value) {
        wxTextCtrl* field = FieldOf(ident);
        ASSERT_NE(field, nullptr) << ident;
        field->ChangeValue(wxString::FromUTF8(value));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
        enter.SetEventObject(field);
        field->ProcessWindowEvent(enter);
    }
    // Chooses a menu item as a click on it does.
    void Choose(int id) {
        wxCommandEvent chosen(wxEVT_MENU, id);
        chosen.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(chosen);
    }
    std::string Title() { return Frame().GetTitle().utf8_string(); }

    // A copy of a preset, outside the workspace.
    fs::path Copy(const char* preset, const std::string& name) {
        const fs::path copy = m_Folder / name;
        fs::copy_file(fs::path(velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory()) / "Cloud Presets" /
                          preset,
                      copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    fs::path m_Folder = [] {
        const fs::path folder = fs::temp_directory_path() / ("nephora-documents-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }();
    std::optional<RunningFrame> program;
    nephora::tests::ToolkitAssertsFail asserts;

    ~DocumentTest() override {
        program.reset();
        fs::remove_all(m_Folder);
    }
};

// The start-up opens the document as File > Open does: the Cloud pane shows its values.
TEST_F(DocumentTest, TheDocumentOfTheStartUpShowsInThePanes) {
    Start(Copy("Towering Cumulus.cloud.xml", "Towering Cumulus.cloud.xml"));
    EXPECT_EQ(Shown("Property-CloudHeight"), "6000");
    EXPECT_EQ(Title(), "Nephora - Towering Cumulus.cloud.xml");
    EXPECT_FALSE(Frame().HasUnsavedEdits());
}

// A document missing or refused at start-up is said so, and the program starts with a new,
// untitled document: Save asks for a name and the user's file stays as it was.
TEST_F(DocumentTest, ADocumentThatCannotBeOpenedAtStartUpIsNeverTheSaveTarget) {
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        const fs::path document = m_Folder / "mine.cloud.xml";
        const std::string left = "<?xml version=\"1.0\"?>\n<Graph>\n<Class Type=";
        fs::remove(document);
        if (damaged)
            std::ofstream(document, std::ios::binary) << left;
        wxTEST_DIALOG(Start(document), Question(wxID_OK));
        EXPECT_EQ(Title(), "Nephora - Untitled");
        EXPECT_EQ(Frame().GetDocumentPath(), "");

        const fs::path named = m_Folder / "named.cloud.xml";
        wxTEST_DIALOG(Choose(NephoraFrame::SaveId), FileDialogAnswer(named));
        EXPECT_TRUE(fs::exists(named));
        EXPECT_EQ(Title(), "Nephora - named.cloud.xml");
        if (damaged)
            EXPECT_EQ(Contents(document), left);
        else
            EXPECT_FALSE(fs::exists(document));
        program.reset();
        fs::remove(named);
    }
}

// Unsaved edits are asked about before New or Open would drop them: Cancel keeps them, No lets
// them go, Yes saves them first.
TEST_F(DocumentTest, NewAndOpenAskBeforeUnsavedEditsGo) {
    const fs::path document = Copy("Example.cloud.xml", "mine.cloud.xml");
    const fs::path other = Copy("Towering Cumulus.cloud.xml", "other.cloud.xml");
    Start(document);
    const std::string saved = Contents(document);

    Type("Property-Humidity", "0.33");
    ASSERT_TRUE(Frame().HasUnsavedEdits());
    wxTEST_DIALOG(Choose(NephoraFrame::NewId), Question(wxID_CANCEL));
    wxTEST_DIALOG(Choose(NephoraFrame::OpenId), Question(wxID_CANCEL));
    EXPECT_EQ(Shown("Property-Humidity"), "0.33");
    EXPECT_EQ(Title(), "Nephora - mine.cloud.xml");

    wxTEST_DIALOG(Choose(NephoraFrame::OpenId), Question(wxID_NO), FileDialogAnswer(other));
    EXPECT_EQ(Title(), "Nephora - other.cloud.xml");
    EXPECT_EQ(Shown("Property-CloudHeight"), "6000");
    EXPECT_EQ(Contents(document), saved) << "No saved the edits";

    ASSERT_TRUE(Frame().OpenDocument(document.string()));
    Type("Property-Humidity", "0.33");
    wxTEST_DIALOG(Choose(NephoraFrame::NewId), Question(wxID_NO));
    EXPECT_EQ(Title(), "Nephora - Untitled");
    EXPECT_NE(Shown("Property-Humidity"), "0.33");
    EXPECT_EQ(Contents(document), saved);

    ASSERT_TRUE(Frame().OpenDocument(document.string()));
    Type("Property-Humidity", "0.33");
    wxTEST_DIALOG(Choose(NephoraFrame::NewId), Question(wxID_YES));
    EXPECT_EQ(Title(), "Nephora - Untitled");
    EXPECT_NE(Contents(document).find("Name=\"Humidity\" Type=\"float\" Value=\"0.33\""), std::string::npos);
}

// Unsaved means another state than the saved one: an edit undone asks nothing, redone asks again.
TEST_F(DocumentTest, AnEditUndoneLeavesNothingToAskAbout) {
    Start(Copy("Example.cloud.xml", "mine.cloud.xml"));
    const std::string before = Shown("Property-Humidity");
    Type("Property-Humidity", "0.33");
    Choose(NephoraFrame::UndoId);
    EXPECT_EQ(Shown("Property-Humidity"), before);
    EXPECT_FALSE(Frame().HasUnsavedEdits());
    Choose(NephoraFrame::RedoId);
    EXPECT_EQ(Shown("Property-Humidity"), "0.33");
    EXPECT_TRUE(Frame().HasUnsavedEdits());
    Choose(NephoraFrame::UndoId);

    {
        wxTestingModalHook noQuestion(__FILE__, __LINE__); // any dialog shown fails the test
        EXPECT_TRUE(Frame().Close(false));
    }
    program->frame = nullptr; // gone with the next idle time
    wxTheApp->ProcessIdle();
}

// A save that fails (here the disk is full) says so and keeps the previous document byte for byte;
// a file a crash left beside it is not in the way of the next save.
TEST_F(DocumentTest, AFailedSaveKeepsThePreviousDocument) {
    const fs::path document = Copy("Example.cloud.xml", "mine.cloud.xml");
    Start(document);
    const std::string saved = Contents(document);
    std::ofstream(document.string() + ".saving") << "left by a crash";
    Type("Property-Humidity", "0.33");

    {
        velk::base::tests::FullDisk full(100);
        wxTEST_DIALOG(Choose(NephoraFrame::SaveId), Question(wxID_OK));
    }
    EXPECT_EQ(Contents(document), saved);
    EXPECT_TRUE(Frame().HasUnsavedEdits());

    Choose(NephoraFrame::SaveId);
    EXPECT_NE(Contents(document), saved);
    EXPECT_FALSE(Frame().HasUnsavedEdits());
}

// The same in a folder that cannot be written (a read-only file system: permissions do not stop
// the superuser). Mounting needs the superuser; the mount is private to this process.
TEST_F(DocumentTest, ASaveIntoAReadOnlyFolderKeepsThePreviousDocument) {
    const fs::path folder = m_Folder / "read-only";
    fs::create_directories(folder);
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("nephora", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    const fs::path document = folder / "mine.cloud.xml";
    fs::copy_file(Copy("Example.cloud.xml", "source.cloud.xml"), document);
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    Start(document);
    const std::string saved = Contents(document);
    Type("Property-Humidity", "0.33");
    wxTEST_DIALOG(Choose(NephoraFrame::SaveId), Question(wxID_OK));
    EXPECT_EQ(Contents(document), saved);
    EXPECT_EQ(Title(), "Nephora - mine.cloud.xml");
    EXPECT_TRUE(Frame().HasUnsavedEdits());
    program.reset();
    ::umount(folder.c_str());
}

// Options > OK applies the options without moving the panes back to where the layout file of the
// start-up had them.
TEST_F(DocumentTest, OptionsOkKeepsThePanesWhereTheUserPutThem) {
    Start(Copy("Example.cloud.xml", "mine.cloud.xml"));
    // The layout a previous run left: every pane shown.
    std::ofstream(NephoraFrame::PerspectiveFileName, std::ios::binary)
        << Frame().GetDockingManager().SavePerspective().utf8_string();
    Frame().GetMenuBar()->Check(NephoraFrame::ViewExportId, false);
    Choose(NephoraFrame::ViewExportId);
    ASSERT_FALSE(Frame().GetDockingManager().GetPane("Export").IsShown());

    wxTEST_DIALOG(Choose(NephoraFrame::OptionsId), wxExpectAny(1));
    EXPECT_FALSE(Frame().GetDockingManager().GetPane("Export").IsShown());
    EXPECT_FALSE(Frame().GetMenuBar()->IsChecked(NephoraFrame::ViewExportId));
}

// The cloud dialogs open in the document's folder, and then in the folder used last.
TEST_F(DocumentTest, TheFileDialogsFollowTheDocumentsFolder) {
    fs::create_directories(m_Folder / "elsewhere");
    fs::create_directories(m_Folder / "third");
    Start(Copy("Example.cloud.xml", "elsewhere/mine.cloud.xml"));
    wxString shownIn;
    wxTEST_DIALOG(Choose(NephoraFrame::SaveAsId), FileDialogAnswer(m_Folder / "third" / "b.cloud.xml", &shownIn));
    EXPECT_EQ(fs::path(shownIn.utf8_string()), m_Folder / "elsewhere");
    EXPECT_TRUE(fs::exists(m_Folder / "third" / "b.cloud.xml"));
    wxTEST_DIALOG(Choose(NephoraFrame::OpenId), FileDialogAnswer(fs::path(), &shownIn));
    EXPECT_EQ(fs::path(shownIn.utf8_string()), m_Folder / "third");
    EXPECT_EQ(fs::path(program->options.strings[NephoraOptions::CloudDialogDirectory]), m_Folder / "third");
}

// The documents opened or saved last are in the File menu after a restart; one that is gone is said
// so and leaves the list.
TEST_F(DocumentTest, TheRecentDocumentsOutliveARestartAndLoseWhatIsGone) {
    const fs::path first = Copy("Example.cloud.xml", "first.cloud.xml");
    const fs::path second = Copy("Towering Cumulus.cloud.xml", "second.cloud.xml");
    Start(first);
    ASSERT_TRUE(Frame().OpenDocument(second.string()));
    const fs::path list = m_Folder / "recent.txt";
    fs::copy_file(Workspace() / nephora::settings::RecentDocumentsFileName, list);
    program.reset();

    Start(fs::path(), [&] { fs::copy_file(list, nephora::settings::RecentDocumentsFileName); }); // untitled
    wxFileHistory& recent = Frame().GetRecentDocuments();
    ASSERT_EQ(recent.GetCount(), 2u);
    EXPECT_EQ(fs::path(recent.GetHistoryFile(0).utf8_string()), second);
    EXPECT_EQ(fs::path(recent.GetHistoryFile(1).utf8_string()), first);

    fs::remove(second);
    wxTEST_DIALOG(Choose(wxID_FILE1), Question(wxID_OK));
    ASSERT_EQ(recent.GetCount(), 1u);
    EXPECT_EQ(nephora::settings::ReadRecentDocuments(nephora::settings::RecentDocumentsFileName),
              std::vector<std::string>{first.string()});
    Choose(wxID_FILE1);
    EXPECT_EQ(Title(), "Nephora - first.cloud.xml");
}

} // namespace
