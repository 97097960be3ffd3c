/*
 * The Export pane edits the export options in NephoraOptions and starts three exports on the
 * scene's view: a sky gradient texture, a cloud cube map (with an optional sun file and assembly
 * by the external tool), and a screenshot. Tables pair control ids with option fields, so one
 * handler per event type serves every control of that kind. The constructor builds the controls,
 * fills them from the options and fills the type choices before binding any handler. Controls
 * write the options as they change, and the save methods read the options back, except the
 * gradient size fields, which they read directly. The dialogs and failure display come from
 * ExportServices, and any of those callbacks may be empty, in which case it is skipped.
 */
#include "app/ExportPanel.h"

#include "app/BusyScope.h"
#include "base/TextFunctions.h"
#include "scene/CubeMapAssembler.h"
#include "scene/Scene.h"
#include "scene/SunLightFile.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

using velk::base::Result;
using velk::visual::ogreimplementation::OgreViewNode;

namespace {

// Which option each control edits.
struct StringControl {
    int id;
    NephoraOptions::StringField option;
};
// Each name field's id with the base-name option it edits. OnName looks the event id up here.
constexpr StringControl NameFields[] = {{ExportPanel::SkyGradientNameId, NephoraOptions::SkyGradientBaseName},
                                        {ExportPanel::CubeMapNameId, NephoraOptions::CubeMapBaseName},
                                        {ExportPanel::ScreenshotNameId, NephoraOptions::ScreenshotBaseName}};
// Each folder button's id with the directory option it edits, used by OnFolder.
constexpr StringControl FolderButtons[] = {{ExportPanel::SkyGradientFolderId, NephoraOptions::SkyGradientDirectory},
                                           {ExportPanel::CubeMapFolderId, NephoraOptions::CubeMapDirectory},
                                           {ExportPanel::ScreenshotFolderId, NephoraOptions::ScreenshotDirectory}};
// Each type choice's id with the image-type option it edits, used by OnImageType and
// FillImageTypes.
constexpr StringControl TypeChoices[] = {{ExportPanel::SkyGradientTypeId, NephoraOptions::SkyGradientImageType},
                                         {ExportPanel::CubeMapTypeId, NephoraOptions::CubeMapImageType},
                                         {ExportPanel::ScreenshotTypeId, NephoraOptions::ScreenshotImageType}};
// Holds a pointer to a bool member, so the same table serves reading in FillFromOptions and
// writing in OnCheckBox through ".*".
struct SwitchControl {
    int id;
    bool NephoraOptions::*option;
};
// Every id here is created as a wxCheckBox in BuildControls, which makes the casts in
// FillFromOptions hold.
constexpr SwitchControl CheckBoxes[] = {{ExportPanel::IncludeSkyColourId, &NephoraOptions::includeSkyColour},
                                        {ExportPanel::IncludeSunId, &NephoraOptions::includeSun},
                                        {ExportPanel::MakeCubeCrossId, &NephoraOptions::makeCubeCross},
                                        {ExportPanel::MakeCubeDDSId, &NephoraOptions::makeCubeDDS},
                                        {ExportPanel::ApplyExposureId, &NephoraOptions::applyExposure},
                                        {ExportPanel::SunFileId, &NephoraOptions::writeSunFile}};

// A linear search by id. It returns null for an id not in the table, and the handlers then ignore
// the event.
template <class Control, std::size_t N> const Control* Find(const Control (&controls)[N], int id) {
    for (const Control& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

// The name without its extension: "sky.jpg" → "sky".
std::string CutAtLastDot(const std::string& name) { return velk::base::ReplaceExtension(name, ""); }

// A file in a folder; an empty folder is the working directory (the workspace).
std::string InFolder(const std::string& folder, const std::string& name) {
    // An empty folder yields the bare name, so the file lands in the working directory.
    return folder.empty() ? name : folder + "/" + name;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as an existing file and is
    // never written over. A path that cannot be examined counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string Text(const wxTextCtrl& field) { return field.GetValue().utf8_string(); }

// A gradient side as the user typed it: a base-10 whole number from 1 to the maximum.
bool ReadGradientSize(const wxTextCtrl& field, unsigned& size) {
    wxString text = field.GetValue();
    // Blanks at both ends are trimmed, so " 128 " is accepted.
    const std::string digits = text.Trim(true).Trim(false).utf8_string();
    unsigned value = 0;
    // from_chars takes no sign and no blanks. "12a" fails the end check, "0" fails the range, an
    // empty text fails to parse, and a value too large for unsigned fails with an error.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 1 ||
        value > ExportPanel::MaximumGradientSize)
        return false;
    // size is written only on success, so the caller's variable stays untouched on refusal.
    size = value;
    return true;
}

// Puts CloudRaytrace and RealTimeClouds back as they were when it was made, each through its
// setter, which runs the property's change hook.
class RenderSwitchesKept {
public:
    // The two switches are recorded at construction.
    explicit RenderSwitchesKept(OgreViewNode& view)
        : m_View(view), m_CloudRaytrace(view.GetCloudRaytrace()), m_RealTimeClouds(view.GetRealTimeClouds()) {}
    // Restoring in the destructor puts both switches back however the scope is left, including an
    // early return. CloudRaytrace is restored before RealTimeClouds.
    ~RenderSwitchesKept() {
        m_View.SetCloudRaytrace(m_CloudRaytrace);
        m_View.SetRealTimeClouds(m_RealTimeClouds);
    }
    RenderSwitchesKept(const RenderSwitchesKept&) = delete;
    RenderSwitchesKept& operator=(const RenderSwitchesKept&) = delete;

private:
    OgreViewNode& m_View;
    bool m_CloudRaytrace;
    bool m_RealTimeClouds;
};

} // namespace

// No handler is bound until the controls hold the option values, so filling them cannot feed back
// into the options.
ExportPanel::ExportPanel(wxWindow* parent, NephoraOptions& options, nephora::scene::Scene& scene,
                         ExportServices services)
    : wxScrolledWindow(parent, PanelId), m_Options(options), m_Scene(scene), m_Services(std::move(services)) {
    BuildControls();
    FillFromOptions();
    FillImageTypes();

    for (const StringControl& field : NameFields)
        Bind(wxEVT_TEXT, &ExportPanel::OnName, this, field.id);
    for (const StringControl& button : FolderButtons)
        Bind(wxEVT_BUTTON, &ExportPanel::OnFolder, this, button.id);
    for (const StringControl& choice : TypeChoices)
        Bind(wxEVT_CHOICE, &ExportPanel::OnImageType, this, choice.id);
    for (const SwitchControl& box : CheckBoxes)
        Bind(wxEVT_CHECKBOX, &ExportPanel::OnCheckBox, this, box.id);
    // The three Save buttons share OnSave, which dispatches by id.
    for (const int id : {SaveSkyGradientId, SaveCubeMapId, SaveScreenshotId})
        Bind(wxEVT_BUTTON, &ExportPanel::OnSave, this, id);
    Bind(wxEVT_RADIOBOX, &ExportPanel::OnDynamicRange, this, DynamicRangeId);
    Bind(wxEVT_SPINCTRL, &ExportPanel::OnSamples, this, ExportSamplesId);
    Bind(wxEVT_BUTTON, &ExportPanel::OnLocateAssembler, this, LocateAssemblerId);
}

// ---------------------------------------------------------------------------------------------
// Controls
//
//   Samples [32]
//   ┌ Sky Gradient ──────────────────────────┐
//   │ [name                   ] [Save] [...] │
//   │ Height [128] Width [128] [type]        │
//   └────────────────────────────────────────┘
//   ┌ Cloud Cube Map ────────────────────────┐
//   │ [base name              ] [Save] [...] │
//   │ Type: [type]                           │
//   │ [ ] Include Sky Colour                 │
//   │ [ ] Include Sun                        │
//   │ [ ] Make Cube Cross                    │
//   │ [ ] Make Cube .DDS                     │
//   │ ┌ Dynamic Range ─────────────────────┐ │
//   │ │ ( ) LDR  ( ) HDR                   │ │
//   │ └────────────────────────────────────┘ │
//   │ Nephora cube-map assembler location: [...]
//   │ About the cube-map assembler           │
//   └────────────────────────────────────────┘
//   ┌ Screenshot ────────────────────────────┐
//   │ [name                   ] [Save] [...] │
//   │ [type] [ ] Apply Exposure              │
//   └────────────────────────────────────────┘

void ExportPanel::BuildControls() {
    // The pane is at most 320 pixels wide: the fields start narrow and the name fields take what
    // is left of a row. The controls are the pane's children, beside their group boxes rather than
    // inside them: GTK sizes a box with children by where they happen to be, which keeps a pane
    // once laid out too wide from ever narrowing.
    constexpr int NameWidth = 80;
    constexpr int SizeWidth = 48;
    // Returns the control itself, so a tooltip can be set inside an Add call.
    const auto tip = [](wxWindow* control, const char* text) {
        control->SetToolTip(text);
        return control;
    };
    // A name field with its Save and folder buttons.
    const auto nameRow = [&](wxTextCtrl*& field, int fieldId, const char* fieldTip, int saveId, const char* saveTip,
                             int folderId, const char* folderTip) {
        // The field gets proportion 1 in its row, so it takes the width the two buttons leave.
        field = new wxTextCtrl(this, fieldId, "", wxDefaultPosition, wxSize(NameWidth, -1));
        if (fieldTip)
            field->SetToolTip(fieldTip);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        auto* save = new wxButton(this, saveId, "Save", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        // A null save tip adds the button without a tooltip. The screenshot row passes null for
        // its field tip the same way.
        row->Add(saveTip ? tip(save, saveTip) : save, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(tip(new wxButton(this, folderId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), folderTip),
                 0, wxALIGN_CENTER_VERTICAL);
        return row;
    };
    const int gap = wxSizerFlags::GetDefaultBorder();
    auto* pane = new wxBoxSizer(wxVERTICAL);

    // Ranges from 1 to MaxExportSamples and starts at the stored sample count.
    m_Samples =
        new wxSpinCtrl(this, ExportSamplesId, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                       static_cast<int>(NephoraOptions::MaxExportSamples), static_cast<int>(m_Options.exportSamples));
    m_Samples->SetName("Samples");
    m_Samples->SetToolTip("Frames averaged into each cube-map face and screenshot: the more, the smoother the "
                          "clouds (1 draws a single frame, as the view shows it).");
    auto* samples = new wxBoxSizer(wxHORIZONTAL);
    samples->Add(new wxStaticText(this, wxID_ANY, "Samples"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    samples->Add(m_Samples, 0, wxALIGN_CENTER_VERTICAL);
    pane->Add(samples, 0, wxLEFT | wxRIGHT | wxTOP, gap);

    auto* gradient = new wxStaticBoxSizer(wxVERTICAL, this, "Sky Gradient");
    gradient->Add(nameRow(m_SkyGradientName, SkyGradientNameId, "Filename for saved sky gradient texture",
                          SaveSkyGradientId, "Save the sky gradient as a texture.", SkyGradientFolderId,
                          "Specify the save location for the sky gradient texture."),
                  0, wxEXPAND | wxALL, gap);
    // Both size fields start at "128" and are backed by no option: SaveSkyGradient reads and
    // checks their text on each save.
    m_SkyGradientHeight = new wxTextCtrl(this, SkyGradientHeightId, "128", wxDefaultPosition, wxSize(SizeWidth, -1));
    m_SkyGradientHeight->SetToolTip("Height (elevation steps) for saved sky gradient texture");
    m_SkyGradientWidth = new wxTextCtrl(this, SkyGradientWidthId, "128", wxDefaultPosition, wxSize(SizeWidth, -1));
    m_SkyGradientWidth->SetToolTip("Width (azimuth steps) for saved sky gradient texture");
    // The three type choices start empty, and FillImageTypes fills them by dynamic range.
    auto* skyGradientType = new wxChoice(this, SkyGradientTypeId);
    auto* sizes = new wxBoxSizer(wxHORIZONTAL);
    sizes->Add(new wxStaticText(this, wxID_ANY, "Height"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    sizes->Add(m_SkyGradientHeight, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizes->Add(new wxStaticText(this, wxID_ANY, "Width"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    sizes->Add(m_SkyGradientWidth, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizes->Add(skyGradientType, 0, wxALIGN_CENTER_VERTICAL);
    gradient->Add(sizes, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    pane->Add(gradient, 0, wxEXPAND | wxALL, gap);

    auto* cube = new wxStaticBoxSizer(wxVERTICAL, this, "Cloud Cube Map");
    cube->Add(nameRow(m_CubeMapName, CubeMapNameId, "Base filename for saved cloud cubemap textures", SaveCubeMapId,
                      "Save the clouds as 6 cube map images", CubeMapFolderId,
                      "Specify the save location for the cube map textures."),
              0, wxEXPAND | wxALL, gap);
    auto* cubeMapType = new wxChoice(this, CubeMapTypeId);
    auto* type = new wxBoxSizer(wxHORIZONTAL);
    type->Add(new wxStaticText(this, wxID_ANY, "Type:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    type->Add(cubeMapType, 0, wxALIGN_CENTER_VERTICAL);
    cube->Add(type, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    auto* includeSkyColour = new wxCheckBox(this, IncludeSkyColourId, "Include Sky Colour");
    auto* includeSun = new wxCheckBox(this, IncludeSunId, "Include Sun");
    auto* makeCubeCross = new wxCheckBox(this, MakeCubeCrossId, "Make Cube Cross");
    auto* makeCubeDDS = new wxCheckBox(this, MakeCubeDDSId, "Make Cube .DDS");
    auto* sunFile = new wxCheckBox(this, SunFileId, "Write Sun File");
    auto* switches = new wxBoxSizer(wxVERTICAL); // one column: two would not fit the pane's width
    switches->Add(tip(includeSkyColour, "Include the background sky colour in the cubemap."), 0, wxBOTTOM, 4);
    switches->Add(tip(includeSun, "Include the sun flare image in the exported sky."), 0, wxBOTTOM, 4);
    switches->Add(tip(makeCubeCross, "Use the cube-map assembler to make a vertical cross .pfm texture."), 0, wxBOTTOM,
                  4);
    switches->Add(tip(makeCubeDDS, "Use the cube-map assembler to make a single .DDS cubemap when saved."), 0, wxBOTTOM,
                  4);
    switches->Add(tip(sunFile, "Also write <base>_sun.json: the sun's direction, colour and illuminance and the "
                               "sky's irradiance, to set an engine's sun to match the sky."));
    cube->Add(switches, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    // The "&" marks the keyboard mnemonic. Index 0 is LDR and 1 is HDR, the mapping
    // FillFromOptions and OnDynamicRange use.
    const wxString ranges[] = {"&LDR", "&HDR"};
    m_DynamicRange = new wxRadioBox(this, DynamicRangeId, "Dynamic Range", wxDefaultPosition, wxDefaultSize, 2, ranges,
                                    2, wxRA_SPECIFY_COLS);
    m_DynamicRange->SetToolTip("Dynamic Range - Low or High (16 bits per channel)");
    cube->Add(m_DynamicRange, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    auto* assembler = new wxBoxSizer(wxHORIZONTAL);
    assembler->Add(new wxStaticText(this, wxID_ANY, "Nephora cube-map assembler location:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    assembler->Add(tip(new wxButton(this, LocateAssemblerId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                       "Specify the location of the cube-map assembler."),
                   0, wxALIGN_CENTER_VERTICAL);
    cube->Add(assembler, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    // The link opens the help book's page, never a web browser.
    auto* help = new wxHyperlinkCtrl(this, wxID_ANY, "About the cube-map assembler", "cubemap.html");
    help->SetToolTip("How the cube-map assembler works.");
    // Bound on the link itself, so the link's default handling is replaced by OnAssemblerHelp.
    help->Bind(wxEVT_HYPERLINK, &ExportPanel::OnAssemblerHelp, this);
    cube->Add(help, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    pane->Add(cube, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    auto* screenshot = new wxStaticBoxSizer(wxVERTICAL, this, "Screenshot");
    screenshot->Add(nameRow(m_ScreenshotName, ScreenshotNameId, nullptr, SaveScreenshotId,
                            "Save a screenshot from the 3D view.", ScreenshotFolderId,
                            "Specify the save location for saved screenshots."),
                    0, wxEXPAND | wxALL, gap);
    auto* screenshotType = new wxChoice(this, ScreenshotTypeId);
    m_ApplyExposure = new wxCheckBox(this, ApplyExposureId, "Apply Exposure");
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    options->Add(screenshotType, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    options->Add(m_ApplyExposure, 0, wxALIGN_CENTER_VERTICAL);
    screenshot->Add(options, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    pane->Add(screenshot, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    SetSizer(pane);
    // Scrolls vertically only, in steps of 10 pixels. FitInside sizes the scrollable area from the
    // sizer.
    SetScrollRate(0, 10);
    FitInside();
}

void ExportPanel::FillFromOptions() {
    // hdrBits is kept to 16 or 32: any other stored value, 8 for instance, becomes 16.
    if (m_Options.hdrBits != 32)
        m_Options.hdrBits = 16;
    // ChangeValue: showing an option is no edit of it.
    m_SkyGradientName->ChangeValue(wxString::FromUTF8(m_Options.strings[NephoraOptions::SkyGradientBaseName]));
    m_CubeMapName->ChangeValue(wxString::FromUTF8(m_Options.strings[NephoraOptions::CubeMapBaseName]));
    m_ScreenshotName->ChangeValue(wxString::FromUTF8(m_Options.strings[NephoraOptions::ScreenshotBaseName]));
    for (const SwitchControl& box : CheckBoxes)
        static_cast<wxCheckBox*>(FindWindow(box.id))->SetValue(m_Options.*box.option);
    // Selection 1 is HDR and 0 is LDR.
    m_DynamicRange->SetSelection(m_Options.hdrExport ? 1 : 0);
    m_Samples->SetValue(static_cast<int>(m_Options.exportSamples));
}

void ExportPanel::FillImageTypes() {
    // Called again on every dynamic-range change. HDR offers only "hdr". LDR offers jpg and tga
    // with the stored type selected, and a stored type that is neither leaves no selection.
    for (const StringControl& control : TypeChoices) {
        auto* choice = static_cast<wxChoice*>(FindWindow(control.id));
        choice->Clear();
        if (m_Options.hdrExport) {
            choice->Append("hdr");
            choice->SetSelection(0);
        } else {
            choice->Append("jpg");
            choice->Append("tga");
            choice->SetStringSelection(wxString::FromUTF8(m_Options.strings[control.option]));
        }
    }
    // Apply Exposure can be changed only in HDR mode. Its stored value is kept either way.
    m_ApplyExposure->Enable(m_Options.hdrExport);
}

std::string ExportPanel::ExtensionFor(NephoraOptions::StringField typeField) const {
    // In HDR mode the stored LDR type is ignored but kept, so switching back to LDR restores it.
    return m_Options.hdrExport ? "hdr" : m_Options.strings[typeField];
}

void ExportPanel::ShowFailure(const Result& failure) const {
    // With no showFailure service, the failure is dropped silently.
    if (m_Services.showFailure)
        m_Services.showFailure(failure);
}

// ---------------------------------------------------------------------------------------------
// Control changes

void ExportPanel::OnName(wxCommandEvent& event) {
    // Fires on every keystroke, so the option always holds the current text.
    if (const StringControl* field = Find(NameFields, event.GetId()))
        m_Options.strings[field->option] = event.GetString().utf8_string();
}

void ExportPanel::OnFolder(wxCommandEvent& event) {
    const StringControl* button = Find(FolderButtons, event.GetId());
    if (!button || !m_Services.chooseDirectory)
        return;
    // The current folder is handed to the chooser as its start, and the option is replaced only
    // when the chooser returns true.
    std::string directory = m_Options.strings[button->option];
    if (m_Services.chooseDirectory(directory))
        m_Options.strings[button->option] = directory;
}

void ExportPanel::OnImageType(wxCommandEvent& event) {
    // In HDR mode the only type is "hdr", which is no choice of the user's.
    if (m_Options.hdrExport)
        return;
    if (const StringControl* choice = Find(TypeChoices, event.GetId()))
        m_Options.strings[choice->option] = event.GetString().utf8_string();
}

void ExportPanel::OnCheckBox(wxCommandEvent& event) {
    if (const SwitchControl* box = Find(CheckBoxes, event.GetId()))
        m_Options.*box->option = event.IsChecked();
}

void ExportPanel::OnDynamicRange(wxCommandEvent& event) {
    // Choosing HDR resets hdrBits to 16. Choosing LDR leaves hdrBits as it was.
    m_Options.hdrExport = event.GetSelection() != 0;
    if (m_Options.hdrExport)
        m_Options.hdrBits = 16;
    FillImageTypes();
}

void ExportPanel::OnSamples(wxSpinEvent& event) {
    // The value is clamped to 1 … MaxExportSamples, so a value out of that range is never stored.
    m_Options.exportSamples =
        static_cast<unsigned>(std::clamp(event.GetPosition(), 1, int(NephoraOptions::MaxExportSamples)));
}

void ExportPanel::OnLocateAssembler(wxCommandEvent&) {
    // The stored tool path is replaced only when the locate dialog returns true.
    std::string toolPath = m_Options.strings[NephoraOptions::CubeMapToolPath];
    if (m_Services.locateTool && m_Services.locateTool(toolPath))
        m_Options.strings[NephoraOptions::CubeMapToolPath] = toolPath;
}

void ExportPanel::OnAssemblerHelp(wxHyperlinkEvent&) {
    // Handled: the toolkit would otherwise hand the link to a web browser.
    if (m_Services.showAssemblerHelp)
        m_Services.showAssemblerHelp();
}

void ExportPanel::OnSave(wxCommandEvent& event) {
    switch (event.GetId()) {
    case SaveSkyGradientId:
        SaveSkyGradient();
        break;
    case SaveCubeMapId:
        SaveCubeMap();
        break;
    case SaveScreenshotId:
        SaveScreenshot();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Exports

// folder/name.ext with the name cut at its last ".", rows × columns from the Height and Width
// fields.
void ExportPanel::SaveSkyGradient() {
    // Without a view there is nothing to save from, and nothing is reported.
    OgreViewNode* view = m_Scene.GetView();
    if (!view)
        return;
    // Cut once at the last dot: "dusk.v2.tga" gives "dusk.v2".
    const std::string name = CutAtLastDot(m_Options.strings[NephoraOptions::SkyGradientBaseName]);
    // The path is built before the name check so the failure can name the file that would have
    // been written.
    const std::string path = InFolder(m_Options.strings[NephoraOptions::SkyGradientDirectory],
                                      name + "." + ExtensionFor(NephoraOptions::SkyGradientImageType));
    if (name.empty())
        return ShowFailure(Result::Failure(path, "the sky gradient has no file name"));
    unsigned rows = 0;
    unsigned columns = 0;
    const std::string range = " is not a whole number from 1 to " + std::to_string(MaximumGradientSize);
    // The Height field gives the rows and the Width field the columns.
    if (!ReadGradientSize(*m_SkyGradientHeight, rows))
        return ShowFailure(Result::Failure(path, "the height \"" + Text(*m_SkyGradientHeight) + "\"" + range));
    if (!ReadGradientSize(*m_SkyGradientWidth, columns))
        return ShowFailure(Result::Failure(path, "the width \"" + Text(*m_SkyGradientWidth) + "\"" + range));
    if (const Result saved = view->SaveSkyTexture(path, rows, columns, m_Options.hdrBits); !saved)
        ShowFailure(saved);
}

// Never over another file: folder/base.ext, else folder/base1.ext, base2.ext, … The base is the
// name cut at its last "." and, if a "." is still left, at that one too.
void ExportPanel::SaveScreenshot() {
    OgreViewNode* view = m_Scene.GetView();
    if (!view)
        return;
    // Cut twice, so "shot.png.jpg" becomes "shot.png" and then "shot".
    std::string base = CutAtLastDot(m_Options.strings[NephoraOptions::ScreenshotBaseName]);
    base = CutAtLastDot(base);
    const std::string& folder = m_Options.strings[NephoraOptions::ScreenshotDirectory];
    const std::string extension = "." + ExtensionFor(NephoraOptions::ScreenshotImageType);
    std::string path = InFolder(folder, base + extension);
    if (base.empty())
        return ShowFailure(Result::Failure(path, "the screenshot has no file name"));
    // If shot.jpg and shot1.jpg both exist, the screenshot is saved as shot2.jpg. Numbering starts
    // at 1, so the second name tried is base1.
    for (unsigned number = 1; FileExists(path); ++number)
        path = InFolder(folder, base + std::to_string(number) + extension);
    // The sample count lives only in the options, so it is handed to the view before each render.
    view->SetExportSamples(m_Options.exportSamples);
    if (const Result saved = view->Screenshot(path, m_Options.hdrExport); !saved)
        ShowFailure(saved);
}

// The faces go to folder/base_<face>.ext. The render needs the cloud geometry of a cube map: no
// real-time clouds, and without the sky colour no ray tracing (the clouds alone, over nothing).
// The base name is a file name: a "/" in it is refused, as the assembler finds the faces in the
// cube-map folder by file name.
void ExportPanel::SaveCubeMap() {
    OgreViewNode* view = m_Scene.GetView();
    if (!view)
        return;
    const std::string& name = m_Options.strings[NephoraOptions::CubeMapBaseName];
    // Cut once: "clouds.tga" gives "clouds".
    const std::string base = CutAtLastDot(name);
    if (base.empty())
        return ShowFailure(Result::Failure(name, "the cube map has no base file name"));
    // Checked on the base after the cut, so a "/" anywhere before the last dot is refused.
    if (base.find('/') != std::string::npos)
        return ShowFailure(
            Result::Failure(name, "a cube-map base name cannot hold \"/\": choose its folder with the folder button"));
    const std::string& folder = m_Options.strings[NephoraOptions::CubeMapDirectory];
    const std::string extension = ExtensionFor(NephoraOptions::CubeMapImageType);

    // The render yields to the toolkit through the progress dialog; the idle loop waits for it.
    nephora::app::BusyScope busy;
    // Declared outside the block so the result outlives the switch restore at the closing brace.
    Result rendered;
    {
        // The switches are restored at the end of this block, before the sun file is written or
        // the assembler runs, and also when the render is stopped.
        RenderSwitchesKept kept(*view);
        // With the sky colour included, the ray-trace switch stays as the user set it.
        if (!m_Options.includeSkyColour)
            view->SetCloudRaytrace(false);
        view->SetRealTimeClouds(false);
        view->SetExportSamples(m_Options.exportSamples);
        const velk::visual::representation::ShaderOptions* shader = view->GetShaderOptions();
        // The exposure is 1 unless Apply Exposure is on and the view has shader options.
        const float exposure = m_Options.applyExposure && shader ? shader->GetSunlightMultiplier() : 1.0f;
        rendered = view->SaveCloudTexture(InFolder(folder, base + "." + extension), m_Options.includeSkyColour,
                                          m_Options.hdrExport, exposure, m_Options.includeSun);
    }
    if (!rendered) {
        // The user stopped the render: no faces to assemble, nothing to report.
        if (rendered.ShouldBeReported())
            ShowFailure(rendered);
        return;
    }

    // The sun file is written only when the scene has a sky and the option is on. Its path comes
    // from the faces' path, and a write failure stops the export before any assembly.
    if (velk::sky::SkyNode* sky = m_Scene.GetSky(); sky && m_Options.writeSunFile)
        if (const Result written = nephora::scene::WriteSunLightFile(
                nephora::scene::SunLightFilePath(InFolder(folder, base + "." + extension)), *sky);
            !written)
            return ShowFailure(written);

    // The assembly copies the options. Its extension is the faces' own, so it is "hdr" in HDR
    // mode.
    nephora::scene::CubeMapAssembly assembly;
    assembly.baseName = base;
    assembly.extension = extension;
    assembly.hdr = m_Options.hdrExport;
    assembly.includeSkyColour = m_Options.includeSkyColour;
    assembly.makeDDS = m_Options.makeCubeDDS;
    assembly.makeCross = m_Options.makeCubeCross;
    // The tool path is passed as a reference to the option string, so a tool located during
    // assembly stays remembered. A cancelled locate returns an empty Result, which shows nothing.
    if (const Result assembled = nephora::scene::AssembleCubeMap(m_Options.strings[NephoraOptions::CubeMapToolPath],
                                                                 assembly, folder, m_Services.locateTool);
        !assembled)
        ShowFailure(assembled);
}
