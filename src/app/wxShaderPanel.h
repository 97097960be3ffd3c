#pragma once

#include "base/ObserverPtr.h"
#include "visual/representation/ShaderOptions.h"

#include <wx/panel.h>

class wxCommandEvent;
class wxSlider;
class wxStaticText;

// The shader options of the view as hand-made controls, top to bottom: the exposure slider with its
// value label (the sunlight multiplier, linear: position / maximum), a caption saying that the
// constants below take effect when the shaders are reloaded, four check boxes for the option
// flags, seven text fields for the shader constants, and the "Reload Shaders" button, which only
// passes its event on to whoever handles it. Every change goes straight into the bound options;
// every event travels on to the parents afterwards.
//
// The options are not owned; the panel forgets them when they are destroyed. Unbound, the
// controls change nothing.
class wxShaderPanel : public wxPanel {
public:
    enum {
        PanelId = 10011,
        ConstantsCaptionId = 25001,
        AerialPerspectiveId = 25002,
        UseMotionBlurId = 25003,
        ExponentialExposureId = 25004,
        ExposureId = 25005,
        UseShadowMapId = 25006,
        LightMultiplierId = 25007,
        AmbientMultiplierId = 25008,
        SpecularMultiplierId = 25009,
        CloudParticleSizeId = 25010,
        CloudDensityId = 25011,
        CloudShadowId = 25012,
        CloudAmbientId = 25014,
        ReloadShadersId = 25015
    };

    explicit wxShaderPanel(wxWindow* parent, wxWindowID id = PanelId);

    // Binds the options (not owned) and writes their values into the controls; null unbinds.
    void SetShaderOptions(velk::visual::representation::ShaderOptions* options);
    velk::visual::representation::ShaderOptions* GetShaderOptions() const { return m_Options.get(); }

    wxSlider* GetExposureSlider() const { return m_Exposure; }
    wxStaticText* GetExposureLabel() const { return m_ExposureLabel; }

private:
    void Fill();

    void OnExposure(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);

    velk::base::ObserverPtr<velk::visual::representation::ShaderOptions> m_Options;
    wxSlider* m_Exposure = nullptr;
    wxStaticText* m_ExposureLabel = nullptr;
};
