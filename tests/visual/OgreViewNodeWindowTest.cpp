// The view node with its window: a sky, shader options, small clouds and a camera below it, frames
// drawn only when something changed, the cloud rebuild, where the clouds are drawn, the camera the
// view follows, and a clean end.
#include "../base/TemporaryDirectory.h"
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "graph/standardnodes/TypeMarkerInterfaces.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/ogreimplementation/OgreViewNodeTestAccess.h"
#include "visual/representation/ShaderOptions.h"

#include <OgreCamera.h>
#include <OgreManualObject.h>
#include <OgreMath.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace velk::visual::test {
namespace {

using base::SmartPtr;
using ogreimplementation::OgreEngine;
using View = ogreimplementation::OgreViewNode;
using Access = ogreimplementation::OgreViewNodeTestAccess;

constexpr float FrameSeconds = 1.0f / 30;

class OgreViewNodeWindow : public FreshDirectoryTest {};

clouds::CellularCloudNode* SmallCloud(float centreX = 0.0f) {
    auto* cloud = new clouds::CellularCloudNode;
    cloud->SetGridWidth(32);
    cloud->SetGridLength(32);
    cloud->SetGridHeight(8);
    cloud->SetCentreX(centreX);
    return cloud;
}

// A window view with a sky, shader options, one small cloud (unless asked not to) and a camera
// below it.
struct Scene {
    explicit Scene(bool withCloud = true) : view(new View(0, 0, TestWidth, TestHeight, 0, 0)) {
        view->AddChild(sky.get());
        view->AddChild(options.get());
        if (withCloud)
            view->AddChild(cloud.get());
        view->AddChild(camera.get());
    }
    Ogre::RenderWindow* Window() const { return view->GetView()->GetRenderWindow(); }
    void Step(int steps = 1) const {
        for (int step = 0; step < steps; ++step)
            view->TimeStep(FrameSeconds);
    }
    // Steps until three steps in a row draw nothing.
    void Settle(const FrameCounter& counter) const {
        int quiet = 0;
        for (int step = 0; step < 40 && quiet < 3; ++step) {
            const int frames = counter.frames;
            Step();
            quiet = counter.frames == frames ? quiet + 1 : 0;
        }
        ASSERT_EQ(quiet, 3) << "the view keeps drawing";
    }

    SmartPtr<View> view;
    SmartPtr<sky::SkyNode> sky{new sky::SkyNode};
    SmartPtr<representation::ShaderOptions> options{new representation::ShaderOptions};
    SmartPtr<clouds::CellularCloudNode> cloud{SmallCloud()};
    SmartPtr<graph::camera::Camera> camera{new graph::camera::Camera};
};

TEST_F(OgreViewNodeWindow, StartingTwiceMakesOneViewAndAFactoryViewStartsOnlyWhenAsked) {
    SmartPtr<View> view(new View);
    EXPECT_FALSE(view->HasView());
    view->DoActionStartView();
    ASSERT_TRUE(view->HasView());
    EXPECT_EQ(view->GetView()->GetRenderWindow()->getWidth(), 320u);
    EXPECT_EQ(view->GetView()->GetRenderWindow()->getHeight(), 200u);
    const ogreimplementation::OgreView* engine = view->GetView();
    const int views = OgreEngine::GetViewCount();
    view->DoActionStartView();
    EXPECT_EQ(view->GetView(), engine);
    EXPECT_EQ(OgreEngine::GetViewCount(), views);

    Scene scene;
    EXPECT_TRUE(scene.view->HasView()) << "a window view starts at once";
    EXPECT_EQ(OgreEngine::GetViewCount(), views + 1);
    EXPECT_EQ(Access::StashPath(*scene.view), OgreEngine::DefaultDataDirectory() + "/Ogre/materials/textures/stash_");
}

struct DomeCase {
    const char* what;
    bool superFastDome;
    bool withCloud;
};

// The frame drawn after the sky settles shows it (the dome texture in use is filled for that frame,
// with or without a cloud to trigger the remake); then nothing is drawn until something changes.
TEST_F(OgreViewNodeWindow, DrawsTheSkyOnceAndThenNothingWhileNothingChangesUnlessDrawingAlways) {
    const DomeCase cases[] = {{"1D dome, a cloud", true, true}, {"2D dome, no cloud", false, false}};
    for (const DomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(c.withCloud);
        ASSERT_TRUE(scene.view->HasView());
        scene.view->SetSuperFastSkyDome(c.superFastDome);
        FrameCounter counter(scene.Window());
        scene.Settle(counter);
        EXPECT_GE(counter.frames, 1);
        EXPECT_GT(ReadWindow(scene.Window()).Brightest(0, 0, TestWidth, TestHeight / 2), 100) << "the sky is drawn";
        const int settled = counter.frames;
        scene.Step(10);
        EXPECT_EQ(counter.frames, settled);
        EXPECT_FALSE(scene.view->Getclouds_need_rebuild());

        scene.view->SetAlwaysDraw(true);
        scene.Step(3);
        EXPECT_EQ(counter.frames, settled + 3);
    }
}

// The application asks CheckForRedraw before each time step and calls Redraw on true.
TEST_F(OgreViewNodeWindow, AChangedSkyTimeRedrawsAndRelightsOnce) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    // One frame a picture: a view that refines itself draws its frames of refinement after it.
    scene.view->SetExportSamples(1);
    FrameCounter counter(scene.Window());
    scene.Settle(counter);
    EXPECT_FALSE(scene.view->CheckForRedraw());
    scene.view->Setclouds_need_relight(false);

    const int frames = counter.frames;
    scene.sky->SetHourOfTheDay(scene.sky->GetHourOfTheDay() + 1.0f / 60); // one minute
    ASSERT_TRUE(scene.view->CheckForRedraw());
    scene.view->Redraw();
    scene.Step();
    EXPECT_EQ(counter.frames, frames + 1);
    EXPECT_TRUE(scene.view->Getclouds_need_relight()) << "lighting follows the time";
    EXPECT_FALSE(scene.view->CheckForRedraw());
    scene.Step(5);
    EXPECT_EQ(counter.frames, frames + 1);

    // A view that draws every frame anyway is only rebuilt for a jump of more than half an hour.
    scene.view->SetAlwaysDraw(true);
    scene.sky->SetHourOfTheDay(scene.sky->GetHourOfTheDay() + 1.0f / 60);
    EXPECT_FALSE(scene.view->CheckForRedraw());
    scene.sky->SetHourOfTheDay(scene.sky->GetHourOfTheDay() + 1.0f);
    EXPECT_TRUE(scene.view->CheckForRedraw());
}

// Animated clouds are marched on by their renderers during the frame; these clouds stand still, so
// that only the test decides when the cloud is computed.
TEST_F(OgreViewNodeWindow, TheCloudRebuildWaitsWhileACloudStillNeedsRecalculation) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    scene.view->SetAnimatedClouds(false);
    FrameCounter counter(scene.Window());
    scene.Settle(counter);
    scene.cloud->SetRecalculate(true);
    scene.view->RebuildClouds();
    scene.view->Setclouds_need_render(false);
    scene.Step(3);
    EXPECT_TRUE(scene.view->Getclouds_need_rebuild());
    EXPECT_FALSE(scene.view->Getclouds_need_render());

    ASSERT_TRUE(scene.cloud->Generate());
    const int frames = counter.frames;
    scene.Step();
    EXPECT_FALSE(scene.view->Getclouds_need_rebuild());
    EXPECT_TRUE(scene.view->Getclouds_need_render());
    EXPECT_EQ(counter.frames, frames + 1) << "the rebuilt clouds are drawn";
}

// A world the view shows, by name.
class NamedWorld : public graph::meta::Node, public graph::standardnodes::WorldInterface {
public:
    explicit NamedWorld(std::string name) : m_Name(std::move(name)) {}
    std::string GetWorldName() const override { return m_Name; }

private:
    std::string m_Name;
};

// A world named "space" is seen against the star field, with no dome over it; another world, or
// none, keeps the sky.
TEST_F(OgreViewNodeWindow, AWorldNamedSpaceShowsTheStarsInsteadOfTheSky) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    Ogre::SceneManager* main = scene.view->GetView()->GetMainSceneManager();
    auto skyBoxMaterial = [&]() -> std::string {
        if (!main->isSkyBoxEnabled())
            return "none";
        auto* box = dynamic_cast<Ogre::ManualObject*>(main->getSkyBoxNode()->getAttachedObject(0));
        return box && !box->getSections().empty() ? box->getSections().front()->getMaterialName() : "unknown";
    };
    ASSERT_EQ(skyBoxMaterial(), "none");
    ASSERT_TRUE(main->isSkyDomeEnabled());

    SmartPtr<NamedWorld> island(new NamedWorld("island"));
    scene.view->AddChild(island.get());
    EXPECT_EQ(skyBoxMaterial(), "none");
    EXPECT_TRUE(main->isSkyDomeEnabled());

    SmartPtr<NamedWorld> space(new NamedWorld("space"));
    scene.view->RemoveChild(island.get());
    scene.view->AddChild(space.get());
    EXPECT_EQ(skyBoxMaterial(), "Examples/SpaceSkyBox");
    EXPECT_FALSE(main->isSkyDomeEnabled());
    EXPECT_FALSE(scene.view->GetView()->GetSkyboxSceneManager()->isSkyDomeEnabled());
    scene.Step(2);

    scene.view->RemoveChild(space.get());
    EXPECT_EQ(skyBoxMaterial(), "none");
    EXPECT_TRUE(main->isSkyDomeEnabled());
}

TEST_F(OgreViewNodeWindow, TheSkyRenderOptionMovesEveryCloudBetweenTheScenes) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    SmartPtr<clouds::CellularCloudNode> second(SmallCloud(5000.0f));
    scene.view->AddChild(second.get());
    Ogre::SceneManager* main = scene.view->GetView()->GetMainSceneManager();
    Ogre::SceneManager* skybox = scene.view->GetView()->GetSkyboxSceneManager();
    auto scenesOfClouds = [&] {
        std::vector<Ogre::SceneManager*> scenes;
        for (const clouds::CellularCloudNode* cloud : {scene.cloud.get(), second.get()}) {
            const ogreimplementation::OgreCloud* link = Access::CloudLink(*scene.view, cloud);
            EXPECT_NE(link, nullptr);
            if (!link || !link->sceneNode)
                return scenes;
            EXPECT_EQ(link->sceneNode->getParentSceneNode(), link->sceneNode->getCreator()->getRootSceneNode());
            scenes.push_back(link->sceneNode->getCreator());
        }
        return scenes;
    };
    EXPECT_EQ(scenesOfClouds(), (std::vector<Ogre::SceneManager*>{main, main}));

    scene.view->SetSkyRenderOption(View::SkyRenderCubeMap);
    EXPECT_EQ(scenesOfClouds(), (std::vector<Ogre::SceneManager*>{skybox, skybox}));
    EXPECT_TRUE(main->isSkyBoxEnabled());

    scene.view->SetSkyRenderOption(View::SkyRenderLive);
    EXPECT_EQ(scenesOfClouds(), (std::vector<Ogre::SceneManager*>{main, main}));
    EXPECT_FALSE(main->isSkyBoxEnabled());
    EXPECT_TRUE(main->isSkyDomeEnabled());

    // Two clouds of different boxes do not keep each other's change detectors busy.
    FrameCounter counter(scene.Window());
    scene.Settle(counter);
    const int frames = counter.frames;
    scene.Step(5);
    EXPECT_FALSE(scene.view->Getclouds_need_rebuild());
    EXPECT_EQ(counter.frames, frames);
}

struct ExtentCase {
    const char* what;
    std::function<void(clouds::CellularCloudNode&)> grow;
};

TEST_F(OgreViewNodeWindow, ACloudBoxThatGrowsByOneMetreAsksForARebuildOnTheNextUpdate) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    scene.view->SetAnimatedClouds(false);
    FrameCounter counter(scene.Window());
    const ExtentCase cases[] = {
        {"top", [](clouds::CellularCloudNode& c) { c.SetCloudHeight(c.GetCloudHeight() + 1.0f); }},
        {"base", [](clouds::CellularCloudNode& c) { c.SetCloudBaseZ(c.GetCloudBaseZ() + 1.0f); }},
        {"north", [](clouds::CellularCloudNode& c) { c.SetCentreY(c.GetCentreY() + 1.0f); }},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Settle(counter);
        ASSERT_FALSE(scene.view->Getclouds_need_rebuild());
        c.grow(*scene.cloud);
        EXPECT_FALSE(scene.view->Getclouds_need_rebuild()) << "the change is seen by the update";
        scene.Step();
        EXPECT_TRUE(scene.view->Getclouds_need_rebuild());
        ASSERT_TRUE(scene.cloud->Generate());
        scene.Step();
        EXPECT_FALSE(scene.view->Getclouds_need_rebuild());
    }
}

TEST_F(OgreViewNodeWindow, TheViewCameraTakesTheSceneCamerasPoseAndFieldsOfView) {
    SmartPtr<View> view(new View(0, 0, 800, 600, 0, 0));
    ASSERT_TRUE(view->HasView());
    // The camera sits 1 m along the x axis of a group turned 90° about z, inside a group 100 m east.
    SmartPtr<FrameGroup> outer(new FrameGroup{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1});
    SmartPtr<FrameGroup> turned(new FrameGroup{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    SmartPtr<graph::camera::Camera> camera(new graph::camera::Camera);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    camera->SetOrientationAsMatrix(identity);
    camera->SetPositionAsXYZ(1, 0, 0);
    camera->SetHorizontalFieldOfViewDegrees(0);
    camera->SetVerticalFieldOfViewDegrees(45);
    turned->AddChild(camera.get());
    outer->AddChild(turned.get());
    view->AddChild(outer.get());
    view->TimeStep(FrameSeconds);

    const Ogre::Camera* ogreCamera = view->GetView()->GetCamera();
    EXPECT_NEAR(ogreCamera->getFOVy().valueDegrees(), 45.0f, 1e-4f);
    EXPECT_NEAR(ogreCamera->getAspectRatio(), 4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(view->GetHorizontalFoV(), 60.0f * Ogre::Math::fDeg2Rad, 1e-5f);
    const Ogre::Vector3 position = ogreCamera->getDerivedPosition();
    EXPECT_NEAR(position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(position.y, 1.0f, 1e-3f);
    EXPECT_NEAR(position.z, 0.0f, 1e-3f);
    const Ogre::Vector3 cameraX = ogreCamera->getDerivedOrientation() * Ogre::Vector3::UNIT_X;
    EXPECT_TRUE(cameraX.positionEquals(Ogre::Vector3::UNIT_Y, 1e-4f)) << cameraX;

    // Without UseCamera the view keeps its own camera.
    view->SetUseCamera(false);
    camera->SetPositionAsXYZ(5, 5, 5);
    view->TimeStep(FrameSeconds);
    EXPECT_TRUE(ogreCamera->getDerivedPosition().positionEquals(position, 1e-3f));
}

// Runs last: once every view is gone, the engine ends cleanly.
TEST_F(OgreViewNodeWindow, DestroyingTheViewsReleasesTheirCloudsAndLetsTheEngineShutDown) {
    SmartPtr<clouds::CellularCloudNode> cloud;
    {
        Scene scene;
        cloud = scene.cloud;
        scene.Step(2);
        EXPECT_EQ(cloud->GetClients().size(), 1u);
    }
    EXPECT_TRUE(cloud->GetClients().empty());
    EXPECT_EQ(OgreEngine::GetLiveViewCount(), 0);
    EXPECT_TRUE(OgreEngine::Shutdown());
    EXPECT_TRUE(std::filesystem::exists(m_Directory.Path() / "shader_options.bin"));
}

} // namespace
} // namespace velk::visual::test
