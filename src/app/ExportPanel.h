#pragma once

#include "base/Result.h"
#include "settings/NephoraOptions.h"

#include <wx/scrolwin.h>

#include <functional>
#include <string>

class wxCheckBox;
class wxCommandEvent;
class wxHyperlinkEvent;
class wxRadioBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

namespace nephora::scene {
class Scene;
}

// What the Export pane needs from the window around it: the dialogs and the help it owns.
struct ExportServices {
    // The directory dialog opened on `directory`; true on OK, with the chosen path stored there.
    std::function<bool(std::string& directory)> chooseDirectory;
    // The dialog that locates the cube-map assembler; true on OK, with directory + "/" + file name
    // stored in toolPath.
    std::function<bool(std::string& toolPath)> locateTool;
    // The help book's page on the cube-map assembler.
    std::function<void()> showAssemblerHelp;
    // A message box naming the file and the reason of a failed export.
    std::function<void(const velk::base::Result&)> showFailure;
};

// The "Export" pane: writes the sky gradient, the six faces of a cloud cube map (and has the
// cube-map assembler join them into a DDS cube map or a cross) and screenshots of the 3D view.
// The images come from the scene's view node, found anew on every action (no view: nothing is
// written); the names, folders, image types and switches are the user's options, which the
// controls edit as they change.
//
// Every image is folder + "/" + name + "." + extension (an empty folder is the working
// directory). The extension is "hdr" in HDR mode, otherwise the image type chosen for that
// export; in HDR mode the type choices offer only "hdr" and ignore selections.
class ExportPanel : public wxScrolledWindow {
public:
    // Control identifiers.
    enum ControlId {
        SkyGradientNameId = 10090,
        SaveSkyGradientId = 10091,
        SkyGradientFolderId = 10092,
        CubeMapNameId = 10093,
        LocateAssemblerId = 10094,
        ScreenshotFolderId = 10095,
        CubeMapFolderId = 10096,
        SaveCubeMapId = 10097,
        SkyGradientHeightId = 10098,
        SkyGradientWidthId = 10099,
        CubeMapTypeId = 10100,
        SkyGradientTypeId = 10101,
        IncludeSkyColourId = 10102,
        DynamicRangeId = 10103,
        IncludeSunId = 10104,
        MakeCubeCrossId = 10105,
        MakeCubeDDSId = 10106,
        ScreenshotNameId = 10108,
        SaveScreenshotId = 10109,
        ScreenshotTypeId = 10110,
        ApplyExposureId = 10111,
        ExportSamplesId = 10112,
        SunFileId = 10113
    };
    static constexpr int PanelId = 10089;
    // The largest sky gradient, in texels along either side: it is computed in memory whole.
    static constexpr unsigned MaximumGradientSize = 8192;

    ExportPanel(wxWindow* parent, NephoraOptions& options, nephora::scene::Scene& scene, ExportServices services);

    // Shows the options in the controls: the three base names, the switches, the dynamic range and
    // the samples.
    // HDR bits other than 32 become 16 here (32 bits come only from the options file).
    void FillFromOptions();
    // Fills the image-type choices: "jpg" and "tga" with the option's type selected, or in HDR
    // mode "hdr" alone; "Apply Exposure" can be ticked in HDR mode only.
    void FillImageTypes();

private:
    void BuildControls();
    // "hdr" in HDR mode, else the option's image type.
    std::string ExtensionFor(NephoraOptions::StringField typeField) const;
    void ShowFailure(const velk::base::Result& failure) const;

    // The exports as their buttons start them.
    void SaveSkyGradient();
    void SaveScreenshot();
    // Renders the six faces, then runs the assembler when a DDS file or a cross is asked for.
    // CloudRaytrace and RealTimeClouds are switched for the render and put back whatever happens.
    void SaveCubeMap();

    void OnName(wxCommandEvent& event);
    void OnFolder(wxCommandEvent& event);
    void OnImageType(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnDynamicRange(wxCommandEvent& event);
    void OnSamples(wxSpinEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnLocateAssembler(wxCommandEvent& event);
    void OnAssemblerHelp(wxHyperlinkEvent& event);

    NephoraOptions& m_Options;
    nephora::scene::Scene& m_Scene;
    ExportServices m_Services;

    wxSpinCtrl* m_Samples = nullptr;
    wxTextCtrl* m_SkyGradientName = nullptr;
    wxTextCtrl* m_SkyGradientHeight = nullptr;
    wxTextCtrl* m_SkyGradientWidth = nullptr;
    wxTextCtrl* m_CubeMapName = nullptr;
    wxRadioBox* m_DynamicRange = nullptr;
    wxTextCtrl* m_ScreenshotName = nullptr;
    wxCheckBox* m_ApplyExposure = nullptr;
};
