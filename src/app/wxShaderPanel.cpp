/*
 * Builds the shader options panel from two tables, one for the check boxes and one for the
 * constant fields. The constructor, Fill and the handlers all walk the same entries and find each
 * control by the window id its entry carries. SetShaderOptions binds the options and calls Fill,
 * which copies their values into the controls. The slider, check box and text handlers copy each
 * change back into the bound options. Every handler calls Skip first, so its event still reaches
 * the parents, and returns early while no options are bound.
 */
#include "app/wxShaderPanel.h"

#include "app/SliderRow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <limits>

using velk::visual::representation::ShaderOptions;

namespace {

// The check boxes in their grid order (two columns), each with the option flag it switches.
struct FlagBox {
    int id;
    const char* caption;
    const char* help;
    // Index handed unchanged to GetFlag in Fill and to SetFlag in OnCheckBox.
    unsigned flag;
};
const FlagBox FlagBoxes[] = {
    {wxShaderPanel::UseShadowMapId, wxTRANSLATE("Use Shadow Map"), "", 3},
    {wxShaderPanel::UseMotionBlurId, wxTRANSLATE("Use Motion Blur"),
     wxTRANSLATE("Enable motion blur on road surfaces."), 2},
    {wxShaderPanel::ExponentialExposureId, wxTRANSLATE("Exponential Exposure"),
     wxTRANSLATE("Enabled - exposure uses exponential function. Disabled - exposure is linear."), 1},
    {wxShaderPanel::AerialPerspectiveId, wxTRANSLATE("Aerial Perspective"), "", 0},
};

// The text fields in their grid order (two columns of captioned fields), each with the number of
// the options it edits.
struct ConstantField {
    int id;
    const char* caption;
    const char* help;
    // Fill reads the shown value through get; OnText passes each parsed edit to set.
    float (*get)(const ShaderOptions&);
    void (*set)(ShaderOptions&, float);
};
const ConstantField ConstantFields[] = {
    {wxShaderPanel::LightMultiplierId, wxTRANSLATE("Light Multiplier"), "",
     [](const ShaderOptions& options) { return options.GetHDRDivisor(); },
     [](ShaderOptions& options, float value) { options.SetHDRDivisor(value); }},
    {wxShaderPanel::AmbientMultiplierId, wxTRANSLATE("Ambient Multiplier"), wxTRANSLATE("Scaling for ambient light."),
     [](const ShaderOptions& options) { return options.GetSkyBrightness(); },
     [](ShaderOptions& options, float value) { options.SetSkyBrightness(value); }},
    {wxShaderPanel::SpecularMultiplierId, wxTRANSLATE("Specular Multiplier"),
     wxTRANSLATE("Scaling for specular reflection."),
     [](const ShaderOptions& options) { return options.GetCarriedFloat(); },
     [](ShaderOptions& options, float value) { options.SetCarriedFloat(value); }},
    {wxShaderPanel::CloudParticleSizeId, wxTRANSLATE("2D Cloud Particle Size"),
     wxTRANSLATE("2D Cloud particle size - larger values = brighter clouds"),
     [](const ShaderOptions& options) { return options.GetCarriedFloats(0); },
     [](ShaderOptions& options, float value) { options.SetCarriedFloats(0, value); }},
    {wxShaderPanel::CloudDensityId, wxTRANSLATE("2D Cloud Density"),
     wxTRANSLATE("2D Cloud density - larger values = thicker clouds"),
     [](const ShaderOptions& options) { return options.GetCarriedFloats(1); },
     [](ShaderOptions& options, float value) { options.SetCarriedFloats(1, value); }},
    {wxShaderPanel::CloudShadowId, wxTRANSLATE("2D Cloud Shadow"),
     wxTRANSLATE("Base 2D shadow level - 0=darker, 1=no shadow"),
     [](const ShaderOptions& options) { return options.GetCarriedFloats(2); },
     [](ShaderOptions& options, float value) { options.SetCarriedFloats(2, value); }},
    {wxShaderPanel::CloudAmbientId, wxTRANSLATE("2D Cloud Ambient"), wxTRANSLATE("Base 2D ambient."),
     [](const ShaderOptions& options) { return options.GetCarriedFloats(3); },
     [](ShaderOptions& options, float value) { options.SetCarriedFloats(3, value); }},
};

// Linear search of a table by id, giving the first match or null. The handlers dereference the
// result unchecked, which holds because each is bound only to the ids of its own table.
template <class Entry, std::size_t N> const Entry* FindEntry(const Entry (&entries)[N], int id) {
    for (const Entry& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Expects a non-null string: entries without help use an empty literal, and those controls get no
// tooltip or help text. The text is translated here because wxTRANSLATE only marks strings for
// extraction and leaves them untranslated.
void SetHelp(wxWindow* control, const char* help) {
    if (*help == '\0')
        return;
    control->SetToolTip(wxGetTranslation(help));
    control->SetHelpText(wxGetTranslation(help));
}

// %3g gives at least three characters and up to six significant digits, with trailing zeros
// dropped: 0.25 shows as 0.25, 2 as "  2", and 1234567 as 1.23457e+06. The float is widened
// because variadic formatting takes doubles.
wxString NumberText(float value) { return wxString::Format("%3g", static_cast<double>(value)); }

// A typed constant as stored: the C library's conversion of the text, whatever it could not read
// counting as 0 (an empty or non-numeric text gives 0), never below 0 (NaN too), and no larger than
// a float holds.
float ConstantOf(const wxString& text) {
    // strtod reads the longest numeric prefix and ignores the rest, so "2.5x" gives 2.5, while
    // "abc" or an empty text gives 0. A text out of double's range, such as 1e400, comes back as
    // HUGE_VAL.
    const double value = std::strtod(text.utf8_str(), nullptr);
    // The negated comparison also catches NaN, which compares false with everything, so -3, 0 and
    // nan all store 0.
    if (!(value > 0.0))
        return 0.0f;
    // A double above float's range, such as 1e40 or HUGE_VAL, is clamped to the largest float
    // instead of being cast.
    return value < std::numeric_limits<float>::max() ? static_cast<float>(value) : std::numeric_limits<float>::max();
}

} // namespace

wxShaderPanel::wxShaderPanel(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags spaced = wxSizerFlags().Border(wxALL, 3);

    auto* exposureRow = new wxBoxSizer(wxHORIZONTAL);
    exposureRow->Add(new wxStaticText(this, wxID_ANY, _("Exposure")), wxSizerFlags(spaced).CenterVertical());
    // Positions run from 0 to 1000, starting at 100. OnExposure divides by GetMax, so the
    // multiplier runs from 0 to 1.
    m_Exposure = new wxSlider(this, ExposureId, 100, 0, 1000);
    SetHelp(m_Exposure, wxTRANSLATE("Live control of image exposure."));
    exposureRow->Add(m_Exposure, wxSizerFlags(spaced).Proportion(1).CenterVertical());
    m_ExposureLabel = new wxStaticText(this, wxID_ANY, "1.0", wxDefaultPosition, wxSize(60, -1));
    exposureRow->Add(m_ExposureLabel, wxSizerFlags(spaced).CenterVertical());
    column->Add(exposureRow, wxSizerFlags().Expand());

    // The caption sits on its own panel with ConstantsCaptionId, so it can be found by that id as
    // one window.
    auto* captionPanel = new wxPanel(this, ConstantsCaptionId);
    auto* captionSizer = new wxBoxSizer(wxVERTICAL);
    captionSizer->Add(
        new wxStaticText(captionPanel, wxID_ANY, _("Shader constants - Press \"Reload Shaders\" to apply changes.")),
        spaced);
    captionPanel->SetSizer(captionSizer);
    column->Add(captionPanel, wxSizerFlags().Expand());

    // Two columns with gaps of 5 pixels across and 2 down; the four boxes fill two rows in table
    // order.
    auto* boxes = new wxGridSizer(2, wxSize(5, 2));
    for (const FlagBox& entry : FlagBoxes) {
        auto* box = new wxCheckBox(this, entry.id, wxGetTranslation(entry.caption));
        box->SetValue(true);
        SetHelp(box, entry.help);
        boxes->Add(box, spaced);
        Bind(wxEVT_CHECKBOX, &wxShaderPanel::OnCheckBox, this, entry.id);
    }
    column->Add(boxes, wxSizerFlags().Expand());

    // Four columns, holding caption and field twice per row, with both field columns growing. The
    // seven fields fill three full rows and one half row.
    auto* fields = new wxFlexGridSizer(4, wxSize(5, 2));
    fields->AddGrowableCol(1);
    fields->AddGrowableCol(3);
    for (const ConstantField& entry : ConstantFields) {
        fields->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(entry.caption)),
                    wxSizerFlags(spaced).CenterVertical());
        auto* field = new wxTextCtrl(this, entry.id, "", wxDefaultPosition, wxSize(70, -1));
        SetHelp(field, entry.help);
        fields->Add(field, wxSizerFlags(spaced).Expand());
        // wxEVT_TEXT fires on every edit, so a constant is stored as it is typed, not when the
        // field loses focus.
        Bind(wxEVT_TEXT, &wxShaderPanel::OnText, this, entry.id);
    }
    column->Add(fields, wxSizerFlags().Expand());

    // No handler is bound for this button here; its command event propagates to the parent
    // windows.
    auto* reload = new wxButton(this, ReloadShadersId, _("Reload Shaders"));
    SetHelp(reload, wxTRANSLATE("Apply changes to above options."));
    column->Add(reload, spaced);

    SetSizer(column);
    Layout();
    Bind(wxEVT_SLIDER, &wxShaderPanel::OnExposure, this, ExposureId);
}

void wxShaderPanel::SetShaderOptions(ShaderOptions* options) {
    // With null, the controls keep their current values and the handlers stop writing.
    m_Options = options;
    if (m_Options)
        Fill();
}

// Text fields are written without a text event, so that filling them edits nothing.
void wxShaderPanel::Fill() {
    const ShaderOptions& options = *m_Options;
    for (const FlagBox& entry : FlagBoxes)
        static_cast<wxCheckBox*>(FindWindow(entry.id))->SetValue(options.GetFlag(entry.flag));
    // The position is the maximum times the multiplier: a multiplier of 0.35 on a maximum of 1000
    // gives 350.
    m_Exposure->SetValue(nephora::app::TruncatedSliderPosition(*m_Exposure, static_cast<float>(m_Exposure->GetMax()) *
                                                                                options.GetSunlightMultiplier()));
    m_ExposureLabel->SetLabel(NumberText(options.GetSunlightMultiplier()));
    for (const ConstantField& entry : ConstantFields)
        static_cast<wxTextCtrl*>(FindWindow(entry.id))->ChangeValue(NumberText(entry.get(options)));
}

void wxShaderPanel::OnExposure(wxCommandEvent& event) {
    event.Skip();
    if (!m_Options)
        return;
    // Position over maximum: 250 of 1000 gives 0.25, which both the options and the label receive.
    const float multiplier = static_cast<float>(m_Exposure->GetValue()) / static_cast<float>(m_Exposure->GetMax());
    m_Options->SetSunlightMultiplier(multiplier);
    m_ExposureLabel->SetLabel(NumberText(multiplier));
}

void wxShaderPanel::OnCheckBox(wxCommandEvent& event) {
    event.Skip();
    if (!m_Options)
        return;
    const FlagBox* entry = FindEntry(FlagBoxes, event.GetId());
    m_Options->SetFlag(entry->flag, static_cast<wxCheckBox*>(FindWindow(entry->id))->GetValue());
}

void wxShaderPanel::OnText(wxCommandEvent& event) {
    event.Skip();
    if (!m_Options)
        return;
    const ConstantField* entry = FindEntry(ConstantFields, event.GetId());
    // Each edit is parsed as a whole text: typing "-" or "0." stores 0 until a positive number
    // reads.
    entry->set(*m_Options, ConstantOf(static_cast<wxTextCtrl*>(FindWindow(entry->id))->GetValue()));
}
