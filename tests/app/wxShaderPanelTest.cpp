/*
 * Tests wxShaderPanel, which edits a ShaderOptions object through an exposure slider, four check
 * boxes, seven text fields and a Reload Shaders button. The fixture puts the panel in a frame that
 * records the identifier of every slider, check box, text and button event reaching it, and drives
 * the controls by sending the events a user would cause. Values and ValuesOf capture every getter,
 * so a test can check that a control changed exactly one value and nothing else. kConstants and
 * FlagBoxes map control identifiers to the value each one should edit. Tests bind options with
 * SetShaderOptions before acting, except where the unbound panel is the subject.
 */
#include "app/wxShaderPanel.h"

#include "app/ToolkitTestSupport.h"
#include "base/SmartPtr.h"
#include "visual/representation/ShaderOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

using velk::base::SmartPtr;
using velk::visual::representation::ShaderOptions;

namespace {

// Converts through UTF-8 so wx strings compare with std::string literals and print readably in
// failure messages.
std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

// Every value the options hold, to compare before and after.
struct Values {
    // Indexes 0 to 3 follow GetFlag, as do those of floats for GetCarriedFloats.
    std::array<bool, 4> flags;
    float sunlight, divisor, brightness, carried;
    int integer;
    std::array<float, 4> floats;
    // The defaulted comparison checks every member exactly, with no tolerance for floats, so even
    // a small rounding change to a stored value counts as a change.
    bool operator==(const Values&) const = default;
};
Values ValuesOf(const ShaderOptions& options) {
    // Value-initialised first, so nothing indeterminate reaches the comparison.
    Values values{};
    for (unsigned i = 0; i < 4; ++i) {
        values.flags[i] = options.GetFlag(i);
        values.floats[i] = options.GetCarriedFloats(i);
    }
    values.sunlight = options.GetSunlightMultiplier();
    values.divisor = options.GetHDRDivisor();
    values.brightness = options.GetSkyBrightness();
    values.carried = options.GetCarriedFloat();
    values.integer = options.GetCarriedInteger();
    return values;
}

// The text fields with the number of the options each edits.
struct ConstantCase {
    int id;
    float (*value)(const ShaderOptions&);
};
// The order matters: EachTextFieldEditsItsOwnConstant indexes the vector from ConstantsOf by
// position in this array.
const ConstantCase kConstants[] = {
    {wxShaderPanel::LightMultiplierId, [](const ShaderOptions& o) { return o.GetHDRDivisor(); }},
    {wxShaderPanel::AmbientMultiplierId, [](const ShaderOptions& o) { return o.GetSkyBrightness(); }},
    {wxShaderPanel::SpecularMultiplierId, [](const ShaderOptions& o) { return o.GetCarriedFloat(); }},
    {wxShaderPanel::CloudParticleSizeId, [](const ShaderOptions& o) { return o.GetCarriedFloats(0); }},
    {wxShaderPanel::CloudDensityId, [](const ShaderOptions& o) { return o.GetCarriedFloats(1); }},
    {wxShaderPanel::CloudShadowId, [](const ShaderOptions& o) { return o.GetCarriedFloats(2); }},
    {wxShaderPanel::CloudAmbientId, [](const ShaderOptions& o) { return o.GetCarriedFloats(3); }},
};

// The check boxes with the flag each switches.
const std::pair<int, unsigned> FlagBoxes[] = {
    {wxShaderPanel::UseShadowMapId, 3},
    {wxShaderPanel::UseMotionBlurId, 2},
    {wxShaderPanel::ExponentialExposureId, 1},
    {wxShaderPanel::AerialPerspectiveId, 0},
};

// The panel in a frame of its own, with a help provider so that context help can be read back, a
// record of the events that reach the frame, and options that are never saved to a file.
class ShaderPanelTest : public ::testing::Test {
protected:
    // Set installs the test's help provider and returns the previous one, which is kept for the
    // destructor to put back.
    ShaderPanelTest() : m_PreviousHelp(wxHelpProvider::Set(new wxSimpleHelpProvider)) {
        options->SetFilePath("");
        frame = new wxFrame(nullptr, wxID_ANY, "wxShaderPanel", wxPoint(0, 0), wxSize(700, 600));
        panel = new wxShaderPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        // One recorder serves all four event types. The panel's controls sit inside the frame, so
        // a command event the panel lets through propagates up and is recorded; arrived therefore
        // lists, in order, each event that was passed on.
        const auto record = [this](wxCommandEvent& event) { arrived.push_back(event.GetId()); };
        frame->Bind(wxEVT_SLIDER, record);
        frame->Bind(wxEVT_CHECKBOX, record);
        frame->Bind(wxEVT_TEXT, record);
        frame->Bind(wxEVT_BUTTON, record);
    }
    ~ShaderPanelTest() override {
        // Destroy hands the frame and its panel to the toolkit for deletion; after that, the old
        // help provider is restored and the test's own provider, which Set returns, is deleted.
        frame->Destroy();
        delete wxHelpProvider::Set(m_PreviousHelp);
    }

    // Yields nullptr when the identifier is missing or names a different kind of control.
    template <class Control> Control* Find(int id) const { return dynamic_cast<Control*>(panel->FindWindow(id)); }

    // The events a user's hand makes the toolkit send, from the control itself.
    static void Send(wxWindow* control, wxEventType type, int value = 0) {
        // The event carries the control's own identifier and object, and processing starts at the
        // control, so it passes through the panel's handlers before it can reach the frame.
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        event.SetInt(value);
        control->ProcessWindowEvent(event);
    }
    void MoveExposure(int position) const { nephora::tests::MoveSlider(*panel->GetExposureSlider(), position); }
    void Tick(int id, bool ticked) const { nephora::tests::ClickCheckBox(*Find<wxCheckBox>(id), ticked); }
    void Type(int id, const char* text) const {
        // ChangeValue sets the text without emitting a text event, so the one event sent by hand
        // is the only one; each Type adds exactly one entry to arrived.
        Find<wxTextCtrl>(id)->ChangeValue(text);
        Send(Find<wxTextCtrl>(id), wxEVT_TEXT);
    }
    void Click(int id) const { Send(Find<wxButton>(id), wxEVT_BUTTON); }

    nephora::tests::ToolkitAssertsFail asserts;
    SmartPtr<ShaderOptions> options{new ShaderOptions("wxShaderPanelTest-unsaved")};
    wxFrame* frame = nullptr;
    wxShaderPanel* panel = nullptr;
    std::vector<int> arrived; // identifiers of the events that reached the frame

private:
    wxHelpProvider* m_PreviousHelp;
};

TEST_F(ShaderPanelTest, ControlsStartAsDesigned) {
    EXPECT_EQ(panel->GetId(), 10011);
    wxSlider* exposure = Find<wxSlider>(25005);
    ASSERT_NE(exposure, nullptr);
    EXPECT_EQ(exposure, panel->GetExposureSlider());
    EXPECT_EQ(exposure->GetValue(), 100);
    EXPECT_EQ(exposure->GetMin(), 0);
    EXPECT_EQ(exposure->GetMax(), 1000);
    EXPECT_EQ(Text(exposure->GetToolTipText()), "Live control of image exposure.");
    EXPECT_EQ(Text(exposure->GetHelpText()), "Live control of image exposure.");
    EXPECT_EQ(Text(panel->GetExposureLabel()->GetLabel()), "1.0");

    // The caption panel must hold exactly one static text; the size check guards the index that
    // follows.
    wxWindow* captionPanel = Find<wxPanel>(25001);
    ASSERT_NE(captionPanel, nullptr);
    const auto captions = nephora::tests::ChildrenOfKind<wxStaticText>(*captionPanel);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(Text(captions[0]->GetLabel()), "Shader constants - Press \"Reload Shaders\" to apply changes.");

    struct Case {
        int id;
        const char* caption;
        const char* help;
    };
    const Case boxes[] = {
        {25006, "Use Shadow Map", ""},
        {25003, "Use Motion Blur", "Enable motion blur on road surfaces."},
        {25004, "Exponential Exposure", "Enabled - exposure uses exponential function. Disabled - exposure is linear."},
        {25002, "Aerial Perspective", ""},
    };
    for (const Case& c : boxes) {
        wxCheckBox* box = Find<wxCheckBox>(c.id);
        ASSERT_NE(box, nullptr) << c.caption;
        EXPECT_EQ(Text(box->GetLabel()), c.caption);
        EXPECT_TRUE(box->GetValue()) << c.caption;
        EXPECT_EQ(Text(box->GetToolTipText()), c.help);
        EXPECT_EQ(Text(box->GetHelpText()), c.help);
    }

    // Each field has its caption just before it among the panel's children.
    const Case fields[] = {
        {25007, "Light Multiplier", ""},
        {25008, "Ambient Multiplier", "Scaling for ambient light."},
        {25009, "Specular Multiplier", "Scaling for specular reflection."},
        {25010, "2D Cloud Particle Size", "2D Cloud particle size - larger values = brighter clouds"},
        {25011, "2D Cloud Density", "2D Cloud density - larger values = thicker clouds"},
        {25012, "2D Cloud Shadow", "Base 2D shadow level - 0=darker, 1=no shadow"},
        {25014, "2D Cloud Ambient", "Base 2D ambient."},
    };
    const wxWindowList& children = panel->GetChildren();
    for (const Case& c : fields) {
        wxTextCtrl* field = Find<wxTextCtrl>(c.id);
        ASSERT_NE(field, nullptr) << c.caption;
        auto at = children.Find(field);
        ASSERT_NE(at, nullptr);
        // The node before the field in the panel's child list must be a static text holding the
        // field's caption; dynamic_cast yields nullptr for any other kind of window.
        auto* caption = dynamic_cast<wxStaticText*>(at->GetPrevious()->GetData());
        ASSERT_NE(caption, nullptr) << c.caption;
        EXPECT_EQ(Text(caption->GetLabel()), c.caption);
        EXPECT_EQ(Text(field->GetToolTipText()), c.help);
        EXPECT_EQ(Text(field->GetHelpText()), c.help);
    }

    wxButton* reload = Find<wxButton>(25015);
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(Text(reload->GetLabel()), "Reload Shaders");
    EXPECT_EQ(Text(reload->GetToolTipText()), "Apply changes to above options.");
}

// Binding writes the flags, the exposure (position = maximum × multiplier, truncated and kept in
// range) and the numbers ("%3g"), and none of it flows back into the options.
TEST_F(ShaderPanelTest, BindingFillsTheControlsWithoutEditingTheOptions) {
    struct Case {
        float sunlight;
        int position;
        const char* label;
    };
    // Worked cases: 1.25 × 1000 = 1250, kept at the maximum of 1000; 0.3339 × 1000 = 333.9,
    // truncated to 333; -1 gives -1000, kept at 0. "%3g" pads short results to width 3 ("  0", "
    // -1") and leaves longer ones such as "0.3339" whole.
    for (const Case& c :
         {Case{1.25f, 1000, "1.25"}, Case{0.3339f, 333, "0.3339"}, Case{0.0f, 0, "  0"}, Case{-1.0f, 0, " -1"}}) {
        options->SetSunlightMultiplier(c.sunlight);
        panel->SetShaderOptions(options.get());
        EXPECT_EQ(panel->GetExposureSlider()->GetValue(), c.position) << c.sunlight;
        EXPECT_EQ(Text(panel->GetExposureLabel()->GetLabel()), c.label);
    }

    options->SetFlag(0, false);
    options->SetFlag(3, true);
    options->SetHDRDivisor(15.0f);
    options->SetSkyBrightness(0.1234567f); // shows as 0.123457: a text event would store that
    // 1e7 has seven integer digits, past %g's default precision of six, so it shows in exponent
    // form as "1e+07"; 15 and 3 are padded to " 15" and "  3".
    options->SetCarriedFloat(1e7f);
    options->SetCarriedFloats(0, 0.5f);
    options->SetCarriedFloats(1, 0.25f);
    options->SetCarriedFloats(2, 0.1f);
    options->SetCarriedFloats(3, 3.0f);
    const Values before = ValuesOf(*options);
    // Cleared so that only events caused by the binding itself would be seen.
    arrived.clear();
    panel->SetShaderOptions(options.get());
    EXPECT_EQ(panel->GetShaderOptions(), options.get());
    EXPECT_TRUE(ValuesOf(*options) == before);
    EXPECT_TRUE(arrived.empty()) << "filling sent events";

    for (const auto& [id, flag] : FlagBoxes)
        EXPECT_EQ(Find<wxCheckBox>(id)->GetValue(), options->GetFlag(flag)) << id;
    const std::pair<int, const char*> texts[] = {
        {wxShaderPanel::LightMultiplierId, " 15"},      {wxShaderPanel::AmbientMultiplierId, "0.123457"},
        {wxShaderPanel::SpecularMultiplierId, "1e+07"}, {wxShaderPanel::CloudParticleSizeId, "0.5"},
        {wxShaderPanel::CloudDensityId, "0.25"},        {wxShaderPanel::CloudShadowId, "0.1"},
        {wxShaderPanel::CloudAmbientId, "  3"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(Text(Find<wxTextCtrl>(id)->GetValue()), text) << id;
}

TEST_F(ShaderPanelTest, EachCheckBoxSwitchesItsOwnFlag) {
    panel->SetShaderOptions(options.get());
    for (const auto& [id, flag] : FlagBoxes) {
        // Each box is first cleared and then ticked. expected is rebuilt from the current values
        // at each step, so earlier changes carry through and only this step's flag may differ.
        for (bool ticked : {false, true}) {
            Values expected = ValuesOf(*options);
            expected.flags[flag] = ticked;
            Tick(id, ticked);
            EXPECT_TRUE(ValuesOf(*options) == expected) << "box " << id << (ticked ? " ticked" : " cleared");
        }
    }
}

// Linear: position / maximum, shown "%3g".
TEST_F(ShaderPanelTest, TheExposureSliderSetsTheSunlightMultiplier) {
    panel->SetShaderOptions(options.get());
    struct Case {
        int position;
        float multiplier;
        const char* label;
    };
    for (const Case& c :
         {Case{500, 0.5f, "0.5"}, Case{0, 0.0f, "  0"}, Case{1000, 1.0f, "  1"}, Case{333, 0.333f, "0.333"}}) {
        Values expected = ValuesOf(*options);
        expected.sunlight = c.multiplier;
        MoveExposure(c.position);
        EXPECT_TRUE(ValuesOf(*options) == expected) << c.position;
        EXPECT_EQ(Text(panel->GetExposureLabel()->GetLabel()), c.label);
    }
}

// Values come back in kConstants order, matching the indexes used below.
std::vector<float> ConstantsOf(const ShaderOptions& options) {
    std::vector<float> values;
    for (const ConstantCase& field : kConstants)
        values.push_back(field.value(options));
    return values;
}

// Every field stores into its own number of the options, and only there.
TEST_F(ShaderPanelTest, EachTextFieldEditsItsOwnConstant) {
    panel->SetShaderOptions(options.get());
    for (std::size_t i = 0; i < std::size(kConstants); ++i) {
        const Values before = ValuesOf(*options);
        std::vector<float> expected = ConstantsOf(*options);
        // The values run 7.5, 8.5 and up to 13.5, one for each field, and are typed as their "%g"
        // text, e.g. "7.5". Comparing the whole vector catches a field that writes into another
        // field's constant.
        expected[i] = 7.5f + static_cast<float>(i);
        Type(kConstants[i].id, wxString::Format("%g", static_cast<double>(expected[i])));
        EXPECT_EQ(ConstantsOf(*options), expected) << kConstants[i].id;
        const Values after = ValuesOf(*options);
        EXPECT_EQ(after.flags, before.flags);
        EXPECT_EQ(after.sunlight, before.sunlight);
        EXPECT_EQ(after.integer, before.integer);
    }
}

// The C library's conversion, its result taken even when it read nothing, and never below 0.
TEST_F(ShaderPanelTest, ATypedConstantIsStoredAsANumberNotBelowZero) {
    panel->SetShaderOptions(options.get());
    struct Case {
        const char* text;
        float stored;
    };
    const Case cases[] = {
        {"2.5", 2.5f},  {"-2", 0.0f},     {"abc", 0.0f}, {"", 0.0f},   {" 15", 15.0f},
        {"3abc", 3.0f}, {"1e-3", 0.001f}, {"nan", 0.0f}, {"-0", 0.0f}, {"1e99", std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases) {
        // Reset to 40 before every case, so an expected 0 must come from the typed text and not
        // from an earlier case. Per the cases: "-2" and "-0" are raised to 0, "3abc" keeps the
        // leading 3, and "1e99", beyond float's range, is stored as float's maximum.
        options->SetSkyBrightness(40.0f);
        Type(wxShaderPanel::AmbientMultiplierId, c.text);
        EXPECT_EQ(options->GetSkyBrightness(), c.stored) << '"' << c.text << '"';
    }
}

TEST_F(ShaderPanelTest, ReloadShadersChangesNothingAndPassesItsEventOn) {
    options->SetSunlightMultiplier(0.7f);
    panel->SetShaderOptions(options.get());
    // The typed value is stored at once, before the snapshot, so the click is checked for changing
    // nothing further and for adding only its own event.
    Type(wxShaderPanel::LightMultiplierId, "9"); // an edit waiting to be applied
    const Values before = ValuesOf(*options);
    arrived.clear();
    Click(wxShaderPanel::ReloadShadersId);
    EXPECT_TRUE(ValuesOf(*options) == before);
    EXPECT_EQ(arrived, std::vector<int>{wxShaderPanel::ReloadShadersId});
}

// Unbound (never bound, or bound to options that are gone), the controls change nothing; in every
// case their events travel on to the frame.
TEST_F(ShaderPanelTest, UnboundTheControlsChangeNothingAndEveryEventTravelsOn) {
    // Uses every control once, in a fixed order: slider, four boxes, seven fields, button. That
    // makes 13 events, and expected is built below in the same order.
    const auto useEverything = [this] {
        MoveExposure(700);
        for (const auto& [id, flag] : FlagBoxes)
            Tick(id, false);
        for (const ConstantCase& field : kConstants)
            Type(field.id, "42");
        Click(wxShaderPanel::ReloadShadersId);
    };
    std::vector<int> expected{wxShaderPanel::ExposureId};
    for (const auto& [id, flag] : FlagBoxes)
        expected.push_back(id);
    for (const ConstantCase& field : kConstants)
        expected.push_back(field.id);
    expected.push_back(wxShaderPanel::ReloadShadersId);

    const Values before = ValuesOf(*options);
    useEverything();
    EXPECT_TRUE(ValuesOf(*options) == before);
    // Unbound, the slider does not rewrite its label, which keeps its initial "1.0".
    EXPECT_EQ(Text(panel->GetExposureLabel()->GetLabel()), "1.0");
    EXPECT_EQ(arrived, expected);

    {
        // These options live only inside this block; the test expects the panel to stop holding
        // them once they go, so GetShaderOptions must return nullptr afterwards.
        SmartPtr<ShaderOptions> passing(new ShaderOptions("wxShaderPanelTest-unsaved"));
        passing->SetFilePath("");
        panel->SetShaderOptions(passing.get());
    }
    EXPECT_EQ(panel->GetShaderOptions(), nullptr) << "the panel still holds destroyed options";
    arrived.clear();
    useEverything();
    EXPECT_EQ(arrived, expected);

    // Rebinding the fixture's options shows that the same actions now change values, while the
    // event sequence stays identical to the unbound runs.
    panel->SetShaderOptions(options.get());
    arrived.clear();
    useEverything();
    EXPECT_FALSE(ValuesOf(*options) == before);
    EXPECT_EQ(arrived, expected) << "bound, the events travel on as well";
}

} // namespace
