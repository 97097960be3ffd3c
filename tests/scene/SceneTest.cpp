// The scene graph around a view node that has not started (no display needed): assembly from the
// settings files, the document operations, the shutdown save and the idle step.
#include "scene/Scene.h"

#include "../base/TemporaryDirectory.h"
#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "scene/CloudDocument.h"
#include "scene/SettingsFile.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nephora::scene {
namespace {

using velk::base::SmartPtr;
using velk::clouds::CellularCloudNode;
using velk::graph::camera::Camera;
using velk::sky::SkyNode;
using velk::visual::ogreimplementation::OgreViewNode;
using velk::visual::representation::ShaderOptions;

// Every test runs in a fresh working directory: the shader options write their file there.
class SceneTest : public ::testing::Test {
protected:
    // SettingsFiles and PathOf use the directory's absolute path, so only files written by
    // relative name depend on this change of working directory.
    SceneTest() { std::filesystem::current_path(m_Directory.Path()); }

    // Names with missing folders, such as no/such/folder, give paths whose writes fail.
    std::string PathOf(const std::string& name) const { return (m_Directory.Path() / name).string(); }
    // A new view for every Assemble; it is never started, so no display is opened.
    static SmartPtr<OgreViewNode> UnstartedView() { return SmartPtr<OgreViewNode>(new OgreViewNode); }

    // Settings files written from nodes with values away from the defaults.
    SettingsFiles WriteSettings(float hour, float timeMultiplier, int cloudLayers, float cameraFoV) {
        // Each node is fresh, so every field apart from the one set keeps its default. Checks use
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        SmartPtr<SkyNode> sky(new SkyNode);
        sky->SetHourOfTheDay(hour);
        sky->SetTimeMultiplier(timeMultiplier);
        SmartPtr<OgreViewNode> view(new OgreViewNode);
        view->SetCloudLayers(cloudLayers);
        SmartPtr<Camera> camera(new Camera);
        camera->SetVerticalFieldOfViewInRadians(cameraFoV);
        const SettingsFiles files = SettingsFiles::InDirectory(m_Directory.Path().string());
        EXPECT_TRUE(SaveSettings(*sky, files.sky));
        EXPECT_TRUE(SaveSettings(*view, files.view));
        EXPECT_TRUE(SaveSettings(*camera, files.camera));
        return files;
    }

    velk::base::tests::WorkingDirectoryRestorer m_Restorer;
    velk::base::tests::TemporaryDirectory m_Directory;
};

TEST_F(SceneTest, AssemblesTheApplicationsGraphFromTheSettingsFiles) {
    SceneSetup setup;
    setup.settings = WriteSettings(15.5f, 60.0f, 40, 0.5f);
    Scene scene;
    ASSERT_TRUE(scene.Assemble(UnstartedView(), setup));

    velk::graph::meta::Group& root = *scene.GetRoot();
    // Two children under the root: the sky, then the view.
    ASSERT_EQ(root.GetNumChildren(), 2u);
    EXPECT_EQ(root.GetChild(0), scene.GetSky());
    EXPECT_EQ(root.GetChild(1), scene.GetView());

    OgreViewNode& view = *scene.GetView();
    // Four children under the view: shader options, the same sky node, the cloud and the camera.
    // The sky therefore has two parents.
    ASSERT_EQ(view.GetNumChildren(), 4u);
    // dynamic_cast gives null if child 0 is not a ShaderOptions, and the ASSERT stops the test
    // before that pointer is used.
    const auto* shaderOptions = dynamic_cast<ShaderOptions*>(view.GetChild(0));
    ASSERT_NE(shaderOptions, nullptr);
    EXPECT_EQ(shaderOptions->GetName(), "shader_options");
    EXPECT_EQ(view.GetChild(1), scene.GetSky());
    EXPECT_EQ(view.GetChild(2), scene.GetCloud());
    EXPECT_EQ(view.GetChild(3), scene.GetCamera());
    EXPECT_EQ(scene.GetSky()->GetNumParents(), 2u);

    // The files' values, but time stands still whatever the sky file said.
    EXPECT_FLOAT_EQ(scene.GetSky()->GetHourOfTheDay(), 15.5f);
    // The sky file holds 60, yet the assembled sky's multiplier is exactly 0.
    EXPECT_EQ(scene.GetSky()->GetTimeMultiplier(), 0.0f);
    EXPECT_EQ(view.GetCloudLayers(), 40);
    EXPECT_FLOAT_EQ(scene.GetCamera()->GetVerticalFieldOfViewInRadians(), 0.5f);
    EXPECT_EQ(scene.GetCamera()->GetPosition()[0], 0.0f);
}

TEST_F(SceneTest, SettingsFilesThatCannotBeUsed) {
    const SettingsFiles written = WriteSettings(15.5f, 0.0f, 40, 0.5f);
    // An XML declaration and an unclosed Graph element, so the file exists but cannot be parsed.
    std::ofstream(PathOf("broken.xml")) << "<?xml version=\"1.0\"?>\n<Graph>";
    struct Case {
        const char* what;
        SettingsFiles files;
        MissingSettings missing;
        bool stop;
        const char* failingFile; // nullptr: success
    };
    // A missing file counts as a failure only under Refuse. A broken file fails under either
    // policy. stopAtFirstFailure decides whether assembly goes on after the first failure. The
    // last case passes the view's file as the sky file and is refused by that file's name.
    const std::vector<Case> cases = {
        {"missing files keep the defaults", SettingsFiles::InDirectory(PathOf("nowhere")),
         MissingSettings::KeepDefaults, false, nullptr},
        {"a missing file the user named",
         {written.sky, PathOf("missing-view.xml"), written.camera},
         MissingSettings::Refuse,
         false,
         "missing-view.xml"},
        {"a broken file at start-up",
         {PathOf("broken.xml"), written.view, written.camera},
         MissingSettings::KeepDefaults,
         false,
         "broken.xml"},
        {"a broken file on the command line",
         {written.sky, written.view, PathOf("broken.xml")},
         MissingSettings::Refuse,
         true,
         "broken.xml"},
        {"another class's file",
         {written.view, written.view, written.camera},
         MissingSettings::Refuse,
         true,
         "view.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneSetup setup;
        setup.settings = c.files;
        setup.missingSettings = c.missing;
        setup.stopAtFirstFailure = c.stop;
        Scene scene;
        const velk::base::Result result = scene.Assemble(UnstartedView(), setup);
        if (!c.failingFile) {
            EXPECT_TRUE(result) << result.Message();
        } else {
            ASSERT_FALSE(result);
            // GetFile holds the full path, so only the file name is searched for in it.
            EXPECT_NE(result.GetFile().find(c.failingFile), std::string::npos) << result.Message();
            EXPECT_FALSE(result.GetReason().empty());
        }
        if (c.stop && c.failingFile) {
            EXPECT_EQ(scene.GetRoot(), nullptr) << "a stopped assembly leaves nothing half made";
            continue;
        }
        // Going on past a file: the graph is whole, the node of the failed file has its defaults.
        ASSERT_NE(scene.GetRoot(), nullptr);
        EXPECT_EQ(scene.GetView()->GetNumChildren(), 4u);
        // After the broken sky file, the sky keeps a fresh SkyNode's hour, while the view file
        // after it still gives 40 layers.
        if (std::string(c.what) == "a broken file at start-up") {
            SmartPtr<SkyNode> defaults(new SkyNode);
            EXPECT_EQ(scene.GetSky()->GetHourOfTheDay(), defaults->GetHourOfTheDay());
            EXPECT_EQ(scene.GetView()->GetCloudLayers(), 40) << "the files after the broken one are read";
        }
    }
}

TEST_F(SceneTest, ViewHooksRunAroundItsSettingsAndTheDocumentIsReadBeforeTheCloudJoins) {
    SceneSetup setup;
    setup.settings = WriteSettings(12.0f, 0.0f, 40, 0.5f);
    std::vector<int> layersSeen;
    // The first hook sees 24, the fresh view's value before its file is read, and turns animated
    // clouds off. The view file, written from a fresh view, then sets animated clouds again.
    setup.beforeViewSettings = [&](OgreViewNode& view) {
        layersSeen.push_back(view.GetCloudLayers());
        view.SetAnimatedClouds(false);
    };
    // The second hook sees 40 from the file, so the hooks bracket the view's settings.
    setup.afterViewSettings = [&](OgreViewNode& view) { layersSeen.push_back(view.GetCloudLayers()); };
    SmartPtr<CellularCloudNode> document(new CellularCloudNode);
    document->SetHumidity(0.77f);
    document->SetGridHeight(8);
    ASSERT_TRUE(SaveCloudDocument(*document, PathOf("document.cloud.xml")));
    setup.cloudDocument = PathOf("document.cloud.xml");

    Scene scene;
    ASSERT_TRUE(scene.Assemble(UnstartedView(), setup));
    EXPECT_EQ(layersSeen, (std::vector<int>{24, 40}));
    EXPECT_TRUE(scene.GetView()->GetAnimatedClouds()) << "the stored settings come after the first hook";
    EXPECT_FLOAT_EQ(scene.GetCloud()->GetHumidity(), 0.77f);
    // Compared with 8u because the grid height is read as an unsigned value.
    EXPECT_EQ(scene.GetCloud()->GetGridHeight(), 8u);

    // The same setup with a missing document and stopping on failure. The failure names the
    // document's path.
    setup.cloudDocument = PathOf("missing.cloud");
    setup.stopAtFirstFailure = true;
    Scene refused;
    const velk::base::Result result = refused.Assemble(UnstartedView(), setup);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.GetFile(), PathOf("missing.cloud"));
}

// The sky hook sees the file's values and what it sets stays: the command line puts its date, time
// and place on top of a sky file there.
TEST_F(SceneTest, TheSkyHookRunsAfterTheSkyFile) {
    SceneSetup setup;
    // The sky file holds hour 9 and multiplier 2. The hook must see 9, so the file is read before
    // the hook runs.
    setup.settings = WriteSettings(9.0f, 2.0f, 40, 0.5f);
    float hourSeen = -1.0f;
    setup.afterSkySettings = [&](SkyNode& sky) {
        hourSeen = sky.GetHourOfTheDay();
        sky.SetLatitude(-0.5f);
    };
    Scene scene;
    ASSERT_TRUE(scene.Assemble(UnstartedView(), setup));
    EXPECT_FLOAT_EQ(hourSeen, 9.0f);
    EXPECT_FLOAT_EQ(scene.GetSky()->GetLatitude(), -0.5f);
    // The file's hour is still 9 after assembly, beside the latitude the hook set.
    EXPECT_FLOAT_EQ(scene.GetSky()->GetHourOfTheDay(), 9.0f);
}

TEST_F(SceneTest, NewOpenAndSaveTheDocument) {
    Scene scene;
    // An empty SceneSetup uses the default settings.
    ASSERT_TRUE(scene.Assemble(UnstartedView(), {}));
    OgreViewNode& view = *scene.GetView();

    scene.GetCloud()->SetHumidity(0.66f);
    // Each of the three file names is saved, replaced and then opened again.
    for (const std::string name : {"a.cloud", "a.cloudgrid", "a.cloud.xml"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(scene.SaveDocument(PathOf(name)));
        // NewDocument replaces the cloud with a fresh one at the same place under the view; 0.4 is
        // the humidity the fresh cloud has.
        scene.NewDocument();
        EXPECT_EQ(view.GetNumChildren(), 4u);
        EXPECT_EQ(view.GetChild(3), scene.GetCloud()) << "the new cloud joins the old one's parent";
        EXPECT_FLOAT_EQ(scene.GetCloud()->GetHumidity(), 0.4f);
        // The flag is cleared before opening, so the true that follows shows OpenDocument set it.
        scene.GetCloud()->SetRecalculate(false);
        const velk::base::Result opened = scene.OpenDocument(PathOf(name));
        ASSERT_TRUE(opened) << opened.Message();
        EXPECT_FLOAT_EQ(scene.GetCloud()->GetHumidity(), 0.66f);
        EXPECT_TRUE(scene.GetCloud()->NeedsRecalculation());
    }

    // A refused document leaves the cloud as it was.
    std::ofstream(PathOf("damaged.cloud.xml")) << "<Class Type=";
    // Cleared again, so the false after the refused open shows the cloud was not touched.
    scene.GetCloud()->SetRecalculate(false);
    const velk::base::Result refused = scene.OpenDocument(PathOf("damaged.cloud.xml"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.GetFile(), PathOf("damaged.cloud.xml"));
    EXPECT_FLOAT_EQ(scene.GetCloud()->GetHumidity(), 0.66f);
    EXPECT_FALSE(scene.GetCloud()->NeedsRecalculation());
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(scene.SaveDocument(PathOf("no/such/folder/a.cloud")));
}

TEST_F(SceneTest, ShutdownSavesTheSettingsAndTheyComeBack) {
    Scene scene;
    ASSERT_TRUE(scene.Assemble(UnstartedView(), {}));
    scene.GetSky()->SetHourOfTheDay(7.25f);
    scene.GetView()->SetCloudLayers(33);
    // Compared exactly, not with FLOAT_EQ, so the value written in exponent form must read back as
    // the same float.
    scene.GetView()->SetMaxCloudDistance(1000000.0f); // written "1e+06"
    scene.GetCamera()->SetVerticalFieldOfViewInRadians(0.75f);
    const SettingsFiles files = SettingsFiles::InDirectory(m_Directory.Path().string());
    ASSERT_TRUE(scene.SaveSettings(files));

    SceneSetup setup;
    setup.settings = files;
    setup.missingSettings = MissingSettings::Refuse;
    Scene next;
    ASSERT_TRUE(next.Assemble(UnstartedView(), setup));
    EXPECT_FLOAT_EQ(next.GetSky()->GetHourOfTheDay(), 7.25f);
    EXPECT_EQ(next.GetView()->GetCloudLayers(), 33);
    EXPECT_EQ(next.GetView()->GetMaxCloudDistance(), 1000000.0f);
    EXPECT_FLOAT_EQ(next.GetCamera()->GetVerticalFieldOfViewInRadians(), 0.75f);

    // A file that cannot be written fails by name; the others are still written.
    std::filesystem::remove(files.view);
    SettingsFiles partly = files;
    // Only the camera path points into a missing folder. The failure names that path, and the
    // other files are still written.
    partly.camera = PathOf("no/such/folder/camera.xml");
    const velk::base::Result result = scene.SaveSettings(partly);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.GetFile(), partly.camera);
    EXPECT_TRUE(std::filesystem::exists(files.view));
}

TEST_F(SceneTest, TheIdleStepFollowsTheFlagsAndAdvancesTime) {
    Scene scene;
    ASSERT_TRUE(scene.Assemble(UnstartedView(), {}));
    OgreViewNode& view = *scene.GetView();
    struct Case {
        bool regen, relight, render;
    };
    for (const Case c :
         {Case{true, true, true}, Case{false, true, false}, Case{false, false, true}, Case{false, false, false}}) {
        // The odd setter names are as the view declares them. For each combination, the three
        // buttons mirror the three flags one for one.
        view.Setclouds_need_regen(c.regen);
        view.Setclouds_need_relight(c.relight);
        view.Setclouds_need_render(c.render);
        const CloudButtons buttons = scene.GetCloudButtons();
        EXPECT_EQ(buttons.recalculateClouds, c.regen);
        EXPECT_EQ(buttons.relightClouds, c.relight);
        EXPECT_EQ(buttons.renderCubeMap, c.render);
    }

    SkyNode& sky = *scene.GetSky();
    sky.SetTimeMultiplier(3600.0f); // one hour per second
    const float hour = sky.GetHourOfTheDay();
    // With always-draw off, IdleStep returns false; with it on, it returns true.
    view.SetAlwaysDraw(false);
    EXPECT_FALSE(scene.IdleStep());
    view.SetAlwaysDraw(true);
    EXPECT_TRUE(scene.IdleStep());
    // Both steps advance time, including the one that returned false. At 3600 sky seconds per real
    // second, each step adds IdleStepSeconds hours, so two steps add twice that, within 1e-5.
    EXPECT_NEAR(sky.GetHourOfTheDay() - hour, 2 * Scene::IdleStepSeconds, 1e-5);
}

} // namespace
} // namespace nephora::scene
