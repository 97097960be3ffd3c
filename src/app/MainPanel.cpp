/*
 * Builds the main pane: buttons to recalculate and relight the clouds and render the cube map,
 * plus the render settings (detail, size, on-screen mode, raytrace, HDR, exposure, cloud
 * distance). Each handler looks up the scene's view node anew and does nothing when there is none.
 * Sliders only update their labels while moving; the view gets the value when the thumb is
 * released. FillRenderControls copies the view's state and the cube-map size option into the
 * controls. UpdateButtons enables each button from the view's matching "needs" flag. The cube-map
 * size is shared with the options, which the size slider and Defaults write.
 */
#include "app/MainPanel.h"

#include "app/BusyScope.h"
#include "app/SliderRow.h"
#include "base/FloatToInteger.h"
#include "base/Result.h"
#include "scene/Scene.h"
#include "settings/NephoraOptions.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <limits>

using velk::visual::ogreimplementation::OgreViewNode;

namespace {

using nephora::app::FractionOf;

wxString PercentText(const wxSlider& slider) {
    return wxString::Format("%d %%", static_cast<int>(FractionOf(slider) * 100.0f));
}

// The exposure slider spans e^-3 … e^3 exponentially: the sunlight multiplier of position f.
float ExposureOf(float fraction) { return std::exp(6.0f * fraction - 3.0f); }

// The inverse, as a position of the slider: a multiplier without a logarithm (0, below 0, NaN) or
// beyond the span shows at an end.
int ExposurePosition(const wxSlider& slider, float multiplier) {
    // Inverts ExposureOf onto the slider's range. With a maximum of 1000 and multiplier 0.25:
    // log(0.25) ≈ -1.386, plus 3 gives 1.614, divided by 6 gives 0.269, times 1000 gives position
    // 269. ExposureOf(0.269) gives back about 0.25.
    return nephora::app::TruncatedSliderPosition(slider, static_cast<float>(slider.GetMax()) *
                                                             (std::log(multiplier) + 3.0f) / 6.0f);
}

// The cube-map size slider holds the power of two of the size.
int HalvingsOf(int size) {
    // Counts integer halvings down to 1: 512 gives 9. A size that is not a power of two rounds
    // down (600 also gives 9), and a size of 1, 0 or less gives 0.
    int halvings = 0;
    for (; size > 1; size /= 2)
        ++halvings;
    return halvings;
}

// The same text serves as the hover tooltip and as the context help.
void SetToolTipAndHelp(wxWindow& window, const wxString& help) {
    window.SetToolTip(help);
    window.SetHelpText(help);
}

} // namespace

// Each slider's lambdas capture this and read label members that AddSlider assigns through its
// reference parameter. A slider's lambdas run only after its AddSlider call has returned.
MainPanel::MainPanel(wxWindow* parent, NephoraOptions& options, nephora::scene::Scene& scene, Services services)
    : wxPanel(parent, PanelId), m_Options(options), m_Scene(scene), m_Services(std::move(services)) {
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* recalculate = new wxStaticBoxSizer(wxVERTICAL, this, _("Recalculate"));
    m_RecalculateClouds = new wxButton(recalculate->GetStaticBox(), RecalculateCloudsId, _("Recalculate Clouds"));
    SetToolTipAndHelp(*m_RecalculateClouds, _("Generate clouds from seed values. Relight is performed automatically."));
    m_RelightClouds = new wxButton(recalculate->GetStaticBox(), RelightCloudsId, _("Relight Clouds"));
    SetToolTipAndHelp(*m_RelightClouds, _("Calculate directional lighting from the sun."));
    recalculate->Add(m_RecalculateClouds, wxSizerFlags().Expand().Border(wxALL, 2));
    recalculate->Add(m_RelightClouds, wxSizerFlags().Expand().Border(wxALL, 2));
    column->Add(recalculate, wxSizerFlags().Expand().Border(wxALL, 4));

    // Each slider: its row, the label while its thumb moves, and what reaches the view when it is let go.
    auto* render = new wxStaticBoxSizer(wxVERTICAL, this, _("Render"));
    m_RealtimeDetail = AddSlider(
        *render, _("Realtime Detail"), RealtimeDetailId, {12, 2, 63}, m_RealtimeDetailLabel,
        _("Number of rendered layers through the cloud texture."),
        [this] { m_RealtimeDetailLabel->SetLabel(PercentText(*m_RealtimeDetail)); },
        [this](OgreViewNode& view) {
            view.SetCloudLayers(m_RealtimeDetail->GetValue());
            view.Redraw();
        });
    m_RenderCubeMap = new wxButton(render->GetStaticBox(), RenderCubeMapId, _("Render Cubemap"));
    SetToolTipAndHelp(*m_RenderCubeMap, _("Generate the cubemap from the current cloud and sky settings."));
    render->Add(m_RenderCubeMap, wxSizerFlags().Expand().Border(wxALL, 2));
    m_CubeMapDetail = AddSlider(
        *render, _("Cubemap Detail"), CubeMapDetailId, {12, 2, 63}, m_CubeMapDetailLabel, "",
        [this] { m_CubeMapDetailLabel->SetLabel(PercentText(*m_CubeMapDetail)); },
        [this](OgreViewNode& view) {
            // Maps the slider fraction onto 0…255 layers by truncation: a full slider gives 255.
            // Marking the cube map as needing a render makes UpdateButtons enable "Render
            // Cubemap".
            view.SetCubeLayers(static_cast<int>(FractionOf(*m_CubeMapDetail) * 255.0f)); // kept within 1–255
            view.Setclouds_need_render(true);
        });
    m_CubeMapSize = AddSlider(
        *render, _("Cubemap Size"), CubeMapSizeId, {10, 8, 10}, m_CubeMapSizeLabel,
        _("Generated cubemap texture size."),
        [this] {
            // Preview only: the size is 2 to the power of the position (9 shows 512). Neither the
            // options nor the view's size change until release.
            m_CubeMapSizeLabel->SetLabel(wxString::Format("%d", 1 << m_CubeMapSize->GetValue()));
            if (OgreViewNode* view = m_Scene.GetView())
                view->Redraw();
        },
        [this](OgreViewNode& view) {
            const int size = 1 << m_CubeMapSize->GetValue();
            // The option keeps the unclamped size, while the view gets it held within 8…2048.
            m_Options.skyTextureSize = size;
            m_CubeMapSizeLabel->SetLabel(wxString::Format("%d", size));
            view.SetSkyTextureSize(static_cast<unsigned>(std::clamp(size, 8, 2048)));
            view.Setclouds_need_render(true);
        });
    // The selection index is cast directly to the view's sky render option in ApplyOnScreen, so
    // the order of these choices must match the view's enumeration.
    const wxString choices[] = {_("&Cubemap"), _("&Realtime")};
    m_OnScreen = new wxRadioBox(render->GetStaticBox(), OnScreenId, _("On-screen"), wxDefaultPosition, wxDefaultSize, 2,
                                choices, 1, wxRA_SPECIFY_ROWS);
    SetToolTipAndHelp(*m_OnScreen, _("Show the currently rendered cubemap or live cloud updates in the main window."));
    render->Add(m_OnScreen, wxSizerFlags().Expand().Border(wxALL, 2));
    m_Raytrace = new wxCheckBox(render->GetStaticBox(), RaytraceId, _("Raytrace"));
    SetToolTipAndHelp(*m_Raytrace, _("Raytrace (allows crepuscular rays)"));
    m_Hdr = new wxCheckBox(render->GetStaticBox(), HdrId, _("High Dynamic Range (HDR)"));
    SetToolTipAndHelp(*m_Hdr, _("Render using HDRI onscreen"));
    render->Add(m_Raytrace, wxSizerFlags().Border(wxALL, 2));
    render->Add(m_Hdr, wxSizerFlags().Border(wxALL, 2));
    m_Exposure = AddSlider(
        *render, _("Exposure"), ExposureId, {100, 0, 1000}, m_ExposureLabel,
        _("Exposure of onscreen image (and saved non-HDR images)"),
        [this] { m_ExposureLabel->SetLabel(wxString::Format("%2.2g", ExposureOf(FractionOf(*m_Exposure)))); },
        [this](OgreViewNode& view) {
            // Without shader options the multiplier is not applied. A non-HDR view is still marked
            // for a cube-map render below.
            if (auto* shaderOptions = view.GetShaderOptions()) {
                const float multiplier = ExposureOf(FractionOf(*m_Exposure));
                shaderOptions->SetSunlightMultiplier(multiplier);
                m_ExposureLabel->SetLabel(wxString::Format("%2g", multiplier));
                view.Redraw();
            }
            // Without HDR the exposure is baked into the rendered cube map.
            if (!view.GetHDR())
                view.Setclouds_need_render(true);
        });
    auto* defaults = new wxButton(render->GetStaticBox(), DefaultsId, _("Defaults"));
    SetToolTipAndHelp(*defaults, _("Reset Render settings to default values."));
    render->Add(defaults, wxSizerFlags().Border(wxALL, 2));
    m_CloudDistance = AddSlider(
        *render, _("Cloud Distance"), CloudDistanceId, {40, 5, 100}, m_CloudDistanceLabel,
        _("Furthest distance to draw clouds."),
        [this] { m_CloudDistanceLabel->SetLabel(wxString::Format("%d km", m_CloudDistance->GetValue())); },
        [this](OgreViewNode& view) {
            // The slider is in kilometres and the view in metres: 40 gives 40000.
            view.SetMaxCloudDistance(static_cast<float>(m_CloudDistance->GetValue()) * 1000.0f);
            m_CloudDistanceLabel->SetLabel(wxString::Format("%d km", m_CloudDistance->GetValue()));
            view.Redraw();
        });
    column->Add(render, wxSizerFlags().Expand().Border(wxALL, 4));
    SetSizer(column);

    Bind(wxEVT_BUTTON, &MainPanel::OnRecalculateClouds, this, RecalculateCloudsId);
    Bind(wxEVT_BUTTON, &MainPanel::OnRelightClouds, this, RelightCloudsId);
    Bind(wxEVT_BUTTON, &MainPanel::OnRenderCubeMap, this, RenderCubeMapId);
    Bind(wxEVT_BUTTON, &MainPanel::OnDefaults, this, DefaultsId);
    Bind(wxEVT_RADIOBOX, &MainPanel::OnOnScreen, this, OnScreenId);
    Bind(wxEVT_CHECKBOX, &MainPanel::OnRaytrace, this, RaytraceId);
    Bind(wxEVT_CHECKBOX, &MainPanel::OnHdr, this, HdrId);
}

// One slider line: caption, slider, value label (empty until the slider moves or is filled). The
// view gets the value when the thumb is let go (a re-render of the clouds is slow).
wxSlider* MainPanel::AddSlider(wxSizer& column, const wxString& caption, int id, nephora::app::SliderRange range,
                               wxStaticText*& label, const wxString& help, std::function<void()> whileMoving,
                               std::function<void(OgreViewNode&)> apply) {
    // Precondition: every caller passes a wxStaticBoxSizer. The controls are created inside its
    // box, and any other sizer type makes this cast invalid.
    wxWindow* box = static_cast<wxStaticBoxSizer&>(column).GetStaticBox();
    const nephora::app::SliderRow slider =
        nephora::app::MakeSliderRow(box, id, caption, range, "", help, wxSL_HORIZONTAL, wxDefaultSize, 60);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(slider.caption, wxSizerFlags().Proportion(2).CenterVertical());
    row->Add(slider.slider, wxSizerFlags().Proportion(3).CenterVertical());
    row->Add(slider.label, wxSizerFlags().Proportion(1).CenterVertical().Border(wxLEFT, 4));
    column.Add(row, wxSizerFlags().Expand().Border(wxALL, 2));
    label = slider.label;
    // The view is looked up at release time, so a release with no view applies nothing.
    nephora::app::BindMoveAndRelease(*slider.slider, std::move(whileMoving), [this, apply = std::move(apply)] {
        if (OgreViewNode* view = m_Scene.GetView())
            apply(*view);
    });
    return slider.slider;
}

// ---------------------------------------------------------------------------------------------
// Filling and idle

void MainPanel::FillRenderControls() {
    if (OgreViewNode* view = m_Scene.GetView()) {
        // Metres to whole kilometres, truncated and held within 0…INT_MAX: 40500 m shows 40 km.
        const int distanceKm =
            velk::base::TruncatedWithin(view->GetMaxCloudDistance() / 1000.0f, 0, std::numeric_limits<int>::max());
        m_CloudDistanceLabel->SetLabel(wxString::Format("%d km", distanceKm));
        m_CloudDistance->SetValue(distanceKm);

        m_RealtimeDetail->SetValue(view->GetCloudLayers());
        // Inverse of the 255-layer mapping, using integer division. With a slider maximum of 63,
        // 204 layers give 204 × 63 / 255 = 50.
        m_CubeMapDetail->SetValue(view->GetCubeLayers() * m_CubeMapDetail->GetMax() / 255);

        // Always re-applies the view's own option so that its always-draw state matches it. Only
        // then does the radio box show the selection.
        ApplyOnScreen(view->GetSkyRenderOption(), true);
        m_OnScreen->SetSelection(view->GetSkyRenderOption());

        m_RealtimeDetailLabel->SetLabel(PercentText(*m_RealtimeDetail));
        m_CubeMapDetailLabel->SetLabel(PercentText(*m_CubeMapDetail));

        if (const auto* shaderOptions = view->GetShaderOptions()) {
            const float multiplier = shaderOptions->GetSunlightMultiplier();
            m_Exposure->SetValue(ExposurePosition(*m_Exposure, multiplier));
            m_ExposureLabel->SetLabel(wxString::Format("%2g", multiplier));
        }
        m_Hdr->SetValue(view->GetHDR());
        m_Raytrace->SetValue(view->GetCloudRaytrace());
    }
    // Filled from the options even when there is no view.
    m_CubeMapSize->SetValue(HalvingsOf(m_Options.skyTextureSize));
    m_CubeMapSizeLabel->SetLabel(wxString::Format("%d", m_Options.skyTextureSize));
}

// Each button is enabled only when a view exists and its matching flag asks for that work.
void MainPanel::UpdateButtons() {
    const OgreViewNode* view = m_Scene.GetView();
    m_RecalculateClouds->Enable(view && view->Getclouds_need_regen());
    m_RelightClouds->Enable(view && view->Getclouds_need_relight());
    m_RenderCubeMap->Enable(view && view->Getclouds_need_render());
}

// ---------------------------------------------------------------------------------------------
// Buttons and boxes

void MainPanel::OnRecalculateClouds(wxCommandEvent&) {
    if (OgreViewNode* view = m_Scene.GetView()) {
        nephora::app::BusyScope busy;
        view->RegenerateClouds();
        m_Services.refreshCloudPanel();
    }
}

void MainPanel::OnRelightClouds(wxCommandEvent&) {
    if (OgreViewNode* view = m_Scene.GetView()) {
        nephora::app::BusyScope busy;
        view->RelightClouds();
        m_Services.refreshCloudPanel();
    }
}

// The cube map the "Cubemap" on-screen choice shows, rendered with the cube-map detail (up to 127
// layers, which the view keeps within its own limit), then back to the real-time detail.
void MainPanel::OnRenderCubeMap(wxCommandEvent&) {
    OgreViewNode* view = m_Scene.GetView();
    if (!view)
        return;
    nephora::app::BusyScope busy;
    // Renders with the cube-map detail on a 0…127 scale: a fraction of 0.8 gives 101 layers.
    view->SetCloudLayers(static_cast<int>(FractionOf(*m_CubeMapDetail) * 127.0f));
    const velk::base::Result rendered = view->GenerateSkyTexture(true, true, view->GetHDR(), 1.0f, false, "", 0, true);
    // The real-time detail is restored before any failure is reported, so a failed render still
    // puts it back.
    view->SetCloudLayers(m_RealtimeDetail->GetValue());
    m_Services.refreshCloudPanel();
    // Only results that ask to be reported reach the message box.
    if (rendered.ShouldBeReported())
        m_Services.showFailure(rendered);
}

void MainPanel::OnDefaults(wxCommandEvent&) {
    OgreViewNode* view = m_Scene.GetView();
    if (!view)
        return;
    // The 204 cube layers are 80 % of 255, matching the hard-coded labels below.
    view->SetCloudLayers(18);
    view->SetCubeLayers(204);
    m_RealtimeDetailLabel->SetLabel("30%");
    m_CubeMapDetailLabel->SetLabel("80%");
    // The slider positions are truncated fractions of each maximum: 0.3 × 63 gives 18.
    m_RealtimeDetail->SetValue(static_cast<int>(static_cast<float>(m_RealtimeDetail->GetMax()) * 0.3f));
    m_CubeMapDetail->SetValue(static_cast<int>(static_cast<float>(m_CubeMapDetail->GetMax()) * 0.8f));
    if (auto* shaderOptions = view->GetShaderOptions()) {
        shaderOptions->SetSunlightMultiplier(0.25f);
        m_ExposureLabel->SetLabel(wxString::Format("%2g", 0.25f));
        m_Exposure->SetValue(ExposurePosition(*m_Exposure, 0.25f));
    }
    // The size option, its label and the slider agree on 512; the view's own size changes when the
    // slider is next applied.
    m_Options.skyTextureSize = 512;
    m_CubeMapSizeLabel->SetLabel(wxString::Format("%d", 512));
    m_CubeMapSize->SetValue(HalvingsOf(512));
    view->Setclouds_need_render(true);
}

void MainPanel::ApplyOnScreen(int selection, bool always) {
    OgreViewNode* view = m_Scene.GetView();
    // Unless always is set, choosing the mode the view already has changes nothing.
    if (!view || (!always && selection == view->GetSkyRenderOption()))
        return;
    // Continuous drawing is on only for the live (real-time) choice.
    view->SetAlwaysDraw(selection == OgreViewNode::SkyRenderLive);
    // The setter stores, runs ChangedSkyRenderOption, then keeps the value within 0–1.
    view->SetSkyRenderOption(static_cast<OgreViewNode::skyRenderOption>(selection));
}

void MainPanel::OnOnScreen(wxCommandEvent& event) { ApplyOnScreen(event.GetSelection(), false); }

void MainPanel::OnRaytrace(wxCommandEvent&) {
    if (OgreViewNode* view = m_Scene.GetView())
        view->SetCloudRaytrace(m_Raytrace->GetValue()); // runs ChangedRaytrace
}

void MainPanel::OnHdr(wxCommandEvent&) {
    if (OgreViewNode* view = m_Scene.GetView())
        view->SetHDR(m_Hdr->GetValue()); // runs ChangedHDR
}
