// The rendering resources in the data directory: every material the view names loads with a
// supported technique, every GLSL program compiles (also with the definitions the cloud renderer
// adds per cloud), and the statistics overlay with its font is complete.
#include "ViewFixtures.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;

class ViewResources : public SharedViewTest {};

TEST_F(ViewResources, EveryNamedMaterialLoadsAndItsProgramsCompile) {
    for (const char* name :
         {"slice_clouds", "raytrace_clouds", "realtime_clouds", "Velk/FastSkyDome", "Velk/SuperFastSkyDome",
          "SkyBox/Generated", "Examples/SpaceSkyBox", "lensflare/sun", "lensflare/halo", "lensflare/burst",
          "lensflare/moon", "Velk/SkylightMaterial", "Velk/SecondaryScatteringMaterial", "Red"})
        EXPECT_EQ(MaterialProblems(name), "") << name;
}

// Programs meet only when a pass is drawn: this is where GLSL stages link. Every material is drawn
// once, the object materials on a quad in front of the camera carrying every vertex element any of
// them reads, the sky materials as domes and boxes.
TEST_F(ViewResources, EveryNamedMaterialDrawsWithoutEngineErrors) {
    ogreimplementation::OgreView* view = s_Host->loop.GetView();
    Ogre::SceneManager* scene = view->GetMainSceneManager();
    Ogre::ManualObject* quads = scene->createManualObject();
    for (const char* name :
         {"slice_clouds", "raytrace_clouds", "realtime_clouds", "lensflare/sun", "lensflare/halo", "lensflare/burst",
          "lensflare/moon", "Velk/SkylightMaterial", "Velk/SecondaryScatteringMaterial", "Red"}) {
        quads->begin(name, Ogre::RenderOperation::OT_TRIANGLE_STRIP);
        for (const auto& [x, z] : {std::pair{-2.0f, -1.0f}, {2.0f, -1.0f}, {-2.0f, 3.0f}, {2.0f, 3.0f}}) {
            quads->position(x, -25.0f, z);
            quads->textureCoord(0.5f, 0.5f, 0.5f);
            quads->textureCoord(0.1f, 0.1f, 0.1f);
            quads->textureCoord(0.5f, 0.5f, 0.5f);
            quads->textureCoord(0.5f, 1.0f);
            quads->textureCoord(0.25f, 0.25f);
        }
        quads->end();
    }
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(quads);

    LogErrors log;
    const auto drawFrame = [&] {
        s_Host->loop.Redraw();
        auto frame = s_Host->loop.LockFrame();
        s_Host->loop.FinishFrame(false);
    };
    for (const char* dome : {"Velk/FastSkyDome", "Velk/SuperFastSkyDome"}) {
        scene->setSkyDome(true, dome, 0.001f, 10, 40000);
        drawFrame();
        scene->setSkyDome(false, dome);
    }
    for (const char* box : {"SkyBox/Generated", "Examples/SpaceSkyBox"}) {
        scene->setSkyBox(true, box, 5000);
        drawFrame();
        scene->setSkyBox(false, box);
    }
    EXPECT_EQ(log.errors, std::vector<std::string>{});

    scene->destroySceneNode(node);
    scene->destroyManualObject(quads);
}

// Five units: volume, noise, next state, light response and the jitter map.
TEST_F(ViewResources, CloudMaterialsOfferTheirTextureUnitsToRebind) {
    for (const auto& [name, units] :
         {std::pair{"slice_clouds", 5u}, {"raytrace_clouds", 5u}, {"realtime_clouds", 5u}}) {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
        ASSERT_TRUE(material) << name;
        EXPECT_EQ(material->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), units) << name;
    }
}

// The cloud renderer recompiles each base program per cloud from the same source with its own
// definitions; the realtime source serves both stages.
TEST_F(ViewResources, CloudProgramsCompileWithThePerCloudDefinitions) {
    struct Case {
        const char* source;
        Ogre::GpuProgramType type;
        const char* defines;
    };
    const Case cases[] = {
        {"slice_clouds.fx", Ogre::GPT_FRAGMENT_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=24"},
        {"raytrace_clouds.fx", Ogre::GPT_FRAGMENT_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=127"},
        {"realtime_clouds.fx", Ogre::GPT_VERTEX_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=60"},
        {"realtime_clouds.fx", Ogre::GPT_FRAGMENT_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=60"},
        {"realtime_clouds.fx", Ogre::GPT_VERTEX_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=60,NOISE_2D"},
        {"realtime_clouds.fx", Ogre::GPT_FRAGMENT_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=60,NOISE_2D"},
        {"fast_sky_dome.fx", Ogre::GPT_FRAGMENT_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE"},
        {"super_fast_sky_dome.fx", Ogre::GPT_FRAGMENT_PROGRAM, "OGRE,USE_AERIAL_PERSPECTIVE"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "perCloudProgram" + std::to_string(++number);
        Ogre::HighLevelGpuProgramPtr program =
            Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(name, Ogre::RGN_DEFAULT, "glsl", c.type);
        program->setSourceFile(c.source);
        program->setParameter("preprocessor_defines", c.defines);
        program->load();
        EXPECT_FALSE(program->hasCompileError()) << c.source << " with " << c.defines;
        Ogre::HighLevelGpuProgramManager::getSingleton().remove(program);
    }
}

TEST_F(ViewResources, StatisticsOverlayHasItsElementsAndTheFontLoads) {
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay");
    ASSERT_NE(overlay, nullptr);
    for (const char* element :
         {"Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps", "Core/NumTris", "Core/DebugText"})
        EXPECT_NO_THROW(Ogre::OverlayManager::getSingleton().getOverlayElement(element)) << element;

    Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName("StarWars");
    ASSERT_TRUE(font);
    font->load();
    EXPECT_EQ(font->getType(), Ogre::FT_TRUETYPE);
    EXPECT_GT(font->getGlyphAspectRatio('A'), 0.0f);
}

} // namespace
} // namespace velk::visual::test
