// The sun-flare controls of the "Environment" pane: the chosen texture as the options keep it, and
// the scale and brightness sliders that label while moving and reach the options when released.
// The scene has no view here; the panel edits the options alone.
#include "app/EnvironmentPanel.h"

#include "ToolkitTestSupport.h"
#include "base/EnvironmentVariables.h"
#include "scene/Scene.h"
#include "settings/NephoraOptions.h"

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

using nephora::tests::ClickButton;
using nephora::tests::FindControl;
using nephora::tests::MoveSlider;
using nephora::tests::ReleaseSlider;
using nephora::tests::ValueLabelOf;

namespace {

class EnvironmentPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "EnvironmentPanel", wxPoint(0, 0), wxSize(500, 900));
        panel = new EnvironmentPanel(frame, options, scene, [this](std::string& path) {
            path = chosen;
            return !chosen.empty();
        });
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    std::string TextureName() {
        return FindControl<wxTextCtrl>(*panel, EnvironmentPanel::TextureNameId).GetValue().utf8_string();
    }

    NephoraOptions options;
    nephora::scene::Scene scene;
    std::string chosen;
    wxFrame* frame = nullptr;
    EnvironmentPanel* panel = nullptr;
};

TEST_F(EnvironmentPanelTest, AChosenTextureInsideTheWorkspaceIsKeptRelativeToIt) {
    const std::string workspace = velk::base::EnvironmentVariables::GetWorkingDirectory();
    struct Case {
        std::string chosen;
        std::string stored;
        std::string shown;
    };
    const Case cases[] = {
        {workspace + "/textures/flare.png", "textures/flare.png", "flare.png"},
        {workspace + "/flare.dds", "flare.dds", "flare.dds"},
        {"/elsewhere/sun.jpg", "/elsewhere/sun.jpg", "sun.jpg"},
        // Only a whole folder name is the workspace.
        {workspace + "x/sun.jpg", workspace + "x/sun.jpg", "sun.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        chosen = c.chosen;
        ASSERT_TRUE(ClickButton(*panel, EnvironmentPanel::BrowseId));
        EXPECT_EQ(options.strings[NephoraOptions::SunFlareTexture], c.stored);
        EXPECT_EQ(TextureName(), c.shown);
    }
    // A cancelled dialog keeps what was there.
    chosen.clear();
    ASSERT_TRUE(ClickButton(*panel, EnvironmentPanel::BrowseId));
    EXPECT_EQ(options.strings[NephoraOptions::SunFlareTexture], cases[3].stored);
}

TEST_F(EnvironmentPanelTest, SlidersLabelWhileMovingAndKeepTheirValueWhenReleased) {
    wxSlider& scale = FindControl<wxSlider>(*panel, EnvironmentPanel::ScaleId);
    wxSlider& brightness = FindControl<wxSlider>(*panel, EnvironmentPanel::BrightnessId);
    MoveSlider(scale, 12);
    MoveSlider(brightness, 30);
    EXPECT_EQ(ValueLabelOf(FindControl<wxSlider>(*panel, EnvironmentPanel::ScaleId)), "1.2");
    EXPECT_EQ(ValueLabelOf(FindControl<wxSlider>(*panel, EnvironmentPanel::BrightnessId)), "1.5");
    EXPECT_FLOAT_EQ(options.sunFlareScale, 1.0f);
    EXPECT_FLOAT_EQ(options.sunFlareBrightness, 1.0f);
    ReleaseSlider(scale);
    ReleaseSlider(brightness);
    EXPECT_FLOAT_EQ(options.sunFlareScale, 1.2f);
    EXPECT_FLOAT_EQ(options.sunFlareBrightness, 1.5f);
}

TEST_F(EnvironmentPanelTest, TheFillShowsTheOptions) {
    options.sunFlareScale = 2.5f;
    options.sunFlareBrightness = 0.25f;
    options.strings[NephoraOptions::SunFlareTexture] = "textures/flare.png";
    panel->FillSunFlare();
    EXPECT_EQ(FindControl<wxSlider>(*panel, EnvironmentPanel::ScaleId).GetValue(), 25);
    EXPECT_EQ(FindControl<wxSlider>(*panel, EnvironmentPanel::BrightnessId).GetValue(), 5);
    EXPECT_EQ(ValueLabelOf(FindControl<wxSlider>(*panel, EnvironmentPanel::ScaleId)), "2.5");
    EXPECT_EQ(ValueLabelOf(FindControl<wxSlider>(*panel, EnvironmentPanel::BrightnessId)), "0.25");
    EXPECT_EQ(TextureName(), "flare.png");
}

// The options file keeps any finite number, however large or small; the sliders (1 … 50) show each
// at its nearest end, and a NaN at the lower one.
TEST_F(EnvironmentPanelTest, TheFillHoldsAnyScaleAndBrightnessWithinTheSliders) {
    const struct {
        float value;
        int scale;      // the slider shows 10 × the scale
        int brightness; // and 20 × the brightness
    } cases[] = {
        {1e30f, 50, 50},
        {-1e30f, 1, 1},
        {-2.0f, 1, 1},
        {0.0f, 1, 1},
        {0.25f, 2, 5},
        {3.0f, 30, 50},
        {std::numeric_limits<float>::quiet_NaN(), 1, 1},
        {std::numeric_limits<float>::infinity(), 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        options.sunFlareScale = c.value;
        options.sunFlareBrightness = c.value;
        panel->FillSunFlare();
        EXPECT_EQ(FindControl<wxSlider>(*panel, EnvironmentPanel::ScaleId).GetValue(), c.scale);
        EXPECT_EQ(FindControl<wxSlider>(*panel, EnvironmentPanel::BrightnessId).GetValue(), c.brightness);
    }
}

} // namespace
