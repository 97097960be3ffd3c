/*
 * The main window builds its menus, docking panes and dialogs in the constructor, but starts the
 * engine only on the first idle event. There StartUp creates the 3D view, assembles the scene,
 * binds the edit panels and opens the start-up document. The current document's path lives in the
 * options' strings, which the panes share; the cloud property handler's saved mark and history
 * decide whether there are unsaved edits. Opening, saving and recent entries all pass through
 * LoadDocument or SaveDocument, which report failures, set the path and update the recent list.
 * Closing writes the layout and asks about unsaved edits only when the close can be vetoed; the
 * destructor writes the scene settings and detaches panels from their handlers.
 */
#include "app/NephoraFrame.h"

#include "app/BusyScope.h"
#include "app/EnvironmentPanel.h"
#include "app/ExportPanel.h"
#include "app/GraphProgressDialog.h"
#include "app/MainPanel.h"
#include "app/NativeWindow.h"
#include "app/wxAbout.h"
#include "app/wxNodeEditPanel.h"
#include "app/wxOptions.h"
#include "app/wxOverrideWindow.h"
#include "app/wxSkyPanel.h"
#include "app/wxViewPanel.h"
#include "base/DebugBuf.h"
#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/SmartPtr.h"
#include "base/TextFunctions.h"
#include "clouds/CellularCloudNode.h"
#include "clouds/CloudInterface.h"
#include "graph/camera/CameraInterface.h"
#include "settings/Perspective.h"
#include "settings/Workspace.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

using velk::base::Result;
using velk::visual::ogreimplementation::OgreViewNode;

namespace {

// Joins a name to the engine's default data directory with "/"; used for the icon and the help
// book.
std::string DataPath(const std::string& name) {
    return velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory() + "/" + name;
}

} // namespace

// The recent-documents history holds up to MaximumRecentDocuments entries, with menu ids counting
// up from wxID_FILE1.
NephoraFrame::NephoraFrame(const wxString& title, NephoraOptions& options)
    : wxFrame(nullptr, 10063, title, wxDefaultPosition, wxSize(1200, 1024), wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN,
              "frame"),
      m_Options(options), m_RecentDocuments(nephora::settings::MaximumRecentDocuments, wxID_FILE1) {
    {
        wxLogNull quiet; // a missing icon leaves the toolkit's own
        SetIcon(wxIcon(DataPath("Icon16.ico"), wxBITMAP_TYPE_ICO));
    }
    // The docking manager must own the frame before BuildPanes adds panes; the Update after the
    // dialogs lays them all out at once.
    m_Docking.SetManagedWindow(this);
    BuildMenus();
    BuildPanes();
    BuildDialogs();
    m_Docking.Update();

    Bind(wxEVT_IDLE, &NephoraFrame::OnIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &NephoraFrame::OnClose, this);
    Bind(wxEVT_PAINT, &NephoraFrame::OnPaint, this);
    // The range covers the ids from NewId to AboutId; RedoId gets a binding of its own.
    Bind(wxEVT_MENU, &NephoraFrame::OnMenu, this, NewId, AboutId);
    Bind(wxEVT_MENU, &NephoraFrame::OnMenu, this, RedoId);
    // These ids match the history's base id, so OnOpenRecent can turn an id back into a list
    // index.
    Bind(wxEVT_MENU, &NephoraFrame::OnOpenRecent, this, wxID_FILE1,
         wxID_FILE1 + static_cast<int>(nephora::settings::MaximumRecentDocuments) - 1);
    Bind(wxEVT_UPDATE_UI, &NephoraFrame::OnUpdateEditMenu, this, UndoId);
    Bind(wxEVT_UPDATE_UI, &NephoraFrame::OnUpdateEditMenu, this, RedoId);
}

// The saved stream buffers are null, and the scene unassembled, when StartUp never ran.
NephoraFrame::~NephoraFrame() {
    // Standard output and error get their own buffers back before the log goes.
    if (m_StandardOutput)
        std::cout.rdbuf(m_StandardOutput);
    if (m_StandardError)
        std::cerr.rdbuf(m_StandardError);
    // Settings are written only after StartUp, when there is an assembled scene whose settings are
    // worth keeping.
    if (m_Started) {
        const std::string directory = velk::base::EnvironmentVariables::GetWorkingDirectory();
        if (const Result saved = m_Scene.SaveSettings(nephora::scene::SettingsFiles::InDirectory(directory)); !saved)
            std::cerr << saved.Message() << '\n';
    }
    // No event may reach the view once it is gone (with the scene, before the panel it draws into),
    // and no edit panel may hear of a handler that is gone.
    if (m_ViewPanel)
        m_ViewPanel->ClearView();
    // These panes are made in the constructor, so they are not null here.
    m_ViewSettingsPane->SetViewNode(nullptr);
    m_EnvironmentPane->GetSkyPanel()->SetSky(nullptr);
    for (wxNodeEditPanel* panel : {m_CloudPanel, m_CameraPanel, m_SkyPanel})
        panel->SetInterface(nullptr);
    // The progress dialog exists only after StartUp, and only then was the root added to it.
    if (m_Progress && m_Scene.GetRoot())
        m_Progress->RemoveChild(m_Scene.GetRoot());
    // Releases the docking manager's hold on the frame before its child windows are destroyed.
    m_Docking.UnInit();
}

// ---------------------------------------------------------------------------------------------
// Construction

void NephoraFrame::BuildMenus() {
    auto* file = new wxMenu;
    file->Append(NewId, _("&New\tCtrl+N"), "");
    file->Append(OpenId, _("&Open...\tCtrl-O"), _("Open a cloud file"));
    // The documents opened or saved last, kept in the workspace from one run to the next.
    auto* recent = new wxMenu;
    m_RecentDocuments.UseMenu(recent);
    const std::vector<std::string> documents =
        nephora::settings::ReadRecentDocuments(nephora::settings::RecentDocumentsFileName);
    for (auto document = documents.rbegin(); document != documents.rend(); ++document)
        m_RecentDocuments.AddFileToHistory(wxString::FromUTF8(*document)); // each goes first: oldest first
    file->AppendSubMenu(recent, _("Open &Recent"), _("Open a cloud file opened or saved lately"));
    file->Append(SaveId, _("&Save\tCtrl-S"), _("Save the current cloud"));
    file->Append(SaveAsId, _("Save &As...\tCtrl-A"), _("Save the current cloud with a specified filename"));
    file->Append(ExitId, _("E&xit"), _("Exit Nephora"));
    auto* edit = new wxMenu;
    edit->Append(UndoId, _("Undo\tCtrl+Z"), "");
    wxMenuItem* redo = edit->Append(RedoId, _("Redo\tCtrl+Y"), "");
    // Ctrl+Shift+Z is a second shortcut for Redo.
    redo->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', RedoId));
    auto* view = new wxMenu;
    view->AppendCheckItem(ViewEnvironmentId, _("Environment"), _("Show the Environment Panel"));
    view->AppendCheckItem(ViewCameraId, _("Camera"), _("Show the Camera Panel"));
    view->AppendCheckItem(ViewCloudId, _("Cloud"), _("Show the Cloud Panel"));
    view->AppendCheckItem(ViewExportId, _("Export"), _("Show the Export Panel"));
    view->AppendCheckItem(ViewMainId, _("Main"), _("Show theMain Panel"));
    // The loop takes ViewEnvironmentId to ViewMainId as consecutive ids; ApplyOptions later
    // matches the checks to the panes actually shown.
    for (int id = ViewEnvironmentId; id <= ViewMainId; ++id)
        view->Check(id, true);
    auto* tools = new wxMenu;
    tools->Append(OptionsId, _("&Options...\tCtrl+T"), "");
    auto* help = new wxMenu;
    help->Append(HelpId, _("Nephora &Help"), "");
    help->Append(SupportId, _("Support..."), _("How to report a problem with Nephora."));
    help->Append(UpdateId, _("Update..."), "");
    help->Append(AboutId, _("&About..."), "");

    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("Edit"));
    bar->Append(view, _("View"));
    bar->Append(tools, _("&Tools"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

void NephoraFrame::BuildPanes() {
    // The 3D view is the centre pane; its name "PaneView" is what ApplyOptions shows again after
    // loading a layout.
    m_ViewPanel = new wxOverrideWindow(this, 10081, "panel");
    m_Docking.AddPane(m_ViewPanel, wxAuiPaneInfo().Name("PaneView").CenterPane().MinSize(256, 256));

    m_CloudPane = new wxPanel(this, 10000);
    m_CloudPanel = new wxNodeEditPanel(m_CloudPane, 10082);
    auto* cloudSizer = new wxBoxSizer(wxVERTICAL);
    cloudSizer->Add(m_CloudPanel, 1, wxEXPAND);
    m_CloudPane->SetSizer(cloudSizer);
    m_Docking.AddPane(m_CloudPane, wxAuiPaneInfo().Name("Cloud").Caption("Cloud").Bottom().Layer(2).Resizable());

    // The path is written only when the user confirms the texture dialog; a cancel returns false
    // and leaves it as it was.
    m_EnvironmentPane = new EnvironmentPanel(this, m_Options, m_Scene, [this](std::string& path) {
        if (m_LoadTextureDialog->ShowModal() != wxID_OK)
            return false;
        path = m_LoadTextureDialog->GetPath().utf8_string();
        return true;
    });
    m_Docking.AddPane(m_EnvironmentPane,
                      wxAuiPaneInfo().Name("Environment").Caption("Environment").Bottom().Layer(2).Resizable());

    ExportServices exportServices;
    // The dialog opens at the directory passed in, and the chosen one replaces it only on OK.
    exportServices.chooseDirectory = [this](std::string& directory) {
        m_DirectoryDialog->SetPath(wxString::FromUTF8(directory));
        if (m_DirectoryDialog->ShowModal() != wxID_OK)
            return false;
        directory = m_DirectoryDialog->GetPath().utf8_string();
        return true;
    };
    exportServices.locateTool = [this](std::string& toolPath) {
        if (m_LocateToolDialog->ShowModal() != wxID_OK)
            return false;
        // Built from the dialog's folder and file name; cancelling leaves toolPath unchanged.
        toolPath = (m_LocateToolDialog->GetDirectory() + "/" + m_LocateToolDialog->GetFilename()).utf8_string();
        return true;
    };
    exportServices.showAssemblerHelp = [this] { m_Help.Display("cubemap.html"); };
    exportServices.showFailure = [this](const Result& failure) { ShowFailure(failure); };
    m_ExportPane = new ExportPanel(this, m_Options, m_Scene, std::move(exportServices));
    m_Docking.AddPane(m_ExportPane, wxAuiPaneInfo()
                                        .Name("Export")
                                        .Caption("Export")
                                        .Bottom()
                                        .Layer(2)
                                        .Resizable()
                                        .MinSize(320, 320)
                                        .MaxSize(320, -1)
                                        .FloatingSize(320, 320));

    // The view settings pane and the sky pane start hidden and have no item in the View menu.
    m_ViewSettingsPane = new wxViewPanel(this);
    m_Docking.AddPane(m_ViewSettingsPane, wxAuiPaneInfo().Name("View").Caption("View").Right().Layer(2).Hide());

    m_SkyPanel = new wxNodeEditPanel(this, 10113);
    m_Docking.AddPane(m_SkyPanel, wxAuiPaneInfo().Name("Sky").Caption("Sky").Layer(2).Hide());

    // The camera pane is fixed at 320 by 72: best, minimum and maximum size are all the same.
    m_CameraPanel = new wxNodeEditPanel(this, 10116);
    m_Docking.AddPane(m_CameraPanel, wxAuiPaneInfo()
                                         .Name("Camera")
                                         .Caption("Camera")
                                         .Layer(2)
                                         .BestSize(320, 72)
                                         .MinSize(320, 72)
                                         .MaxSize(320, 72)
                                         .Fixed()
                                         .PaneBorder(false));

    MainPanel::Services mainServices;
    // After the Main pane changes the cloud, the cloud pane re-reads its values.
    mainServices.refreshCloudPanel = [this] { m_CloudPanel->RefreshProperties(); };
    mainServices.showFailure = [this](const Result& failure) { ShowFailure(failure); };
    m_MainPane = new MainPanel(this, m_Options, m_Scene, std::move(mainServices));
    m_Docking.AddPane(
        m_MainPane,
        wxAuiPaneInfo().Name("Main").Caption("Main").Bottom().Layer(2).MinSize(320, -1).FloatingSize(256, -1));
}

void NephoraFrame::BuildDialogs() {
    // The cloud dialogs start in the current document's folder.
    const std::string& document = GetDocumentPath();
    // A document's folder overrides the stored folder: "/data/storm.cloud" gives "/data", while a
    // bare "storm.cloud" gives an empty folder and keeps the stored one.
    if (const std::string folder = std::filesystem::path(document).parent_path().string(); !folder.empty())
        m_Options.strings[NephoraOptions::CloudDialogDirectory] = folder;
    const wxString cloudDirectory = wxString::FromUTF8(m_Options.strings[NephoraOptions::CloudDialogDirectory]);
    m_OpenCloudDialog = new wxFileDialog(
        this, _("Load a cloud file"), cloudDirectory, "",
        "All Cloud files (*.cloud;*.cloud.xml;*.cloudgrid)|*.cloud;*.cloud.xml;*.cloudgrid|Binary Cloud files "
        "(*.cloud)|*.cloud|XML Cloud files (*.cloud.xml)|*.cloud.xml|Cloud Grid files (*.cloudgrid)|*.cloudgrid|All "
        "files (*.*)|*.*",
        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    m_SaveCloudDialog = new wxFileDialog(this, _("Save a cloud file"), cloudDirectory, "",
                                         "Binary Cloud files (*.cloud)|*.cloud|XML Cloud files "
                                         "(*.cloud.xml)|*.cloud.xml|Cloud Grid files (*.cloudgrid)|*.cloudgrid",
                                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    m_SaveTextureDialog =
        new wxFileDialog(this, _("Save a texture file"), "", "",
                         "Texture files (*.jpg;*.tga;*.hdr)|*.jpg;*.tga;*.hdr|All files (*.*)|*.*", wxFD_SAVE);
    m_DirectoryDialog = new wxDirDialog(this, _("Choose Directory"));
    m_LoadTextureDialog = new wxFileDialog(
        this, _("Load a texture file"), "", "",
        "Texture files (*.jpg;*.tga;*.hdr;*.png;*.dds)|*.jpg;*.tga;*.hdr;*.png;*.dds|All files (*.*)|*.*",
        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Proposes the name "nephora-cubemap" with a filter that accepts any file.
    m_LocateToolDialog = new wxFileDialog(this, _("Locate the cube-map assembler"), "", "nephora-cubemap", "*",
                                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

// ---------------------------------------------------------------------------------------------
// Options and layout

void NephoraFrame::ApplyOptions() {
    // Runs at start-up and again after the Options dialog is accepted, so every step here must be
    // repeatable.
    wxToolTip::Enable(m_Options.showToolTips);

    // The log buffer is made the first time either kind of logging is wanted, and then kept.
    if ((m_Options.logMessages || m_Options.logErrors) && !m_Log)
        m_Log = std::make_unique<velk::base::DebugBuf>();
    // With logging off, the streams go back to the buffers StartUp saved; this relies on StartUp
    // having saved them first.
    std::cout.rdbuf(m_Options.logMessages ? m_Log.get() : m_StandardOutput);
    std::cerr.rdbuf(m_Options.logErrors ? m_Log.get() : m_StandardError);

    // The layout is the docking library's own text, read only when it passes the check. One that
    // passes may still hide the 3D view: it is shown whatever the file says.
    std::string perspective;
    // On a failed read the reason is logged, and the layout is loaded only when perspective is not
    // empty.
    if (const Result read = nephora::settings::ReadPerspective(PerspectiveFileName, perspective); !read)
        std::cerr << read.Message() << "; the panes keep their default layout\n";
    if (!perspective.empty()) {
        // The false defers the relayout to the single Update below, after the 3D view has been
        // forced visible.
        m_Docking.LoadPerspective(wxString::FromUTF8(perspective), false);
        m_Docking.GetPane("PaneView").Show();
    }
    m_Docking.Update();
    // The menu checks follow whatever layout has just been loaded.
    UpdateViewMenu();
}

void NephoraFrame::UpdateViewMenu() {
    wxMenuBar* bar = GetMenuBar();
    for (int id = ViewEnvironmentId; id <= ViewMainId; ++id) {
        // The pane is found by the menu item's label, so each label must equal a pane name; a pane
        // that is not found shows as unchecked.
        const wxAuiPaneInfo& pane = m_Docking.GetPane(bar->GetLabel(id));
        bar->Check(id, pane.IsOk() && pane.IsShown());
    }
}

void NephoraFrame::UpdateTitle() {
    const std::string& path = GetDocumentPath();
    // For "/data/storm.cloud" the title is "Nephora - " followed by the file-name part of the
    // path; with no path it is "Nephora - Untitled".
    SetTitle(wxString("Nephora - ") +
             (path.empty() ? wxString(_("Untitled")) : wxString::FromUTF8(velk::base::FileNameOf(path))));
}

const std::string& NephoraFrame::GetDocumentPath() const {
    // Returns a reference into the shared options: a later change of the path shows through it.
    return m_Options.strings[NephoraOptions::CurrentDocumentPath];
}

// ---------------------------------------------------------------------------------------------
// Start-up and the idle loop

void NephoraFrame::StartUp() {
    // OnIdle calls this on every idle event; only the first call does the work.
    if (m_Started)
        return;
    m_Started = true;
    // Saved before ApplyOptions may redirect the streams to the log.
    m_StandardOutput = std::cout.rdbuf();
    m_StandardError = std::cerr.rdbuf();
    ApplyOptions();
    m_ExportPane->FillFromOptions();

    // The view draws into the 3D panel, at its size.
    const wxSize size = m_ViewPanel->GetClientSize();
    OgreViewNode::WindowPlacement placement;
    // Clamped to at least 16, so a panel not yet laid out (0 by 0) still gives a 16 by 16 view.
    placement.width = std::max(size.GetWidth(), 16);
    placement.height = std::max(size.GetHeight(), 16);
    // The engine draws into the 3D panel's X window and takes input from the frame's; on a window
    // system other than X11 both are 0.
    placement.parentWindow = nephora::app::NativeWindowHandle(*m_ViewPanel);
    placement.inputWindow = nephora::app::NativeWindowHandle(*this);
    velk::base::SmartPtr<OgreViewNode> view(new OgreViewNode(placement));
    const Result started = view->StartView();

    nephora::scene::SceneSetup setup;
    setup.settings =
        nephora::scene::SettingsFiles::InDirectory(velk::base::EnvironmentVariables::GetWorkingDirectory());
    // The scene is assembled even when the view failed to start; the start failure is shown only
    // after that.
    if (const Result assembled = m_Scene.Assemble(view, setup); !assembled)
        std::cerr << assembled.Message() << '\n'; // that node keeps its defaults
    if (!started)
        ShowFailure(started);
    // Made here, with the program's event loop running: made earlier, the dialog would set up an
    // event loop of its own and expect it to stay the active one.
    m_Progress = new GraphProgressDialog(this);
    // The progress dialog reports on the scene root from here on.
    m_Progress->AddChild(m_Scene.GetRoot());

    m_EnvironmentPane->GetSkyPanel()->HideUnusedRows();
    m_EnvironmentPane->GetSkyPanel()->SetSky(m_Scene.GetSky());
    BindEditPanels();

    // Relies on Assemble having left a view node in the scene.
    OgreViewNode& node = *m_Scene.GetView();
    // The panel draws the node only when the view started; the settings pane gets the node either
    // way.
    if (started)
        m_ViewPanel->SetView(&node, &node, &node);
    m_ViewSettingsPane->SetViewNode(&node);
    node.SetAnimatedClouds(false); // each setter runs its change hook
    node.SetRealTimeClouds(true);
    node.SetMotionSpeedMultiplier(10.0f);
    node.SetAlwaysDraw(true);
    // Filled after the setters above, so the controls show these values.
    m_MainPane->FillRenderControls();
    // Clamped to 8 to 2048: for example 4096 becomes 2048 and 0 becomes 8.
    node.SetSkyTextureSize(static_cast<unsigned>(std::clamp(m_Options.skyTextureSize, 8, 2048)));
    node.SetExportSamples(m_Options.exportSamples);

    // Comes after BindEditPanels, so loading can clear the cloud handler's history and mark the
    // document saved.
    OpenStartUpDocument();

    m_ExportPane->FillImageTypes();
    m_EnvironmentPane->FillSunFlare();
    {
        wxLogNull quiet; // a missing help book shows when asked for
        m_Help.Initialize(DataPath("help/Nephora"));
    }
}

void NephoraFrame::BindEditPanels() {
    // Each handler gets the scene root and exposes nodes of its one type to its panel; the cloud
    // panel shows only the listed classes.
    m_CloudHandler = new SingleNodeTypePropertyHandler<velk::clouds::CloudInterface>;
    m_CloudPanel->SetFlat(true);
    m_CloudPanel->SetClassHeadings(false);
    m_CloudPanel->SetFullClassNames(false);
    for (const char* shown :
         {"velk::clouds::CellularCloudNode", "velk::clouds::CellularCloudGrid", "velk::clouds::CloudInterface"})
        m_CloudPanel->AddClassToShow(shown);
    m_CloudPanel->SetInterface(m_CloudHandler.get());
    m_CloudHandler->AddChild(m_Scene.GetRoot());

    m_CameraHandler = new SingleNodeTypePropertyHandler<velk::graph::camera::CameraInterface>;
    m_CameraPanel->SetScrolled(false);
    m_CameraPanel->SetFullClassNames(false);
    m_CameraPanel->SetClassHeadings(false);
    m_CameraPanel->AddClassToShow("velk::graph::camera::CameraInterface");
    m_CameraPanel->SetInterface(m_CameraHandler.get());
    m_CameraHandler->AddChild(m_Scene.GetRoot());

    m_SkyHandler = new SingleNodeTypePropertyHandler<velk::sky::SkyNode>;
    m_SkyPanel->SetInterface(m_SkyHandler.get());
    m_SkyHandler->AddChild(m_Scene.GetRoot());
}

void NephoraFrame::OnIdle(wxIdleEvent& event) {
    // While a menu command or a modal dialog holds a BusyScope, idle work is skipped, so StartUp
    // and scene steps never run inside them.
    if (nephora::app::BusyScope::IsBusy())
        return;
    nephora::app::BusyScope busy;
    StartUp();
    m_MainPane->UpdateButtons();
    // More idle events keep coming as long as the scene reports work left to do.
    if (m_Scene.IdleStep())
        event.RequestMore();
}

// A paint handler must create a paint DC, even one that draws nothing.
void NephoraFrame::OnPaint(wxPaintEvent&) { wxPaintDC paint(this); }

// ---------------------------------------------------------------------------------------------
// The document

bool NephoraFrame::HasUnsavedEdits() const { return m_CloudHandler && m_CloudHandler->HasEditsSinceMark(); }

// Does nothing before BindEditPanels has made the handler.
void NephoraFrame::MarkDocumentSaved() {
    if (m_CloudHandler)
        m_CloudHandler->MarkSaved();
}

void NephoraFrame::ShowFailure(const Result& result) {
    // The message shows the file, a blank line, then the reason.
    wxMessageBox(wxString::FromUTF8(result.GetFile() + "\n\n" + result.GetReason()), "Nephora", wxOK | wxICON_ERROR,
                 this);
}

// The title names the document once it can be worked on: after its generation (the end of the
// start-up).
void NephoraFrame::OpenStartUpDocument() {
    // A copy: loading a document or starting a new one changes the stored path.
    const std::string document = GetDocumentPath();
    // A failed load has already been shown; it falls back to a new document, which clears the
    // path. The clouds are regenerated only after a successful load.
    if (!document.empty() && LoadDocument(document))
        m_Scene.GetView()->RegenerateClouds();
    else
        NewDocument();
    UpdateTitle();
}

void NephoraFrame::NewDocument() {
    m_Scene.NewDocument();
    // With the path cleared, the next Save goes through Save As.
    m_Options.strings[NephoraOptions::CurrentDocumentPath].clear();
    MarkDocumentSaved();
    UpdateTitle();
}

Result NephoraFrame::OpenDocument(const std::string& path) {
    const Result opened = LoadDocument(path);
    // LoadDocument shows its own failures, so only the title is left to update here.
    if (opened)
        UpdateTitle();
    return opened;
}

// An opened document starts a history of its own: an undo never brings back the values of the
// document before it.
Result NephoraFrame::LoadDocument(const std::string& path) {
    // A failed open changes nothing: the previous path, history and saved mark stay.
    const Result opened = m_Scene.OpenDocument(path);
    if (!opened) {
        ShowFailure(opened);
        return opened;
    }
    m_Options.strings[NephoraOptions::CurrentDocumentPath] = path;
    // The history is cleared before the mark is set, so the new document starts with no edits
    // since the mark.
    if (m_CloudHandler)
        m_CloudHandler->ClearHistory();
    // The cloud panel re-reads its values, which now come from the loaded document.
    m_CloudPanel->RefreshProperties();
    MarkDocumentSaved();
    RememberDocument(path);
    return opened;
}

Result NephoraFrame::SaveDocument(const std::string& path) {
    const Result saved = m_Scene.SaveDocument(path);
    if (!saved) {
        ShowFailure(saved);
        return saved;
    }
    // The saved path becomes the document's path, which is what makes Save As rename the document.
    m_Options.strings[NephoraOptions::CurrentDocumentPath] = path;
    MarkDocumentSaved();
    UpdateTitle();
    RememberDocument(path);
    return saved;
}

bool NephoraFrame::AllowDiscardingEdits() {
    if (!HasUnsavedEdits())
        return true;
    const std::string& path = GetDocumentPath();
    // With path "/d/a.cloud" the question reads "The file /d/a.cloud has not been saved."; with no
    // path it reads "The file has not been saved."
    const wxString question = wxString::FromUTF8("The file " + (path.empty() ? std::string() : path + " ") +
                                                 "has not been saved.\nDo you want to save it now?");
    const int answer = wxMessageBox(question, "Nephora", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    // Nothing is lost: a save that does not happen keeps the edits where they are.
    if (answer == wxYES)
        return OnSave();
    // Cancel returns false, like a refusal.
    return answer == wxNO;
}

void NephoraFrame::FollowFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no folder, and then the dialogs and the stored folder stay as they
    // were.
    if (folder.empty())
        return;
    m_Options.strings[NephoraOptions::CloudDialogDirectory] = folder;
    for (wxFileDialog* dialog : {m_OpenCloudDialog, m_SaveCloudDialog})
        dialog->SetDirectory(wxString::FromUTF8(folder));
}

void NephoraFrame::RememberDocument(const std::string& path) {
    // The list is written after each open or save, not only at exit.
    m_RecentDocuments.AddFileToHistory(wxString::FromUTF8(path));
    WriteRecentDocuments();
}

void NephoraFrame::WriteRecentDocuments() {
    std::vector<std::string> documents;
    // Written in history order, from index 0 onwards.
    for (std::size_t i = 0; i < m_RecentDocuments.GetCount(); ++i)
        documents.push_back(m_RecentDocuments.GetHistoryFile(i).utf8_string());
    if (const Result written =
            nephora::settings::WriteRecentDocuments(nephora::settings::RecentDocumentsFileName, documents);
        !written)
        std::cerr << written.Message() << '\n';
}

// The file the dialog chose, whose name the other cloud dialog takes over (FollowFolderOf gives both
// dialogs its folder). The chosen path as a whole: a path typed into the name field may lie in
// another folder than the dialog's.
std::string NephoraFrame::ChosenPath(wxFileDialog& chosenIn, wxFileDialog& other) {
    wxString path = chosenIn.GetPath();
    // The toolkit appends the chosen filter's extension to a name with another one; a name that
    // already ends in a document extension ("a.cloud.xml" typed with "*.cloud" chosen) means that
    // format, as the name decides the format.
    for (const char* appended : {".cloud", ".cloud.xml", ".cloudgrid"}) {
        // For "a.cloud.xml.cloud" the ".cloud" suffix leaves the stem "a.cloud.xml", which ends in
        // a document extension, so that stem is used. For "a.cloud" the stem "a" does not, so the
        // path stays as it is.
        const wxString stem = path.EndsWith(appended) ? path.Left(path.length() - std::strlen(appended)) : wxString();
        if (stem.EndsWith(".cloud") || stem.EndsWith(".cloud.xml") || stem.EndsWith(".cloudgrid")) {
            path = stem;
            break;
        }
    }
    const wxFileName chosen(path);
    // The other dialog gets only the name with its extension; its folder comes from
    // FollowFolderOf.
    other.SetFilename(chosen.GetFullName());
    return chosen.GetFullPath().utf8_string();
}

void NephoraFrame::OnNew() {
    if (AllowDiscardingEdits())
        NewDocument();
}

void NephoraFrame::OnOpen() {
    // The question about unsaved edits comes before the dialog; refusing it or cancelling the
    // dialog changes nothing.
    if (!AllowDiscardingEdits() || m_OpenCloudDialog->ShowModal() != wxID_OK)
        return;
    const std::string path = ChosenPath(*m_OpenCloudDialog, *m_SaveCloudDialog);
    FollowFolderOf(path);
    (void)OpenDocument(path);
}

// A document of the list that is gone is said so and leaves the list.
void NephoraFrame::OnOpenRecent(wxCommandEvent& event) {
    // Keeps the idle work out while the question or a failure message is shown.
    nephora::app::BusyScope busy;
    const std::size_t index = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    // An id past the current count, possible once entries have been removed, is ignored.
    if (index >= m_RecentDocuments.GetCount() || !AllowDiscardingEdits())
        return;
    const std::string path = m_RecentDocuments.GetHistoryFile(index).utf8_string();
    std::error_code error;
    // The error_code form returns false when the check itself fails, so an unreadable path counts
    // as gone instead of throwing.
    if (!std::filesystem::exists(path, error)) {
        m_RecentDocuments.RemoveFileFromHistory(index);
        WriteRecentDocuments();
        ShowFailure(Result::Failure(path, "no longer exists; it is taken off the recent documents"));
        return;
    }
    FollowFolderOf(path);
    (void)OpenDocument(path);
}

bool NephoraFrame::OnSave() {
    // With no path yet, Save becomes Save As; the result tells AllowDiscardingEdits whether the
    // edits are now safe.
    if (GetDocumentPath().empty())
        return OnSaveAs();
    return SaveDocument(GetDocumentPath()).Succeeded();
}

bool NephoraFrame::OnSaveAs() {
    // A cancelled dialog returns false, which a close that asked about unsaved edits takes as a
    // veto.
    if (m_SaveCloudDialog->ShowModal() != wxID_OK)
        return false;
    const std::string path = ChosenPath(*m_SaveCloudDialog, *m_OpenCloudDialog);
    FollowFolderOf(path);
    return SaveDocument(path).Succeeded();
}

// ---------------------------------------------------------------------------------------------
// Menus and closing

void NephoraFrame::OnMenu(wxCommandEvent& event) {
    nephora::app::BusyScope busy;
    switch (event.GetId()) {
    case NewId:
        OnNew();
        break;
    case OpenId:
        OnOpen();
        break;
    case SaveId:
        OnSave();
        break;
    case SaveAsId:
        OnSaveAs();
        break;
    case ExitId:
        // Close(false) lets OnClose veto when edits are unsaved; this returns before the title
        // update below.
        Close(false);
        return;
    case UndoId:
        m_CloudPanel->Undo();
        break;
    case RedoId:
        m_CloudPanel->Redo();
        break;
    case ViewEnvironmentId:
    case ViewCameraId:
    case ViewCloudId:
    case ViewExportId:
    case ViewMainId:
        OnViewItem(event.GetId());
        break;
    case OptionsId: {
        wxOptions options(this, &m_Options, _("Nephora Options"));
        // Any nonzero result from the dialog counts as accepted.
        if (options.ShowModal() != 0) {
            SavePerspective(); // applying re-reads the layout: it is the one the user has now
            ApplyOptions();
        }
        break;
    }
    case HelpId:
        m_Help.DisplayContents();
        break;
    case SupportId:
        m_Help.Display("support.html");
        break;
    case UpdateId:
        m_Help.Display("update.html");
        break;
    case AboutId: {
        wxAbout about(this, _("About Nephora"));
        about.ShowModal();
        break;
    }
    default:
        break;
    }
    // The title is refreshed after every command, since New, Open, Save and Save As can change the
    // document path.
    UpdateTitle();
}

void NephoraFrame::OnViewItem(int id) {
    wxMenuBar* bar = GetMenuBar();
    // The check item has already toggled when this runs, so IsChecked gives the new state; the
    // pane is found by label, as in UpdateViewMenu.
    wxAuiPaneInfo& pane = m_Docking.GetPane(bar->GetLabel(id));
    if (!pane.IsOk())
        return;
    pane.Show(bar->IsChecked(id));
    m_Docking.Update();
}

void NephoraFrame::OnUpdateEditMenu(wxUpdateUIEvent& event) {
    // Bound only for UndoId and RedoId, so any other id here means Redo.
    event.Enable(event.GetId() == UndoId ? m_CloudPanel->CanUndo() : m_CloudPanel->CanRedo());
}

void NephoraFrame::SavePerspective() {
    // A failed write is only logged.
    if (const Result written =
            velk::base::WriteBytesAtomically(PerspectiveFileName, m_Docking.SavePerspective().utf8_string());
        !written)
        std::cerr << written.Message() << '\n';
}

void NephoraFrame::OnClose(wxCloseEvent& event) {
    // The layout is written before the question, so it is kept even when the close is vetoed.
    SavePerspective();
    // A close that cannot be vetoed, such as the one from a termination signal, does not ask about
    // unsaved edits.
    if (event.CanVeto() && !AllowDiscardingEdits()) {
        event.Veto();
        return;
    }
    Destroy();
}
