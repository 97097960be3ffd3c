#pragma once

#include "app/SliderRow.h"

#include <wx/panel.h>

#include <functional>

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxRadioBox;
struct NephoraOptions;

namespace nephora::scene {
class Scene;
}
namespace velk::base {
class Result;
}
namespace velk::visual::ogreimplementation {
class OgreViewNode;
}

// The "Main" pane: cloud recalculation and the render settings of the 3D view. The sliders show
// their value while the thumb moves and apply it once, when the change ends (a re-render of the
// clouds is slow); the buttons and boxes act at once. Every handler finds the view node anew and
// does nothing without one.
class MainPanel : public wxPanel {
public:
    enum ControlId {
        RecalculateCloudsId = 10118,
        RelightCloudsId = 10119,
        RealtimeDetailId = 10120,
        RenderCubeMapId = 10121,
        OnScreenId = 10122,
        RaytraceId = 10123,
        HdrId = 10124,
        ExposureId = 10125,
        CubeMapSizeId = 10126,
        CubeMapDetailId = 10127,
        DefaultsId = 10128,
        CloudDistanceId = 10129
    };
    static constexpr int PanelId = 10117;

    // What the pane asks of the rest of the program: the cloud edit panel refreshed after the
    // cloud changed, and a failed cube render shown.
    struct Services {
        std::function<void()> refreshCloudPanel;
        std::function<void(const velk::base::Result&)> showFailure;
    };

    MainPanel(wxWindow* parent, NephoraOptions& options, nephora::scene::Scene& scene, Services services);

    // The controls from the view's settings and the options (at start-up, once the view is there).
    void FillRenderControls();
    // Each cloud button enabled exactly when the view says that work is due (on every idle event).
    void UpdateButtons();

private:
    wxSlider* AddSlider(wxSizer& column, const wxString& caption, int id, nephora::app::SliderRange range,
                        wxStaticText*& label, const wxString& help, std::function<void()> whileMoving,
                        std::function<void(velk::visual::ogreimplementation::OgreViewNode&)> apply);
    void OnRecalculateClouds(wxCommandEvent& event);
    void OnRelightClouds(wxCommandEvent& event);
    void OnRenderCubeMap(wxCommandEvent& event);
    void OnDefaults(wxCommandEvent& event);
    void OnOnScreen(wxCommandEvent& event);
    void OnRaytrace(wxCommandEvent& event);
    void OnHdr(wxCommandEvent& event);
    // The "On-screen" choice: 0 shows the rendered cube map, 1 draws the clouds live.
    void ApplyOnScreen(int selection, bool always);

    NephoraOptions& m_Options;
    nephora::scene::Scene& m_Scene;
    Services m_Services;

    wxButton* m_RecalculateClouds = nullptr;
    wxButton* m_RelightClouds = nullptr;
    wxButton* m_RenderCubeMap = nullptr;
    wxSlider* m_RealtimeDetail = nullptr;
    wxSlider* m_CubeMapDetail = nullptr;
    wxSlider* m_CubeMapSize = nullptr;
    wxSlider* m_Exposure = nullptr;
    wxSlider* m_CloudDistance = nullptr;
    wxStaticText* m_RealtimeDetailLabel = nullptr;
    wxStaticText* m_CubeMapDetailLabel = nullptr;
    wxStaticText* m_CubeMapSizeLabel = nullptr;
    wxStaticText* m_ExposureLabel = nullptr;
    wxStaticText* m_CloudDistanceLabel = nullptr;
    wxRadioBox* m_OnScreen = nullptr;
    wxCheckBox* m_Raytrace = nullptr;
    wxCheckBox* m_Hdr = nullptr;
};
