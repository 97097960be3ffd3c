// The "Main" pane in the running program: its controls filled from the view at start-up, the
// sliders that label while moving and apply when the change ends, the buttons and boxes.
#include "app/MainPanel.h"

#include "RunningFrame.h"
#include "ToolkitTestSupport.h"
#include "visual/representation/ShaderOptions.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

using nephora::tests::ClickButton;
using nephora::tests::ClickCheckBox;
using nephora::tests::FindControl;
using nephora::tests::MoveSlider;
using nephora::tests::ReleaseSlider;
using nephora::tests::RunningFrame;
using nephora::tests::SelectRadio;
using nephora::tests::ValueLabelOf;
using velk::visual::ogreimplementation::OgreViewNode;

namespace {

// A fresh fixture is made for each test, so every test starts its own copy of the program in its
// own workspace and sees the start-up state again, not what an earlier test left behind.
class MainPanelTest : public ::testing::Test {
protected:
    // An ASSERT here ends the test before its body runs. The panel is found by id under the frame,
    // and dynamic_cast gives null if the window with that id is not a MainPanel.
    void SetUp() override {
        ASSERT_TRUE(program.HasView()) << "the program's view did not start";
        panel = dynamic_cast<MainPanel*>(program.frame->FindWindow(MainPanel::PanelId));
        ASSERT_NE(panel, nullptr);
        view = program.View();
    }

    // The slider is looked up again on every call, so each read sees the live control.
    wxSlider& Slider(int id) { return FindControl<wxSlider>(*panel, id); }
    float SunlightMultiplier() { return view->GetShaderOptions()->GetSunlightMultiplier(); }

    // The program is started before SetUp runs, because it is a member that the fixture's
    // constructor builds.
    RunningFrame program{"nephora-main-panel"};
    MainPanel* panel = nullptr;
    OgreViewNode* view = nullptr;
};

TEST_F(MainPanelTest, StartUpFillsTheControlsFromTheView) {
    EXPECT_EQ(Slider(MainPanel::RealtimeDetailId).GetValue(), view->GetCloudLayers());
    // The view's 24 cube layers of at most 255 on a slider of 63 steps: 5.9, truncated.
    ASSERT_EQ(view->GetCubeLayers(), 24);
    EXPECT_EQ(Slider(MainPanel::CubeMapDetailId).GetValue(), 5);
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::CloudDistanceId)), "40 km");
    // The slider counts kilometres; the view keeps metres, as the 10 km case in the slider test
    // shows (10000).
    EXPECT_EQ(Slider(MainPanel::CloudDistanceId).GetValue(), 40);
    // The options' size 256 is 2^8.
    EXPECT_EQ(Slider(MainPanel::CubeMapSizeId).GetValue(), 8);
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::CubeMapSizeId)), "256");
    // The shader options' multiplier 1.25 on the exponential exposure scale.
    // Position p of 1000 stands for e^(6p/1000 − 3): 537 for 1.25 (e^0.222 = 1.249).
    EXPECT_EQ(Slider(MainPanel::ExposureId).GetValue(), 537);
    // The label shows the multiplier, not the slider position.
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::ExposureId)), "1.25");
    // The radio box index is compared with the view's option value directly. Drawing always is on
    // exactly when that option is the live one.
    EXPECT_EQ(FindControl<wxRadioBox>(*panel, MainPanel::OnScreenId).GetSelection(), view->GetSkyRenderOption());
    EXPECT_EQ(view->GetAlwaysDraw(), view->GetSkyRenderOption() == OgreViewNode::SkyRenderLive);
    EXPECT_EQ(FindControl<wxCheckBox>(*panel, MainPanel::HdrId).GetValue(), view->GetHDR());
    EXPECT_EQ(FindControl<wxCheckBox>(*panel, MainPanel::RaytraceId).GetValue(), view->GetCloudRaytrace());
}

// The exposure slider takes the logarithm of the multiplier: a multiplier of 0, below 0 or not a
// number has none, and one far outside e^-3 … e^3 lies far off the slider. Each shows at an end.
TEST_F(MainPanelTest, AnyMultiplierFillsTheExposureSliderWithinItsRange) {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const struct {
        float multiplier;
        int position;
    } cases[] = {
        {0.0f, 0},      {-1.0f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
        {-Infinity, 0}, {1e-30f, 0}, {Infinity, 1000},
        {1e30f, 1000},  {1.0f, 500}, {std::exp(-3.0f), 0},
    };
    // Each case sets the multiplier on the view's options and refills the controls, without a
    // restart. For example, 1.0 has logarithm 0, and 1000 × (0 + 3) / 6 gives 500. 1e-30 has
    // logarithm of about −69, far below −3, so it shows at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE("multiplier " + std::to_string(c.multiplier));
        view->GetShaderOptions()->SetSunlightMultiplier(c.multiplier);
        panel->FillRenderControls();
        EXPECT_EQ(Slider(MainPanel::ExposureId).GetValue(), c.position);
    }
}

// The cases run in order on one program, so each starts from the state the cases before it
// applied. The exact label strings are checked, including the leading space of " 1". At exposure 0
// the label reads "0.05" while the thumb moves and "0.0497871" (e^-3) once it is applied.
TEST_F(MainPanelTest, SlidersLabelWhileMovingAndApplyWhenReleased) {
    struct Case {
        int slider;
        int value;
        const char* movingLabel;
        const char* appliedLabel;
        std::function<void(OgreViewNode&)> check;
    };
    // Cube detail maps slider steps onto 255 layers: 63 gives 255, and 2 gives 2 × 255 / 63 = 8.1,
    // so 8. Its label is 2 / 63 = 3.2 %, so "3 %". A size position p gives 2^p.
    const Case cases[] = {
        {MainPanel::RealtimeDetailId, 40, "63 %", "63 %", [](OgreViewNode& v) { EXPECT_EQ(v.GetCloudLayers(), 40); }},
        {MainPanel::CubeMapDetailId, 63, "100 %", "100 %", [](OgreViewNode& v) { EXPECT_EQ(v.GetCubeLayers(), 255); }},
        {MainPanel::CubeMapDetailId, 2, "3 %", "3 %", [](OgreViewNode& v) { EXPECT_EQ(v.GetCubeLayers(), 8); }},
        {MainPanel::CubeMapSizeId, 8, "256", "256", [](OgreViewNode& v) { EXPECT_EQ(v.GetSkyTextureSize(), 256u); }},
        {MainPanel::CubeMapSizeId, 9, "512", "512", [](OgreViewNode& v) { EXPECT_EQ(v.GetSkyTextureSize(), 512u); }},
        {MainPanel::CubeMapSizeId, 10, "1024", "1024",
         [](OgreViewNode& v) { EXPECT_EQ(v.GetSkyTextureSize(), 1024u); }},
        {MainPanel::ExposureId, 500, " 1", " 1",
         [](OgreViewNode& v) { EXPECT_FLOAT_EQ(v.GetShaderOptions()->GetSunlightMultiplier(), 1.0f); }},
        {MainPanel::ExposureId, 0, "0.05", "0.0497871",
         [](OgreViewNode& v) { EXPECT_NEAR(v.GetShaderOptions()->GetSunlightMultiplier(), std::exp(-3.0f), 1e-6f); }},
        {MainPanel::CloudDistanceId, 10, "10 km", "10 km",
         [](OgreViewNode& v) { EXPECT_FLOAT_EQ(v.GetMaxCloudDistance(), 10000.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slider " + std::to_string(c.slider) + " at " + std::to_string(c.value));
        // All five view values are kept, not only the one this slider drives, so the checks below
        // can see that a move changes none of them.
        const int layers = view->GetCloudLayers();
        const int cubeLayers = view->GetCubeLayers();
        const unsigned size = view->GetSkyTextureSize();
        const float multiplier = SunlightMultiplier();
        const float distance = view->GetMaxCloudDistance();
        wxSlider& slider = Slider(c.slider);
        MoveSlider(slider, c.value);
        EXPECT_EQ(ValueLabelOf(Slider(c.slider)), c.movingLabel);
        // Nothing reaches the view while the thumb moves.
        EXPECT_EQ(view->GetCloudLayers(), layers);
        EXPECT_EQ(view->GetCubeLayers(), cubeLayers);
        EXPECT_EQ(view->GetSkyTextureSize(), size);
        EXPECT_EQ(SunlightMultiplier(), multiplier);
        EXPECT_EQ(view->GetMaxCloudDistance(), distance);
        // Only the release applies the value to the view.
        ReleaseSlider(slider);
        EXPECT_EQ(ValueLabelOf(Slider(c.slider)), c.appliedLabel);
        c.check(*view);
    }
    // The size reaches the options too, which keep it for the next run.
    EXPECT_EQ(program.options.skyTextureSize, 1024);
}

// The realtime detail is moved away from its default first, so that resetting it can be seen.
TEST_F(MainPanelTest, DefaultsResetTheRenderSettings) {
    MoveSlider(Slider(MainPanel::RealtimeDetailId), 50);
    ReleaseSlider(Slider(MainPanel::RealtimeDetailId));
    // The flag is cleared so that finding it set after the click shows that Defaults asked for a
    // new render.
    view->Setclouds_need_render(false);

    ASSERT_TRUE(ClickButton(*panel, MainPanel::DefaultsId));
    EXPECT_EQ(Slider(MainPanel::RealtimeDetailId).GetValue(), 18);
    EXPECT_EQ(Slider(MainPanel::CubeMapDetailId).GetValue(), 50);
    // 0.25 on the exposure scale: 1000 × (ln 0.25 + 3) / 6 = 268.9, truncated to 268.
    EXPECT_EQ(Slider(MainPanel::ExposureId).GetValue(), 268);
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::RealtimeDetailId)), "30%");
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::CubeMapDetailId)), "80%");
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::ExposureId)), "0.25");
    EXPECT_EQ(ValueLabelOf(Slider(MainPanel::CubeMapSizeId)), "512");
    EXPECT_EQ(Slider(MainPanel::CubeMapSizeId).GetValue(), 9);
    EXPECT_EQ(view->GetCloudLayers(), 18);
    // The defaults set 204 cube layers while the slider shows 50; 50 × 255 / 63 would be 202.
    EXPECT_EQ(view->GetCubeLayers(), 204);
    EXPECT_FLOAT_EQ(SunlightMultiplier(), 0.25f);
    EXPECT_EQ(program.options.skyTextureSize, 512);
    EXPECT_TRUE(view->Getclouds_need_render());
}

// Size, realtime detail and cube detail are each set by moving and then releasing the slider. The
// loop then runs so that idle events can enable the button.
TEST_F(MainPanelTest, RenderCubeMapRendersWithCubeDetailAndReturnsToTheRealtimeDetail) {
    MoveSlider(Slider(MainPanel::CubeMapSizeId), 8);
    ReleaseSlider(Slider(MainPanel::CubeMapSizeId));
    MoveSlider(Slider(MainPanel::RealtimeDetailId), 20);
    ReleaseSlider(Slider(MainPanel::RealtimeDetailId));
    MoveSlider(Slider(MainPanel::CubeMapDetailId), 63);
    ReleaseSlider(Slider(MainPanel::CubeMapDetailId));
    nephora::tests::RunLoopFor(std::chrono::milliseconds(200)); // the idle loop enables the button
    // A render must be pending, so that the flag being clear afterwards can only come from the
    // click.
    ASSERT_TRUE(view->Getclouds_need_render());

    bool clicked = false;
    bool rendered = false;
    // The click runs inside the main loop, because work that shows progress needs the loop
    // running.
    program.InLoop([&] {
        clicked = ClickButton(*panel, MainPanel::RenderCubeMapId);
        // The flag is read right after the click, inside the same call.
        rendered = !view->Getclouds_need_render();
    });
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(rendered);
    // After the cube map render, the view is back at the 20 set for realtime, not the 255 used by
    // the cube detail.
    EXPECT_EQ(view->GetCloudLayers(), 20);
}

// A multiplier in the file that the program cannot use (here 0, which has no logarithm) is not
// taken: the view starts with the default, and the values after it in the file are read.
TEST(MainPanelStartUp, AShaderOptionsFileWithAZeroMultiplierStartsWithTheDefault) {
    // This test is not part of the fixture, so it can start the program with its own file. The
    // file is written into the new workspace before the frame starts and reads it.
    RunningFrame program{"nephora-main-panel-zero", [](NephoraOptions&) {
                             std::ofstream("shader_options.bin", std::ios::binary)
                                 << std::string("\x01\n\x01\n\x01\n\x00\n", 8)
                                 << "0\n1\n12\n40\n3\n0.5\n0.25\n0.1\n3\n";
                         }};
    ASSERT_TRUE(program.HasView()) << "the program's view did not start";
    const auto* options = program.View()->GetShaderOptions();
    EXPECT_EQ(options->GetSunlightMultiplier(), 1.25f);
    // 12 is taken from the file's text, after the value that was refused.
    EXPECT_EQ(options->GetHDRDivisor(), 12.0f);
    auto* panel = dynamic_cast<MainPanel*>(program.frame->FindWindow(MainPanel::PanelId));
    ASSERT_NE(panel, nullptr);
    // The expected position uses the slider's own formula, truncated by the cast: 1000 × (0.223 +
    // 3) / 6 = 537.2, so 537.
    EXPECT_EQ(FindControl<wxSlider>(*panel, MainPanel::ExposureId).GetValue(),
              static_cast<int>(1000.0f * (std::log(1.25f) + 3.0f) / 6.0f));
}

} // namespace
