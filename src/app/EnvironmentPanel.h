#pragma once

#include <wx/scrolwin.h>

#include <functional>
#include <string>

class wxSkyPanel;
class wxSlider;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
struct NephoraOptions;

namespace nephora::scene {
class Scene;
}

// The "Environment" pane: the sun-flare image with its scale and brightness, above the sky panel
// with date, time, place and atmosphere. The sun-flare sliders show their value while the thumb
// moves and apply it when the change ends; the sky panel applies every change at once.
class EnvironmentPanel : public wxScrolledWindow {
public:
    enum ControlId { TextureNameId = 10084, BrowseId = 10085, ScaleId = 10086, BrightnessId = 10087 };
    static constexpr int PanelId = 10083;

    // chooseTexture: the load-texture dialog; true on OK, with the chosen path stored.
    EnvironmentPanel(wxWindow* parent, NephoraOptions& options, nephora::scene::Scene& scene,
                     std::function<bool(std::string& path)> chooseTexture);

    wxSkyPanel* GetSkyPanel() const { return m_SkyPanel; }
    // The sun flare from the options: onto the view when there is a texture, into the controls.
    void FillSunFlare();

private:
    void OnBrowse(wxCommandEvent& event);
    void ShowTextureName();
    void LoadPreview();

    NephoraOptions& m_Options;
    nephora::scene::Scene& m_Scene;
    std::function<bool(std::string&)> m_ChooseTexture;

    wxTextCtrl* m_TextureName = nullptr;
    wxStaticBitmap* m_Preview = nullptr;
    wxSlider* m_Scale = nullptr;
    wxSlider* m_Brightness = nullptr;
    wxStaticText* m_ScaleLabel = nullptr;
    wxStaticText* m_BrightnessLabel = nullptr;
    wxSkyPanel* m_SkyPanel = nullptr;
};
