// The sun and moon lens flare: billboards of the designed sizes, the ghosts laid along the line
// from the sun through the view centre and hidden while the camera does not see the sun, the
// colour dimmed by clouds, the move into another scene and back, and a flare that outlives its
// view.
#include "ViewFixtures.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;
using ogreimplementation::OgreLensFlare;
using ogreimplementation::OgreView;

class LensFlare : public SharedViewTest {
protected:
    void SetUp() override {
        // The sun shines along "Light0" of the view, from the north-east and above.
        Ogre::Light* light = View().GetLight();
        m_Flare = std::make_unique<OgreLensFlare>(light->getDerivedPosition(), View().GetCamera(),
                                                  View().GetMainSceneManager());
    }
    void TearDown() override { m_Flare.reset(); }

    static OgreView& View() { return *s_Host->loop.GetView(); }
    static Ogre::Vector3 ToSun() { return -View().GetLight()->getDerivedDirection(); }
    static void Look(const Ogre::Vector3& direction) {
        View().GetCameraNode()->setDirection(direction, Ogre::Node::TS_WORLD);
    }

    std::unique_ptr<OgreLensFlare> m_Flare;
};

std::vector<float> Sizes(const Ogre::BillboardSet* set) {
    std::vector<float> sizes;
    for (int index = 0; index < set->getNumBillboards(); ++index) {
        const Ogre::Billboard* billboard = set->getBillboard(unsigned(index));
        EXPECT_TRUE(billboard->hasOwnDimensions());
        EXPECT_EQ(billboard->getOwnWidth(), billboard->getOwnHeight());
        sizes.push_back(billboard->getOwnWidth());
    }
    return sizes;
}

TEST_F(LensFlare, BillboardsHaveTheirSizesMaterialsAndQueues) {
    struct Case {
        Ogre::BillboardSet* set;
        const char* name;
        std::vector<float> sizes;
        Ogre::uint8 queue;
    };
    const Case cases[] = {
        {m_Flare->GetSun(), "sun", {2400}, 100},
        {m_Flare->GetHalo(), "halo", {400, 800, 200}, Ogre::RENDER_QUEUE_MAIN},
        {m_Flare->GetBurst(), "burst", {200, 400, 200}, Ogre::RENDER_QUEUE_MAIN},
        {m_Flare->GetMoon(), "moon", {800}, 100},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.set) << c.name;
        EXPECT_EQ(c.set->getName(), c.name);
        EXPECT_EQ(c.set->getMaterialName(), std::string("lensflare/") + c.name);
        EXPECT_EQ(c.set->getPoolSize(), 20u) << c.name;
        EXPECT_EQ(c.set->getRenderQueueGroup(), c.queue) << c.name;
        EXPECT_EQ(Sizes(c.set), c.sizes) << c.name;
    }
    EXPECT_EQ(m_Flare->GetSun()->getBillboard(0)->getColour(), Ogre::ColourValue::White);
    EXPECT_EQ(m_Flare->GetMoon()->getBillboard(0)->getColour(), Ogre::ColourValue::White);
    EXPECT_TRUE(m_Flare->GetSun()->getVisible());
    EXPECT_TRUE(m_Flare->GetHalo()->getVisible());
    EXPECT_TRUE(m_Flare->GetBurst()->getVisible());
    EXPECT_FALSE(m_Flare->GetMoon()->getVisible());
    EXPECT_TRUE(m_Flare->GetSunOffset().positionEquals(View().GetLight()->getDerivedPosition()));

    m_Flare->SetSunScale(2.0f);
    EXPECT_EQ(Sizes(m_Flare->GetSun()), std::vector<float>{4800});
}

// The ghosts lie on the line from the sun through the view centre: with L the sun's distance and
// C the view direction × L, d = 1.6 (C − sun offset); halo at 0.5, 0.125, −0.25 d and burst at
// 0.333, −0.5, −0.18 d from the sun. With the sun behind the camera they go.
TEST_F(LensFlare, GhostsFollowTheLineThroughTheViewCentreAndHideWhenTheSunIsOutOfView) {
    const Ogre::Vector3 toSun = ToSun();
    Look((toSun + Ogre::Vector3(0.1f, -0.05f, 0.0f)).normalisedCopy());
    m_Flare->Update();

    const Ogre::Vector3 offset = toSun * 10000.0f;
    EXPECT_TRUE(m_Flare->GetSunOffset().positionEquals(offset, 0.01f));
    const Ogre::Vector3 eye = View().GetCamera()->getDerivedPosition();
    Ogre::SceneNode* sunNode = m_Flare->GetSun()->getParentSceneNode();
    EXPECT_TRUE(sunNode->_getDerivedPosition().positionEquals(eye + offset, 0.01f));
    ASSERT_TRUE(m_Flare->GetHalo()->getVisible());
    ASSERT_TRUE(m_Flare->GetBurst()->getVisible());
    const Ogre::Vector3 d = (View().GetCamera()->getRealDirection() * 10000.0f - offset) * 1.6f;
    const std::array<float, 3> halo = {0.5f, 0.125f, -0.25f}, burst = {0.333f, -0.5f, -0.18f};
    for (unsigned index = 0; index < 3; ++index) {
        EXPECT_TRUE(m_Flare->GetHalo()->getBillboard(index)->getPosition().positionEquals(d * halo[index], 0.01f))
            << "halo " << index;
        EXPECT_TRUE(m_Flare->GetBurst()->getBillboard(index)->getPosition().positionEquals(d * burst[index], 0.01f))
            << "burst " << index;
    }

    Look(-toSun);
    m_Flare->Update();
    EXPECT_FALSE(m_Flare->GetHalo()->getVisible());
    EXPECT_FALSE(m_Flare->GetBurst()->getVisible());
    EXPECT_TRUE(m_Flare->GetSun()->getVisible()) << "the sun itself stays, the depth test hides it";
    EXPECT_TRUE(sunNode->_getDerivedPosition().positionEquals(eye + offset, 0.01f));

    // Without the occlusion test (a cube-map face) the ghosts are laid out all the same.
    m_Flare->SetOcclusionTest(false);
    m_Flare->Update();
    EXPECT_TRUE(m_Flare->GetHalo()->getVisible());
}

TEST_F(LensFlare, TheMoonStaysAtItsOffsetAndShowsWhenAsked) {
    Look(ToSun());
    m_Flare->SetMoonOffset(Ogre::Vector3(0, 7000, 7000));
    m_Flare->SetMoonVisible(true);
    m_Flare->Update();
    EXPECT_TRUE(m_Flare->GetMoon()->getVisible());
    EXPECT_TRUE(m_Flare->GetMoon()->getParentSceneNode()->_getDerivedPosition().positionEquals(
        View().GetCamera()->getDerivedPosition() + Ogre::Vector3(0, 7000, 7000), 0.01f));
    m_Flare->SetMoonVisible(false);
    EXPECT_FALSE(m_Flare->GetMoon()->getVisible());
}

TEST_F(LensFlare, AHiddenFlareShowsNothingAndIsNotMoved) {
    Look(ToSun());
    m_Flare->SetMoonVisible(true);
    m_Flare->SetHidden(true);
    const Ogre::Vector3 before = m_Flare->GetSun()->getParentSceneNode()->getPosition();
    m_Flare->Update();
    for (Ogre::BillboardSet* set : {m_Flare->GetSun(), m_Flare->GetHalo(), m_Flare->GetBurst(), m_Flare->GetMoon()})
        EXPECT_FALSE(set->getVisible()) << set->getName();
    EXPECT_EQ(m_Flare->GetSun()->getParentSceneNode()->getPosition(), before);

    m_Flare->SetHidden(false);
    m_Flare->Update();
    for (Ogre::BillboardSet* set : {m_Flare->GetSun(), m_Flare->GetHalo(), m_Flare->GetBurst(), m_Flare->GetMoon()})
        EXPECT_TRUE(set->getVisible()) << set->getName();
}

// Clouds in front of the sun dim the whole flare; the ghosts fade from the first to the third.
TEST_F(LensFlare, TheColourIsDimmedByVisibilityAndFadesAlongTheGhosts) {
    const Ogre::ColourValue colour(0.8f, 0.6f, 0.4f, 1.0f);
    m_Flare->SetColour(colour);
    m_Flare->SetVisibility(0.5f);
    EXPECT_EQ(m_Flare->GetVisibility(), 0.5f);
    const Ogre::ColourValue dimmed(0.4f, 0.3f, 0.2f, 1.0f);
    EXPECT_EQ(m_Flare->GetSun()->getBillboard(0)->getColour(), dimmed);
    EXPECT_EQ(m_Flare->GetSun()->getCustomParameter(0), Ogre::Vector4(0.8f, 0.6f, 0.4f, 1.0f));
    const std::array<float, 3> fade = {1.0f, 0.8f, 0.6f};
    for (unsigned index = 0; index < 3; ++index) {
        const Ogre::ColourValue ghost(0.4f * fade[index], 0.3f * fade[index], 0.2f * fade[index], 1.0f);
        EXPECT_EQ(m_Flare->GetHalo()->getBillboard(index)->getColour(), ghost) << "halo " << index;
        EXPECT_EQ(m_Flare->GetBurst()->getBillboard(index)->getColour(), ghost) << "burst " << index;
    }
}

// A cube-map render moves the flare into the skybox scene with its own camera and back.
TEST_F(LensFlare, MovingRebuildsTheFlareInTheOtherSceneAndBack) {
    Ogre::SceneManager* main = View().GetMainSceneManager();
    Ogre::SceneManager* skybox = View().GetSkyboxSceneManager();
    Ogre::Camera* cubeCamera = skybox->createCamera("flareTestCamera");
    skybox->getRootSceneNode()->createChildSceneNode()->attachObject(cubeCamera);
    m_Flare->SetSunScale(1.5f);
    m_Flare->SetColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f));

    m_Flare->MoveTo(cubeCamera, skybox);
    for (const char* name : {"sun", "halo", "burst", "moon"}) {
        EXPECT_FALSE(main->hasBillboardSet(name)) << name;
        EXPECT_TRUE(skybox->hasBillboardSet(name)) << name;
    }
    EXPECT_EQ(m_Flare->GetSun()->_getManager(), skybox);
    EXPECT_EQ(Sizes(m_Flare->GetSun()), std::vector<float>{3600}) << "the sun keeps its scale";
    EXPECT_EQ(m_Flare->GetSun()->getBillboard(0)->getColour(), Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    m_Flare->Update();

    m_Flare->MoveTo(View().GetCamera(), main);
    for (const char* name : {"sun", "halo", "burst", "moon"}) {
        EXPECT_TRUE(main->hasBillboardSet(name)) << name;
        EXPECT_FALSE(skybox->hasBillboardSet(name)) << name;
    }
    skybox->destroyCamera(cubeCamera);
}

// Each image becomes a texture of its own, "lensflaresun" + n; an image that cannot be read
// leaves the sun as it was.
TEST_F(LensFlare, ASunImageBecomesANewTextureOfTheSunMaterial) {
    Ogre::TextureUnitState* unit = Ogre::MaterialManager::getSingleton()
                                       .getByName("lensflare/sun")
                                       ->getTechnique(0)
                                       ->getPass(0)
                                       ->getTextureUnitState(0);
    m_Flare->SetSunTexture("flare_halo.png");
    const Ogre::String first = unit->getTextureName();
    EXPECT_EQ(first.rfind("lensflaresun", 0), 0u) << first;
    m_Flare->SetSunTexture(OgreEngine::DefaultDataDirectory() + "/Ogre/materials/textures/flare_burst.png");
    const Ogre::String second = unit->getTextureName();
    EXPECT_EQ(second.rfind("lensflaresun", 0), 0u) << second;
    EXPECT_NE(second, first);
    EXPECT_FALSE(unit->isTextureLoadFailing());

    m_Flare->SetSunTexture("no_such_sun.png");
    EXPECT_EQ(unit->getTextureName(), second);
}

// A view node may release its view before its flare; the flare must not touch the scene then.
TEST_F(LensFlare, AFlareMayOutliveItsView) {
    auto view =
        std::make_unique<OgreView>(0, 0, TestWidth, TestHeight, OgreEngine::DefaultDataDirectory() + "/", true, 0);
    auto flare =
        std::make_unique<OgreLensFlare>(Ogre::Vector3(0, 0, 10000), view->GetCamera(), view->GetMainSceneManager());
    view.reset();
    // The scene it drew in is gone: going, the flare must not reach into it (the sanitizers see a
    // reach), and the engine goes on: the next view's flare makes its sets anew and draws.
    flare.reset();
    auto next =
        std::make_unique<OgreView>(0, 0, TestWidth, TestHeight, OgreEngine::DefaultDataDirectory() + "/", true, 0);
    OgreLensFlare nextFlare(Ogre::Vector3(0, 0, 10000), next->GetCamera(), next->GetMainSceneManager());
    nextFlare.Update();
    next->RenderOneFrame();
    for (const char* set : {"sun", "halo", "burst", "moon"})
        EXPECT_TRUE(next->GetMainSceneManager()->hasBillboardSet(set)) << set;
}

} // namespace
} // namespace velk::visual::test
