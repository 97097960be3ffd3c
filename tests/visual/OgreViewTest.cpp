// The engine objects of a view: one Root for every view, engine-object names numbered per view,
// the five sky textures made once and shared, their reload path, the camera and sun as set up,
// and a plain scene drawn into the window.
#include "ViewFixtures.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLight.h>
#include <OgreManualObject.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;
using ogreimplementation::OgreView;

std::unique_ptr<OgreView> MakeView() {
    std::string directory = OgreEngine::DefaultDataDirectory() + "/";
    return std::make_unique<OgreView>(0, 0, TestWidth, TestHeight, directory, true, 0);
}

TEST(OgreView, TwoViewsShareOneRootAndNumberTheirEngineObjects) {
    auto first = MakeView();
    Ogre::Root* root = OgreEngine::GetRoot();
    auto second = MakeView();
    EXPECT_EQ(OgreEngine::GetRoot(), root);
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), root);

    ASSERT_EQ(second->GetNumber(), first->GetNumber() + 1);
    for (const OgreView* view : {first.get(), second.get()}) {
        const std::string n = std::to_string(view->GetNumber());
        EXPECT_EQ(view->GetRenderWindow()->getName(), "ogreView" + n);
        EXPECT_EQ(view->GetMainSceneManager()->getName(), "MainSceneManager" + n);
        EXPECT_EQ(view->GetSkyboxSceneManager()->getName(), "SkyboxSceneManager" + n);
        EXPECT_EQ(view->GetCamera()->getName(), "PlayerCam" + n);
        EXPECT_TRUE(view->GetPumpMessages()) << "no parent window: the view has its own";
    }
    EXPECT_EQ(OgreEngine::GetLiveViewCount(), 2);
}

TEST(OgreView, TheFiveSkyTexturesAreMadeOnceAndSharedByEveryView) {
    struct Expected {
        OgreView::SharedTexture texture;
        const char* name;
        Ogre::TextureType type;
        unsigned width, height;
        Ogre::PixelFormat format;
    };
    const Expected expected[] = {
        {OgreView::Skylight, "skylight", Ogre::TEX_TYPE_1D, 16, 1, Ogre::PF_R8G8B8A8},
        {OgreView::SecondaryLight, "secondary_light", Ogre::TEX_TYPE_1D, 64, 1, Ogre::PF_R8G8B8A8},
        {OgreView::SkyLookup, "skylookup", Ogre::TEX_TYPE_2D, 128, 128, Ogre::PF_FLOAT32_RGBA},
        {OgreView::FastSky, "fastSkyTexture", Ogre::TEX_TYPE_2D, 128, 128, Ogre::PF_FLOAT16_RGBA},
        {OgreView::SuperFastSky, "superFastSkyTexture", Ogre::TEX_TYPE_1D, 64, 1, Ogre::PF_FLOAT16_RGBA},
    };
    auto first = MakeView();
    auto second = MakeView();
    for (const Expected& e : expected) {
        const Ogre::TexturePtr& texture = first->GetTexture(e.texture);
        ASSERT_TRUE(texture) << e.name;
        EXPECT_EQ(texture.get(), second->GetTexture(e.texture).get()) << e.name;
        EXPECT_EQ(texture.get(), Ogre::TextureManager::getSingleton().getByName(e.name).get()) << e.name;
        EXPECT_EQ(texture->getGroup(), "General") << e.name;
        EXPECT_TRUE(texture->isManuallyLoaded()) << e.name;
        EXPECT_EQ(texture->getTextureType(), e.type) << e.name;
        EXPECT_EQ(texture->getWidth(), e.width) << e.name;
        EXPECT_EQ(texture->getHeight(), e.height) << e.name;
        EXPECT_EQ(texture->getFormat(), e.format) << e.name;
        EXPECT_EQ(texture->getNumMipmaps(), 0u) << e.name;
        EXPECT_EQ(texture->getUsage(), int(Ogre::TU_DYNAMIC_WRITE_ONLY)) << e.name;
    }

    // Views come and go; the textures stay those first made.
    Ogre::Texture* skylookup = first->GetTexture(OgreView::SkyLookup).get();
    first.reset();
    second.reset();
    auto third = MakeView();
    EXPECT_EQ(third->GetTexture(OgreView::SkyLookup).get(), skylookup);
}

// The engine drops and reloads hand-made textures (a lost device, a reload of the group). The
// texture must come back with storage to write into, and the views must learn that the contents
// are gone, even when the view that made the texture no longer exists.
TEST(OgreView, AReloadedSkyTextureHasStorageAgainAndMarksTheViewsTexturesLost) {
    auto first = MakeView();
    auto second = MakeView();
    const Ogre::TexturePtr& skylookup = second->GetTexture(OgreView::SkyLookup);
    skylookup->reload();
    EXPECT_TRUE(first->GetTexturesLost() || second->GetTexturesLost());
    ASSERT_TRUE(skylookup->getBuffer());
    const Ogre::PixelBox& pixels =
        skylookup->getBuffer()->lock(Ogre::Box(0, 0, 128, 128), Ogre::HardwareBuffer::HBL_DISCARD);
    EXPECT_NE(pixels.data, nullptr);
    skylookup->getBuffer()->unlock();

    first.reset();
    second->SetTexturesLost(false);
    skylookup->reload();
    EXPECT_TRUE(second->GetTexturesLost());
}

// World frame: x east, y north, z up. The camera looks south (-y) with +z up on screen; the sun
// shines from the north-east and above.
TEST(OgreView, CameraAndSunStartAsSetUp) {
    auto view = MakeView();
    const Ogre::Camera* camera = view->GetCamera();
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(Ogre::Vector3(0, -15, 0.99f)));
    EXPECT_TRUE(camera->getDerivedDirection().directionEquals(Ogre::Vector3(0, -1, 0), Ogre::Degree(0.01f)));
    EXPECT_TRUE(camera->getDerivedUp().directionEquals(Ogre::Vector3(0, 0, 1), Ogre::Degree(0.01f)));
    EXPECT_NEAR(camera->getFOVy().valueRadians(), 0.95975f, 1e-5f);
    EXPECT_FLOAT_EQ(camera->getNearClipDistance(), 0.1f);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), float(TestWidth) / TestHeight);

    const Ogre::Vector3 sunDirection = Ogre::Vector3(-1, -0.4f, -0.4f).normalisedCopy();
    for (Ogre::SceneManager* scene : {view->GetMainSceneManager(), view->GetSkyboxSceneManager()}) {
        const Ogre::Light* light = scene->getLight("Light0");
        EXPECT_EQ(light->getType(), Ogre::Light::LT_DIRECTIONAL);
        EXPECT_TRUE(light->getDerivedDirection().directionEquals(sunDirection, Ogre::Degree(0.01f)));
        EXPECT_TRUE(light->getDerivedPosition().positionEquals(Ogre::Vector3(4000, 2000, 2000)));
    }
    EXPECT_EQ(view->GetLight(), view->GetMainSceneManager()->getLight("Light0"));
    EXPECT_EQ(view->GetMainSceneManager()->getAmbientLight(), Ogre::ColourValue(0.4f, 0.4f, 0.4f, 1.0f));
}

// A red square straight ahead on the black background: the window shows red in its middle and
// black in its corners.
TEST(OgreView, DrawsAPlainSceneIntoItsWindow) {
    auto view = MakeView();
    Ogre::SceneManager* scene = view->GetMainSceneManager();
    Ogre::ManualObject* square = scene->createManualObject();
    square->begin("Red", Ogre::RenderOperation::OT_TRIANGLE_STRIP);
    // Counter-clockwise as the camera sees it (its right is west, -x).
    for (const auto& [x, z] : {std::pair{3.0f, -2.0f}, {-3.0f, -2.0f}, {3.0f, 4.0f}, {-3.0f, 4.0f}})
        square->position(x, -25.0f, z);
    square->end();
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(square);

    FrameCounter counter(view->GetRenderWindow());
    view->RenderOneFrame();
    EXPECT_EQ(counter.frames, 1);

    const Picture picture = ReadWindow(view->GetRenderWindow());
    const std::uint8_t* middle = picture.At(TestWidth / 2, TestHeight / 2);
    EXPECT_EQ(int(middle[0]), 255);
    EXPECT_EQ(int(middle[1]), 0);
    EXPECT_EQ(int(middle[2]), 0);
    EXPECT_EQ(picture.Brightest(0, 0, 20, 20), 0);
    EXPECT_EQ(picture.Brightest(TestWidth - 20, TestHeight - 20, TestWidth, TestHeight), 0);
}

} // namespace
} // namespace velk::visual::test
