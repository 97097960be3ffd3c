#pragma once

#include "base/Result.h"
#include "base/SmartPtr.h"
#include "scene/Scene.h"
#include "settings/NephoraOptions.h"
#include "ui/SingleNodeTypePropertyHandler.h"

#include <wx/aui/aui.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>

#include <memory>
#include <streambuf>
#include <string>

class EnvironmentPanel;
class ExportPanel;
class GraphProgressDialog;
class MainPanel;
class wxDirDialog;
class wxFileDialog;
class wxNodeEditPanel;
class wxOverrideWindow;
class wxViewPanel;

namespace velk::base {
class DebugBuf;
}
namespace velk::clouds {
class CloudInterface;
}
namespace velk::graph::camera {
class CameraInterface;
}
namespace velk::sky {
class SkyNode;
}

// The main window: the menus, the 3D panel in the centre with the working panes docked around it,
// the file dialogs and the help. On its first idle event it assembles the scene graph around the
// view in its 3D panel and opens the current document; every idle event after that is one step of
// the application's loop. Closing writes the pane layout; its destruction writes the settings
// files.
class NephoraFrame : public wxFrame {
public:
    // Menu identifiers.
    enum MenuId {
        NewId = 10065,
        OpenId,
        SaveId,
        SaveAsId,
        ExitId,
        UndoId,
        ViewEnvironmentId,
        ViewCameraId,
        ViewCloudId,
        ViewExportId,
        ViewMainId,
        OptionsId,
        HelpId,
        SupportId,
        UpdateId,
        AboutId,
        RedoId = 10140
    };
    static constexpr const char* PerspectiveFileName = "perspective.txt";

    NephoraFrame(const wxString& title, NephoraOptions& options);
    ~NephoraFrame() override;

    // The start-up of the first idle event; later calls do nothing.
    void StartUp();
    bool IsStarted() const { return m_Started; }

    nephora::scene::Scene& GetScene() { return m_Scene; }
    wxAuiManager& GetDockingManager() { return m_Docking; }
    const std::string& GetDocumentPath() const;
    // Whether the document is in another state than the one last opened, saved or made new.
    bool HasUnsavedEdits() const;
    wxFileHistory& GetRecentDocuments() { return m_RecentDocuments; }

    // The document flows of the File menu without their dialogs and questions. Each shows a
    // failure in a message box and returns it; the current cloud, title and document path change
    // only on success. Opening and saving put the document first in the recent documents.
    velk::base::Result OpenDocument(const std::string& path);
    velk::base::Result SaveDocument(const std::string& path);
    void NewDocument();

private:
    void BuildMenus();
    void BuildPanes();
    void BuildDialogs();
    // Tool tips, log redirection, the saved pane layout and the View menu's check marks.
    void ApplyOptions();
    void UpdateViewMenu();
    void UpdateTitle();
    // The property handlers that find the cloud, the camera and the sky below the root, bound to
    // their edit panels.
    void BindEditPanels();
    void MarkDocumentSaved();
    // OpenDocument without the title.
    velk::base::Result LoadDocument(const std::string& path);
    // The document at start-up, opened as File > Open opens one; one that is missing or refused
    // leaves a new, untitled document, so that no save writes over what is left of it.
    void OpenStartUpDocument();
    // Asks whether to save the unsaved edits before they would be lost: true when the flow may go
    // on (saved, or the user lets them go), false when the user cancelled or the save did not
    // happen.
    bool AllowDiscardingEdits();
    // The cloud dialogs open in the folder of the document, and follow the last folder used.
    void FollowFolderOf(const std::string& path);
    void RememberDocument(const std::string& path);
    void WriteRecentDocuments();
    // The docking manager's perspective, written to "perspective.txt".
    void SavePerspective();
    void ShowFailure(const velk::base::Result& result);

    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMenu(wxCommandEvent& event);
    static std::string ChosenPath(wxFileDialog& chosenIn, wxFileDialog& other);
    void OnNew();
    void OnOpen();
    void OnOpenRecent(wxCommandEvent& event);
    void OnUpdateEditMenu(wxUpdateUIEvent& event);
    // False when there was nothing to save to (the dialog was cancelled) or the save failed.
    bool OnSave();
    bool OnSaveAs();
    void OnViewItem(int id);

    NephoraOptions& m_Options;
    wxAuiManager m_Docking;
    wxHtmlHelpController m_Help;
    wxFileHistory m_RecentDocuments;

    wxOverrideWindow* m_ViewPanel = nullptr;
    wxWindow* m_CloudPane = nullptr;
    wxNodeEditPanel* m_CloudPanel = nullptr;
    EnvironmentPanel* m_EnvironmentPane = nullptr;
    ExportPanel* m_ExportPane = nullptr;
    wxViewPanel* m_ViewSettingsPane = nullptr;
    wxNodeEditPanel* m_SkyPanel = nullptr;
    wxNodeEditPanel* m_CameraPanel = nullptr;
    MainPanel* m_MainPane = nullptr;

    // The one progress service of the running program: everything below the root reports to it.
    GraphProgressDialog* m_Progress = nullptr;
    wxFileDialog* m_OpenCloudDialog = nullptr;
    wxFileDialog* m_SaveCloudDialog = nullptr;
    wxFileDialog* m_SaveTextureDialog = nullptr;
    wxFileDialog* m_LoadTextureDialog = nullptr;
    wxFileDialog* m_LocateToolDialog = nullptr;
    wxDirDialog* m_DirectoryDialog = nullptr;

    nephora::scene::Scene m_Scene;
    // Declared after the scene: they let go of its root first.
    velk::base::SmartPtr<SingleNodeTypePropertyHandler<velk::clouds::CloudInterface>> m_CloudHandler;
    velk::base::SmartPtr<SingleNodeTypePropertyHandler<velk::graph::camera::CameraInterface>> m_CameraHandler;
    velk::base::SmartPtr<SingleNodeTypePropertyHandler<velk::sky::SkyNode>> m_SkyHandler;
    bool m_Started = false;
    // Standard output and error as they were before the log options redirected them.
    std::streambuf* m_StandardOutput = nullptr;
    std::streambuf* m_StandardError = nullptr;
    std::unique_ptr<velk::base::DebugBuf> m_Log;
};
