/*
 * Builds the "Environment" pane: the sun-flare texture name with a browse button, a preview
 * picture, scale and brightness sliders, and the sky panel below them. Moving a slider only
 * relabels it. Releasing it writes the option (position / 10 for scale, / 20 for brightness) and,
 * when the scene has a view, pushes the value to it and redraws. FillSunFlare goes the other way,
 * from the options into the view and the controls. Browsing stores the chosen texture in the
 * options, relative to the working directory when it lies inside it.
 */
#include "app/EnvironmentPanel.h"

#include "app/SliderRow.h"
#include "app/wxSkyPanel.h"
#include "base/EnvironmentVariables.h"
#include "base/TextFunctions.h"
#include "scene/Scene.h"
#include "settings/NephoraOptions.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using velk::visual::ogreimplementation::OgreViewNode;

namespace {

// Side in pixels of the square preview. The placeholder bitmap is made this size and every loaded
// picture is scaled to it.
constexpr int PreviewSize = 64;

// Caption, slider (1 … 50) and value label in one row.
wxStaticText* AddSliderRow(wxWindow* parent, wxSizer& column, const wxString& caption, int id, int value,
                           wxSlider*& slider) {
    // The caption, slider and value label are placed in one horizontal row where only the slider
    // stretches. The label is returned so the caller can rewrite its text, and the slider is
    // returned through the out-parameter.
    const nephora::app::SliderRow made =
        nephora::app::MakeSliderRow(parent, id, caption, {value, 1, 50}, "", "", wxSL_HORIZONTAL, wxSize(80, -1), 30);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(made.caption, wxSizerFlags().CenterVertical());
    row->Add(made.slider, wxSizerFlags(1).CenterVertical());
    row->Add(made.label, wxSizerFlags().CenterVertical().Border(wxLEFT, 4));
    column.Add(row, wxSizerFlags().Expand().Border(wxALL, 2));
    slider = made.slider;
    return made.label;
}

} // namespace

EnvironmentPanel::EnvironmentPanel(wxWindow* parent, NephoraOptions& options, nephora::scene::Scene& scene,
                                   std::function<bool(std::string& path)> chooseTexture)
    : wxScrolledWindow(parent, PanelId), m_Options(options), m_Scene(scene), m_ChooseTexture(std::move(chooseTexture)) {
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Sun flare: caption; the file name with the browse button; the preview beside the two
    // sliders.
    column->Add(new wxStaticText(this, wxID_ANY, _("Sun Flare Image")), wxSizerFlags().Border(wxALL, 4));
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    m_TextureName = new wxTextCtrl(this, TextureNameId, "", wxDefaultPosition, wxSize(120, -1), wxTE_READONLY);
    nameRow->Add(m_TextureName, wxSizerFlags(1).CenterVertical());
    auto* browse = new wxBitmapButton(this, BrowseId, wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_BUTTON));
    nameRow->Add(browse, wxSizerFlags().CenterVertical().Border(wxLEFT, 2));
    column->Add(nameRow, wxSizerFlags().Expand().Border(wxALL, 2));
    auto* previewRow = new wxBoxSizer(wxHORIZONTAL);
    m_Preview = new wxStaticBitmap(this, wxID_ANY, wxBitmap(PreviewSize, PreviewSize));
    previewRow->Add(m_Preview, wxSizerFlags().Border(wxALL, 2));
    auto* sliders = new wxBoxSizer(wxVERTICAL);
    // Start positions 10 and 20 both stand for 1.0 under the /10 and /20 scales applied on
    // release.
    m_ScaleLabel = AddSliderRow(this, *sliders, _("Scale"), ScaleId, 10, m_Scale);
    m_BrightnessLabel = AddSliderRow(this, *sliders, _("Brightness"), BrightnessId, 20, m_Brightness);
    previewRow->Add(sliders, wxSizerFlags(1).CenterVertical());
    column->Add(previewRow, wxSizerFlags().Expand());

    m_SkyPanel = new wxSkyPanel(this);
    column->Add(m_SkyPanel, wxSizerFlags().Expand());
    SetSizer(column);
    SetScrollRate(10, 10);
    LoadPreview();

    browse->Bind(wxEVT_BUTTON, &EnvironmentPanel::OnBrowse, this);
    // The sliders show their value while they move and apply it when let go.
    nephora::app::BindMoveAndRelease(
        *m_Scale, [this] { m_ScaleLabel->SetLabel(wxString::Format("%g", m_Scale->GetValue() * 0.1)); },
        [this] {
            // Position 15 gives scale 1.5, the same value the label showed during the move (15 ×
            // 0.1).
            m_Options.sunFlareScale = static_cast<float>(m_Scale->GetValue()) / 10.0f;
            // Without a view the option is still stored, and FillSunFlare applies it later.
            if (OgreViewNode* view = m_Scene.GetView()) {
                view->SetSunScale(m_Options.sunFlareScale);
                view->Redraw();
            }
        });
    nephora::app::BindMoveAndRelease(
        *m_Brightness, [this] { m_BrightnessLabel->SetLabel(wxString::Format("%g", m_Brightness->GetValue() * 0.05)); },
        [this] {
            // Position 30 gives brightness 1.5, which matches the label's 30 × 0.05.
            m_Options.sunFlareBrightness = static_cast<float>(m_Brightness->GetValue()) / 20.0f;
            if (OgreViewNode* view = m_Scene.GetView()) {
                view->SetSunFlareBrightness(m_Options.sunFlareBrightness);
                view->Redraw();
            }
        });
}

void EnvironmentPanel::FillSunFlare() {
    const std::string& texture = m_Options.strings[NephoraOptions::SunFlareTexture];
    OgreViewNode* view = m_Scene.GetView();
    // With no texture or no view, the view is left untouched, but the controls below still show
    // the options.
    if (!texture.empty() && view) {
        view->SetSunTexture(texture);
        view->SetSunScale(m_Options.sunFlareScale);
        LoadPreview();
    }
    ShowTextureName();
    // Converts the option back to a position: scale 1.5 × 10 gives position 15. The conversion
    // goes through TruncatedSliderPosition against this slider.
    m_Scale->SetValue(nephora::app::TruncatedSliderPosition(*m_Scale, m_Options.sunFlareScale * 10.0f));
    m_Brightness->SetValue(nephora::app::TruncatedSliderPosition(*m_Brightness, m_Options.sunFlareBrightness * 20.0f));
    // The labels show the option value itself, which is the same number a moving slider shows as
    // position × 0.1 or × 0.05.
    m_ScaleLabel->SetLabel(wxString::Format("%g", m_Options.sunFlareScale));
    m_BrightnessLabel->SetLabel(wxString::Format("%g", m_Options.sunFlareBrightness));
}

// A texture inside the workspace is kept relative to it, so the workspace can move.
void EnvironmentPanel::OnBrowse(wxCommandEvent&) {
    std::string path;
    // A missing chooser or a cancelled dialog leaves the option, the view and the controls as they
    // were.
    if (!m_ChooseTexture || !m_ChooseTexture(path))
        return;
    // The trailing "/" keeps a sibling folder from matching. With workspace "/data/ws",
    // "/data/ws/flares/sun.png" becomes "flares/sun.png", while "/data/ws2/sun.png" stays
    // absolute.
    const std::string workspace = velk::base::EnvironmentVariables::GetWorkingDirectory() + "/";
    // rfind from position 0 tests only whether the path starts with the workspace prefix.
    if (path.rfind(workspace, 0) == 0)
        path.erase(0, workspace.size());
    m_Options.strings[NephoraOptions::SunFlareTexture] = path;
    if (OgreViewNode* view = m_Scene.GetView())
        view->SetSunTexture(path);
    ShowTextureName();
    LoadPreview();
}

void EnvironmentPanel::ShowTextureName() {
    // Shows only the file name part. ChangeValue sets the text without sending a text event.
    m_TextureName->ChangeValue(
        wxString::FromUTF8(velk::base::FileNameOf(m_Options.strings[NephoraOptions::SunFlareTexture])));
}

// The preview shows "suntex.jpg" of the workspace, the view's small copy of the sun it shows, or
// the program's own sun picture while there is none.
void EnvironmentPanel::LoadPreview() {
    // wxLogNull silences wx log messages until the end of the method, so a failed load shows no
    // error box.
    wxLogNull quiet; // a missing picture leaves the preview empty
    wxImage picture;
    // A relative name, so it is looked for in the working directory before the installed data
    // directory.
    if (!picture.LoadFile("suntex.jpg", wxBITMAP_TYPE_JPEG)) {
        const std::string installed =
            velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory() + "/suntex.jpg";
        // If neither picture loads, the preview keeps whatever bitmap it already had.
        if (!picture.LoadFile(wxString::FromUTF8(installed), wxBITMAP_TYPE_JPEG))
            return;
    }
    // Scaled to a 64 × 64 square whatever the picture's own aspect ratio.
    m_Preview->SetBitmap(wxBitmap(picture.Scale(PreviewSize, PreviewSize, wxIMAGE_QUALITY_HIGH)));
}
