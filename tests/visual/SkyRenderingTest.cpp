// Sky rendering as the view does it, without a view node: the sky textures hold what the sky
// model's generators make (filled whole or refreshed in parts), the sky's parameters reach the
// shaders through fog and lights, domes and sky boxes switch as the view needs them, the dome
// programs recompile, the stashed cube map comes back from its files, and the domes draw the
// model's sky.
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "sky/SkyNode.h"
#include "sky/TextureGenerator.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreImage.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velk::visual::test {
namespace {

namespace skyrendering = ogreimplementation::SkyRendering;
namespace tg = sky::TextureGenerator;
using ogreimplementation::OgreEngine;
using ogreimplementation::OgreView;
using sky::float4;

// Everything the texture holds, in its own pixel format, rows first.
std::vector<std::uint8_t> Contents(const Ogre::TexturePtr& texture) {
    const unsigned width = texture->getWidth(), height = texture->getHeight();
    std::vector<std::uint8_t> bytes(Ogre::PixelUtil::getMemorySize(width, height, 1, texture->getFormat()));
    texture->getBuffer()->blitToMemory(Ogre::PixelBox(width, height, 1, texture->getFormat(), bytes.data()));
    return bytes;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t first, std::size_t count) {
    return {bytes.begin() + std::ptrdiff_t(first), bytes.begin() + std::ptrdiff_t(first + count)};
}

// Looks horizontally along the compass direction (x east, y north) with +z up.
void LookTowards(Ogre::SceneNode* camera, const Ogre::Vector3& horizontal) {
    const Ogre::Vector3 forward = Ogre::Vector3(horizontal.x, horizontal.y, 0).normalisedCopy();
    const Ogre::Vector3 up = Ogre::Vector3::UNIT_Z, right = forward.crossProduct(up);
    camera->setOrientation(Ogre::Quaternion(right, up, -forward));
}

struct Rgb8 {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class SkyRendering : public SharedViewTest {
protected:
    static void SetUpTestSuite() {
        SharedViewTest::SetUpTestSuite();
        ASSERT_TRUE(s_Host->loop.HasView());
        // The carriers "Light1" … "Light4" as the view node makes them at start-up: spotlights of
        // the main scene only.
        for (const char* name : {"Light1", "Light2", "Light3", "Light4"})
            View().GetMainSceneManager()->createLight(name)->setType(Ogre::Light::LT_SPOTLIGHT);
    }

    static OgreView& View() { return *s_Host->loop.GetView(); }
    static const Ogre::TexturePtr& Texture(OgreView::SharedTexture texture) { return View().GetTexture(texture); }

    // Bakes the tables for the sky, hands over its parameters and draws one frame of the dome. The
    // exposure keeps the bright horizon below white.
    static constexpr float Exposure = 0.4f;
    Picture Draw(bool superFast) {
        const bool ground = m_Sky->GetGround();
        OgreView& view = View();
        Ogre::Camera* camera = view.GetCamera();
        const Ogre::Vector3 eye = camera->getDerivedPosition();
        const float altitude = eye.z / 1000.0f;
        skyrendering::FillFastSky(Texture(OgreView::FastSky), m_Sky.get(), Exposure, altitude, false, 0.0f);
        unsigned position = 0;
        skyrendering::RefreshSuperFastSky(Texture(OgreView::SuperFastSky), m_Sky.get(), Exposure, altitude, position);
        skyrendering::FillGroundLight(Texture(OgreView::GroundLight), m_Sky.get(), Exposure, altitude);
        skyrendering::SetShaderCarriers(view.GetMainSceneManager(), m_Sky.get(), eye, camera->getDerivedDirection(),
                                        float4{0.5f, 0.5f, 0.5f, 1.0f}, 1.0f);
        skyrendering::ShowDome(view.GetMainSceneManager(), superFast, ground);
        LogErrors log;
        view.RenderOneFrame();
        EXPECT_EQ(log.errors, std::vector<std::string>{});
        return ReadWindow(view.GetRenderWindow());
    }

    // The pixel at the middle column whose view direction is `elevation` (rad) above the horizon.
    static int RowAt(float elevation) {
        const float half = 0.95975f / 2.0f;
        return int(std::lround((0.5f - 0.5f * std::tan(elevation) / std::tan(half)) * TestHeight));
    }
    static Rgb8 At(const Picture& picture, int x, int y) {
        const std::uint8_t* p = picture.At(x, y);
        return {p[0], p[1], p[2]};
    }

    // Sets the sky's clock to a little after the sun has sunk to `elevation` in the afternoon.
    void SunsetAt(float elevation) {
        for (float hour = 14.0f; hour < 20.0f; hour += 0.01f) {
            m_Sky->SetHourOfTheDay(hour);
            if (m_Sky->GetSunElevation() < elevation)
                return;
        }
        FAIL() << "the sun does not set";
    }
    Ogre::Vector3 ToSun() {
        const float4 d = m_Sky->GetDirectionToSun();
        return {d.x, d.y, d.z};
    }

    base::SmartPtr<sky::SkyNode> m_Sky{new sky::SkyNode};
};

// --- Sky textures -------------------------------------------------------------------------------

TEST_F(SkyRendering, EachTextureHoldsWhatTheSkyModelsGeneratorMakes) {
    float4 filledAverage{0, 0, 0, 0}, modelAverage{0, 0, 0, 0};
    struct Case {
        const char* name;
        OgreView::SharedTexture texture;
        Ogre::PixelFormat format;
        unsigned width, height;
        std::function<void(const Ogre::TexturePtr&, sky::SkyInterface*)> fill;
        std::function<void(sky::SkyInterface*, void*)> generate;
    };
    const Case cases[] = {
        {"skylight", OgreView::Skylight, Ogre::PF_A8R8G8B8, 16, 1,
         [&](const Ogre::TexturePtr& t, sky::SkyInterface* s) {
             skyrendering::FillSkylight(t, s, 50.0f, 0.3f, 2, 0.5f, filledAverage);
         },
         [&](sky::SkyInterface* s, void* target) {
             tg::Make1DSkyImage(s, 16, target, modelAverage, 50.0f, 0.3f, 2, tg::BGRA, false, 0.5f);
         }},
        {"secondary_light", OgreView::SecondaryLight, Ogre::PF_A8R8G8B8, 64, 1,
         [](const Ogre::TexturePtr& t, sky::SkyInterface* s) { skyrendering::FillSecondaryLight(t, s); },
         [](sky::SkyInterface* s, void* target) { tg::Make1DOzoneImage(s, 64, target, tg::BGRA, false); }},
        {"skylookup", OgreView::SkyLookup, Ogre::PF_FLOAT32_RGBA, 128, 128,
         [](const Ogre::TexturePtr& t, sky::SkyInterface* s) { skyrendering::FillSkyLookup(t, s); },
         [](sky::SkyInterface* s, void* target) {
             tg::Make2DSkyLookupTexture(s, 128, 128, target, tg::RGBA, true, true, 64.0f, false);
         }},
        {"fastSkyTexture", OgreView::FastSky, Ogre::PF_FLOAT16_RGBA, 128, 128,
         [](const Ogre::TexturePtr& t, sky::SkyInterface* s) {
             skyrendering::FillFastSky(t, s, 1.25f, 0.5f, false, 0.0f);
         },
         [](sky::SkyInterface* s, void* target) {
             tg::Make2DFastSky(s, 128, 128, target, tg::RGBA, 1.25f, 0.5f, 0, 0, true, 8, 0.0f);
         }},
        // Raytrace mode: twice the steps for the fill, from 3 km out.
        {"fastSkyTexture, raytrace", OgreView::FastSky, Ogre::PF_FLOAT16_RGBA, 128, 128,
         [](const Ogre::TexturePtr& t, sky::SkyInterface* s) {
             skyrendering::FillFastSky(t, s, 1.25f, 0.5f, true, 3.0f);
         },
         [](sky::SkyInterface* s, void* target) {
             s->SetSteps(12);
             tg::Make2DFastSky(s, 128, 128, target, tg::RGBA, 1.25f, 0.5f, 0, 0, true, 8, 3.0f);
             s->SetSteps(6);
         }},
        {"superFastSkyTexture", OgreView::SuperFastSky, Ogre::PF_FLOAT16_RGBA, 64, 1,
         [](const Ogre::TexturePtr& t, sky::SkyInterface* s) {
             unsigned position = 0;
             skyrendering::RefreshSuperFastSky(t, s, 1.25f, 0.5f, position);
         },
         [](sky::SkyInterface* s, void* target) {
             tg::Make1DSuperFastSky(s, 64, target, tg::RGBA, 1.25f, 0.5f, 0, 64, true, 8, 0.0f);
         }},
    };
    m_Sky->SetHourOfTheDay(15.5f);
    for (const Case& c : cases) {
        const Ogre::TexturePtr& texture = Texture(c.texture);
        c.fill(texture, m_Sky.get());
        EXPECT_EQ(texture->getFormat(), c.format) << c.name;
        EXPECT_EQ(texture->getWidth(), c.width) << c.name;
        EXPECT_EQ(texture->getHeight(), c.height) << c.name;
        EXPECT_EQ(m_Sky->GetSteps(), 6) << c.name << ": the sky's steps are as before";

        std::vector<std::uint8_t> model(Ogre::PixelUtil::getMemorySize(c.width, c.height, 1, c.format));
        c.generate(m_Sky.get(), model.data());
        const std::vector<std::uint8_t> filled = Contents(texture);
        ASSERT_EQ(filled.size(), model.size()) << c.name;
        const std::size_t texel = Ogre::PixelUtil::getNumElemBytes(c.format);
        const std::size_t middle = (c.height / 2 * c.width + c.width / 3) * texel;
        EXPECT_EQ(Slice(filled, middle, texel), Slice(model, middle, texel)) << c.name << ": one texel";
        EXPECT_TRUE(filled == model) << c.name << ": every texel";
        EXPECT_NE(std::count(model.begin(), model.end(), 0), std::ptrdiff_t(model.size())) << c.name;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(filledAverage[i], modelAverage[i]) << "average sky colour, component " << i;
}

// The super-fast sky fills all 64 texels in one call and goes back to the start in the next: the
// texture is renewed on every second sky update.
TEST_F(SkyRendering, TheSuperFastSkyRefreshTakesTwoCallsPerCycle) {
    const Ogre::TexturePtr& texture = Texture(OgreView::SuperFastSky);
    const auto model = [](sky::SkyInterface* s) {
        std::vector<std::uint8_t> texels(64 * 8);
        tg::Make1DSuperFastSky(s, 64, texels.data(), tg::RGBA, 1.0f, 0.0f, 0, 64, true, 8, 0.0f);
        return texels;
    };
    base::SmartPtr<sky::SkyNode> evening(new sky::SkyNode);
    evening->SetHourOfTheDay(17.0f);

    unsigned position = 0;
    skyrendering::RefreshSuperFastSky(texture, m_Sky.get(), 1.0f, -0.2f, position);
    EXPECT_EQ(position, 64u);
    EXPECT_TRUE(Contents(texture) == model(m_Sky.get())) << "filled, at altitude max(0, -0.2 km)";

    skyrendering::RefreshSuperFastSky(texture, evening.get(), 1.0f, 0.0f, position);
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(Contents(texture) == model(m_Sky.get())) << "the second call only starts over";

    skyrendering::RefreshSuperFastSky(texture, evening.get(), 1.0f, 0.0f, position);
    EXPECT_EQ(position, 64u);
    EXPECT_TRUE(Contents(texture) == model(evening.get()));

    skyrendering::RefreshSuperFastSky(texture, nullptr, 1.0f, 0.0f, position);
    EXPECT_EQ(position, 64u) << "no sky, no step";
}

// The fast sky is renewed one row of 128 texels per call; the other rows keep what they held.
// After the last row, one call goes back to the start.
TEST_F(SkyRendering, TheFastSkyRefreshRenewsOneRowPerCallAndKeepsTheOthers) {
    const Ogre::TexturePtr& texture = Texture(OgreView::FastSky);
    constexpr std::size_t Row = 128 * 8, Rows = 128;
    base::SmartPtr<sky::SkyNode> evening(new sky::SkyNode);
    evening->SetHourOfTheDay(17.0f);
    std::vector<std::uint8_t> noon(Rows * Row), late(Rows * Row);
    tg::Make2DFastSky(m_Sky.get(), 128, 128, noon.data(), tg::RGBA, 1.0f, 0.0f, 0, 0, true, 8, 0.0f);
    tg::Make2DFastSky(evening.get(), 128, 128, late.data(), tg::RGBA, 1.0f, 0.0f, 0, 0, true, 8, 0.0f);
    skyrendering::FillFastSky(texture, m_Sky.get(), 1.0f, 0.0f, false, 0.0f);

    unsigned position = 0;
    skyrendering::RefreshFastSkyRow(texture, evening.get(), 1.0f, 0.0f, position);
    EXPECT_EQ(position, 128u);
    std::vector<std::uint8_t> held = Contents(texture);
    EXPECT_TRUE(Slice(held, 0, Row) == Slice(late, 0, Row)) << "row 0 renewed";
    EXPECT_TRUE(Slice(held, Row, (Rows - 1) * Row) == Slice(noon, Row, (Rows - 1) * Row)) << "rows 1 … 127 kept";

    position = 16384 - 128;
    skyrendering::RefreshFastSkyRow(texture, evening.get(), 1.0f, 0.0f, position);
    EXPECT_EQ(position, 16384u);
    held = Contents(texture);
    EXPECT_TRUE(Slice(held, (Rows - 1) * Row, Row) == Slice(late, (Rows - 1) * Row, Row)) << "row 127 renewed";
    EXPECT_TRUE(Slice(held, (Rows - 2) * Row, Row) == Slice(noon, (Rows - 2) * Row, Row)) << "row 126 kept";

    skyrendering::RefreshFastSkyRow(texture, evening.get(), 1.0f, 0.0f, position);
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(Contents(texture) == held) << "wrapping fills nothing";
}

// --- Shader carriers ----------------------------------------------------------------------------

Ogre::Vector3 Rgb(const Ogre::ColourValue& colour) { return {colour.r, colour.g, colour.b}; }
Ogre::Vector3 Xyz(const float4& v) { return {v.x, v.y, v.z}; }

// Fog and lights carry the sky to every shader, in the main and the skybox scene alike; the
// skybox scene, which starts with "Light0" alone, gets the other carriers too.
TEST_F(SkyRendering, FogAndLightsCarryTheSkyToTheShaders) {
    m_Sky->SetHaze(8.0f);
    m_Sky->SetHourOfTheDay(9.0f);
    m_Sky->TimeStep(0.0f);
    const Ogre::Vector3 camera(100.0f, -200.0f, 1500.0f), view = Ogre::Vector3(1, 2, 0.5f).normalisedCopy();
    const float4 average{0.2f, 0.3f, 0.4f, 1.0f};
    const float multiplier = 1.25f;
    const Ogre::Vector3 R = Xyz(m_Sky->GetRayleighCoefficients()), M = Xyz(m_Sky->GetMieCoefficients());
    // The sunlight travels from the sun (azimuth from the south towards the west) towards the
    // ground, in the world's axes x east, y north, z up.
    const float az = m_Sky->GetSunAzimuth(), el = m_Sky->GetSunElevation();
    const Ogre::Vector3 sunlight(std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), -std::sin(el));

    for (Ogre::SceneManager* scene : {View().GetMainSceneManager(), View().GetSkyboxSceneManager()}) {
        SCOPED_TRACE(scene->getName());
        skyrendering::SetShaderCarriers(scene, m_Sky.get(), camera, view, average, multiplier);
        EXPECT_EQ(scene->getFogMode(), Ogre::FOG_NONE);
        EXPECT_TRUE(Rgb(scene->getFogColour()).positionEquals((R + M) * 0.001f, 1e-9f));
        EXPECT_FLOAT_EQ(scene->getFogColour().a, 1.0f);
        const Ogre::Vector3 mieShare = M / (R + M), rayleighShare = R / (R + M);
        EXPECT_FLOAT_EQ(scene->getFogDensity(), mieShare.x);
        EXPECT_FLOAT_EQ(scene->getFogStart(), mieShare.y);
        EXPECT_FLOAT_EQ(scene->getFogEnd(), mieShare.z);

        const Ogre::Light* sun = scene->getLight("Light0");
        EXPECT_TRUE(sun->getDerivedDirection().positionEquals(sunlight, 1e-5f));
        EXPECT_TRUE(sun->getDerivedPosition().positionEquals(camera - sunlight, 1e-3f));

        struct Carrier {
            const char* name;
            Ogre::Vector3 diffuse, specular;
            float distance, power;
        };
        const Carrier carriers[] = {
            {"Light1", mieShare, rayleighShare, 10000.0f, m_Sky->GetMieEccentricity()},
            {"Light2", mieShare, rayleighShare, 20000.0f, m_Sky->GetMieEccentricity()},
            {"Light3", Xyz(average), Xyz(m_Sky->GetOzone()), 30000.0f, m_Sky->GetMieEccentricity()},
            {"Light4", Xyz(m_Sky->GetLocalRadiance(1.5f)) * multiplier, Xyz(m_Sky->GetSunRadiance()) * multiplier,
             40000.0f, 1.0f},
        };
        for (const Carrier& c : carriers) {
            ASSERT_TRUE(scene->hasLight(c.name)) << c.name;
            const Ogre::Light* light = scene->getLight(c.name);
            EXPECT_EQ(light->getType(), Ogre::Light::LT_SPOTLIGHT) << c.name;
            EXPECT_TRUE(Rgb(light->getDiffuseColour()).positionEquals(c.diffuse, 1e-6f)) << c.name;
            EXPECT_TRUE(Rgb(light->getSpecularColour()).positionEquals(c.specular, 1e-6f)) << c.name;
            EXPECT_TRUE(light->getDerivedPosition().positionEquals(camera + view * c.distance, 1e-2f)) << c.name;
            EXPECT_FLOAT_EQ(light->getPowerScale(), c.power) << c.name;
        }
        EXPECT_TRUE(scene->getLight("Light1")->getDerivedDirection().positionEquals((R + M).normalisedCopy(), 1e-5f));
        for (int index = 0; index < 5; ++index)
            EXPECT_EQ(scene->getLight("Light" + std::to_string(index))->tempSquareDist, float(index))
                << "sort distance of Light" << index;
    }
}

// Equal Mie and Rayleigh scattering: each takes half of every channel.
TEST_F(SkyRendering, MieEqualToRayleighGivesHalfSharesInFogAndLight1) {
    m_Sky->SetDefaultRayleigh(m_Sky->GetMieCoefficients());
    m_Sky->TimeStep(0.0f);
    ASSERT_EQ(m_Sky->GetRayleighCoefficients().x, m_Sky->GetMieCoefficients().x);
    Ogre::SceneManager* scene = View().GetMainSceneManager();
    skyrendering::SetShaderCarriers(scene, m_Sky.get(), Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Y, float4{0, 0, 0, 1},
                                    1.0f);
    EXPECT_FLOAT_EQ(scene->getFogDensity(), 0.5f);
    EXPECT_FLOAT_EQ(scene->getFogStart(), 0.5f);
    EXPECT_FLOAT_EQ(scene->getFogEnd(), 0.5f);
    EXPECT_EQ(scene->getLight("Light1")->getDiffuseColour(), Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f));
}

// --- Domes and sky boxes ------------------------------------------------------------------------

const Ogre::String& DomeMaterial(Ogre::SceneManager* scene) {
    const auto* plane = static_cast<const Ogre::Entity*>(scene->getSkyDomeNode()->getAttachedObject(0));
    return plane->getSubEntity(0)->getMaterialName();
}

TEST_F(SkyRendering, ShowDomeLeavesOnlyTheChosenDomeOnFortyKilometresOut) {
    struct Case {
        bool superFast;
        const char* dome;
    };
    for (const Case c : {Case{false, "Velk/FastSkyDome"}, Case{true, "Velk/SuperFastSkyDome"}}) {
        for (Ogre::SceneManager* scene : {View().GetSkyboxSceneManager(), View().GetMainSceneManager()}) {
            SCOPED_TRACE(scene->getName() + " " + c.dome);
            skyrendering::ShowSkyBox(scene, skyrendering::GeneratedSkyBox);
            ASSERT_TRUE(scene->isSkyBoxEnabled());
            EXPECT_FLOAT_EQ(scene->getSkyBoxGenParameters().skyBoxDistance, 5000.0f);

            skyrendering::ShowDome(scene, c.superFast, false);
            EXPECT_FALSE(scene->isSkyBoxEnabled());
            EXPECT_FALSE(scene->isSkyPlaneEnabled());
            ASSERT_TRUE(scene->isSkyDomeEnabled());
            EXPECT_EQ(DomeMaterial(scene), c.dome);
            const Ogre::SceneManager::SkyDomeGenParameters& dome = scene->getSkyDomeGenParameters();
            EXPECT_FLOAT_EQ(dome.skyDomeDistance, 40000.0f);
            EXPECT_FLOAT_EQ(dome.skyDomeCurvature, 0.001f);
            EXPECT_FLOAT_EQ(dome.skyDomeTiling, 10.0f);
            EXPECT_EQ(dome.skyDomeXSegments, 16);
            EXPECT_EQ(dome.skyDomeYSegments, 16);
            EXPECT_EQ(dome.skyDomeYSegments_keep, -1);

            // With the ground a plane of the dome's material closes the dome's open bottom.
            skyrendering::ShowDome(scene, c.superFast, true);
            ASSERT_TRUE(scene->isSkyPlaneEnabled());
            EXPECT_LT(scene->getSkyPlaneNode()->getAttachedObject(0)->getBoundingBox().getMaximum().z, 0.0f);

            skyrendering::HideDomes(scene);
            EXPECT_FALSE(scene->isSkyDomeEnabled());
            EXPECT_FALSE(scene->isSkyPlaneEnabled());
        }
    }
}

TEST_F(SkyRendering, MissingMaterialsAndNullArgumentsChangeNothing) {
    Ogre::SceneManager* scene = View().GetMainSceneManager();
    skyrendering::ShowDome(scene, false, false);
    skyrendering::ShowSkyBox(scene, "No/Such/SkyBox");
    EXPECT_FALSE(scene->isSkyBoxEnabled());
    EXPECT_TRUE(scene->isSkyDomeEnabled());
    skyrendering::RecompileFragmentProgram("No/Such/Material");
    skyrendering::RecompileFragmentProgram(skyrendering::GeneratedSkyBox); // has no program
    skyrendering::ShowDome(nullptr, false, true);
    skyrendering::SetShaderCarriers(nullptr, m_Sky.get(), Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Y,
                                    float4{0, 0, 0, 1}, 1.0f);
    float4 average{0, 0, 0, 0};
    skyrendering::FillSkylight(Ogre::TexturePtr(), m_Sky.get(), 1.0f, 0.0f, 0, 0.0f, average);
    skyrendering::FillFastSky(Texture(OgreView::FastSky), nullptr, 1.0f, 0.0f, false, 0.0f);
}

TEST_F(SkyRendering, FaceFilesFollowTheFaceOrderWithTheExtensionOfTheirRange) {
    const char* const order[] = {"bottom", "top", "left", "right", "front", "back"};
    for (bool hdr : {false, true})
        for (int face = 0; face < 6; ++face) {
            EXPECT_STREQ(skyrendering::CubeFaceNames[face], order[face]);
            EXPECT_EQ(skyrendering::CubeFaceFile("textures/stash_", face, hdr),
                      std::string("textures/stash_") + order[face] + (hdr ? ".hdr" : ".tga"));
        }
}

// --- Dome programs ------------------------------------------------------------------------------

TEST_F(SkyRendering, EachRecompileAddsOneUnderscoreAndCompiles) {
    for (const char* name : {"Velk/FastSkyDome", "Velk/SuperFastSkyDome"}) {
        SCOPED_TRACE(name);
        Ogre::Pass* pass = Ogre::MaterialManager::getSingleton().getByName(name)->getTechnique(0)->getPass(0);
        const Ogre::String before = pass->getFragmentProgramName();
        skyrendering::RecompileFragmentProgram(name);
        skyrendering::RecompileFragmentProgram(name);
        EXPECT_EQ(pass->getFragmentProgramName(), before + "__");

        auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
        EXPECT_FALSE(programs.resourceExists(before));
        EXPECT_FALSE(programs.resourceExists(before + "_"));
        Ogre::HighLevelGpuProgramPtr program = programs.getByName(before + "__", Ogre::RGN_DEFAULT);
        ASSERT_TRUE(program);
        EXPECT_TRUE(program->isLoaded());
        EXPECT_FALSE(program->hasCompileError());
        EXPECT_TRUE(program->isSupported());
        EXPECT_EQ(program->getParameter("preprocessor_defines"), "OGRE,USE_AERIAL_PERSPECTIVE");
        // The auto parameters came along: the pass still reads the sun from light 0.
        EXPECT_TRUE(pass->getFragmentProgramParameters()->_findNamedConstantDefinition("sunDirection"));
        EXPECT_TRUE(pass->getFragmentProgramParameters()->findAutoConstantEntry("sunDirection"));
    }
}

// --- Stashed cube map ---------------------------------------------------------------------------

// Writes six faces of one colour each, face i with red `red` + 30·i (of 255), as image files.
void WriteFaces(const std::string& stashPath, bool hdr, int red) {
    for (int face = 0; face < 6; ++face) {
        Ogre::Image image(hdr ? Ogre::PF_FLOAT32_RGB : Ogre::PF_BYTE_RGB, 8, 8);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                image.setColourAt(Ogre::ColourValue((red + 30 * face) / 255.0f, 0.5f, 0.25f), x, y, 0);
        image.save(skyrendering::CubeFaceFile(stashPath, face, hdr));
    }
}

// Expects the sky box's cube layers +X, -X, +Y, -Y, +Z, -Z to hold the files of the right (east),
// left (west), top, bottom, front (north) and back (south) faces, each with the red `red` + 30·i
// that WriteFaces gave file i (HDR files keep colours to about one part in 256).
void ExpectFaces(Ogre::TextureUnitState* unit, int red) {
    constexpr int FileOfLayer[6] = {3, 2, 1, 0, 4, 5};
    const Ogre::TexturePtr& cube = unit->_getTexturePtr();
    ASSERT_TRUE(cube);
    ASSERT_EQ(cube->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
    cube->load();
    ASSERT_EQ(cube->getNumFaces(), 6u);
    for (unsigned face = 0; face < 6; ++face) {
        std::vector<float> texels(8 * 8 * 4);
        cube->getBuffer(face, 0)->blitToMemory(Ogre::PixelBox(8, 8, 1, Ogre::PF_FLOAT32_RGBA, texels.data()));
        EXPECT_NEAR(texels[0] * 255.0f, float(red + 30 * FileOfLayer[face]), 1.01f) << "layer " << face;
    }
}

// The sky box shows the six stash files as its cube; a stash written anew
// under the same names is read anew. Without the files the sky box keeps its faces.
TEST_F(SkyRendering, TheStashedCubeComesBackFromItsSixFilesInFaceOrder) {
    const std::string textures = OgreEngine::DefaultDataDirectory() + "/Ogre/materials/textures/";
    Ogre::TextureUnitState* unit = Ogre::MaterialManager::getSingleton()
                                       .getByName(skyrendering::GeneratedSkyBox)
                                       ->getTechnique(0)
                                       ->getPass(0)
                                       ->getTextureUnitState(0);
    for (bool hdr : {false, true}) {
        SCOPED_TRACE(hdr ? "hdr" : "tga");
        const std::string stash = textures + (hdr ? "test_hdr_stash_" : "test_stash_");
        for (int face = 0; face < 6; ++face)
            std::remove(skyrendering::CubeFaceFile(stash, face, hdr).c_str());
        const Ogre::String before = unit->getTextureName();

        skyrendering::RestoreStashedSkyCube(stash, hdr);
        EXPECT_EQ(unit->getTextureName(), before) << "no files: the faces stay";

        WriteFaces(stash, hdr, 20);
        skyrendering::RestoreStashedSkyCube(stash, hdr);
        EXPECT_NE(unit->getTextureName(), before);
        ExpectFaces(unit, 20);

        WriteFaces(stash, hdr, 35);
        skyrendering::RestoreStashedSkyCube(stash, hdr);
        ExpectFaces(unit, 35);

        std::remove(skyrendering::CubeFaceFile(stash, 3, hdr).c_str());
        const Ogre::String complete = unit->getTextureName();
        skyrendering::RestoreStashedSkyCube(stash, hdr);
        EXPECT_EQ(unit->getTextureName(), complete) << "one file missing: the faces stay";
        ExpectFaces(unit, 35);

        for (int face = 0; face < 6; ++face)
            std::remove(skyrendering::CubeFaceFile(stash, face, hdr).c_str());
    }
}

// --- The domes on screen ------------------------------------------------------------------------

// A lightly hazy sky (Mie scattering about as strong as Rayleigh scattering), so that the glow
// around the sun, which the shader adds from the fog and light carriers, shows.
constexpr float PictureHaze = 2.0f;

// The 2D table reproduces the model: every sampled pixel of the fast dome shows the model's sky
// colour for its view direction, at noon and at sunset, towards the sun and away from it.
TEST_F(SkyRendering, TheFastDomeShowsTheModelsSkyColour) {
    m_Sky->SetHaze(PictureHaze);
    struct Case {
        const char* name;
        bool sunset;
        bool towardsSun;
    };
    for (const Case c : {Case{"noon, away from the sun", false, false}, Case{"noon, towards the sun", false, true},
                         Case{"sunset, towards the sun", true, true}, Case{"sunset, away from the sun", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.sunset)
            SunsetAt(0.06f);
        else
            m_Sky->SetHourOfTheDay(12.0f);
        m_Sky->TimeStep(0.0f);
        LookTowards(View().GetCameraNode(), c.towardsSun ? ToSun() : -ToSun());
        skyrendering::RecompileFragmentProgram(skyrendering::FastSkyDome);
        const Picture picture = Draw(false);

        Ogre::Camera* camera = View().GetCamera();
        const float altitude = camera->getDerivedPosition().z / 1000.0f;
        int compared = 0;
        for (int y = 4; y < RowAt(0.09f); y += 13)
            for (int x = 5; x < TestWidth; x += 17) {
                const Ogre::Vector3 d =
                    camera->getCameraToViewportRay((x + 0.5f) / TestWidth, (y + 0.5f) / TestHeight).getDirection();
                const float4 model = m_Sky->GetColourFromBlack(float4{d.x, d.y, d.z, 0.0f}, altitude);
                const Rgb8 shown = At(picture, x, y);
                const int shownRgb[3] = {shown.r, shown.g, shown.b};
                for (int channel = 0; channel < 3; ++channel) {
                    const float expected = std::clamp(model[channel] * Exposure, 0.0f, 1.0f) * 255.0f;
                    EXPECT_NEAR(shownRgb[channel], expected, 3.0f + 0.04f * expected)
                        << "pixel " << x << ", " << y << " channel " << channel;
                }
                ++compared;
            }
        EXPECT_GT(compared, 100);
    }
}

// With the ground on, both domes show below the horizon what the model sees there: the ground's
// light through the air and the haze in front of it; straight down too, where the plane below the
// dome takes over.
TEST_F(SkyRendering, TheGroundBelowTheHorizonIsTheModelsGround) {
    m_Sky->SetHaze(PictureHaze);
    m_Sky->SetGround(true);
    m_Sky->SetGroundAlbedo(0.2f);
    m_Sky->SetHourOfTheDay(12.0f);
    m_Sky->TimeStep(0.0f);
    Ogre::SceneNode* cameraNode = View().GetCameraNode();
    const Ogre::Quaternion level = cameraNode->getOrientation();
    for (bool superFast : {false, true}) {
        SCOPED_TRACE(superFast ? "super-fast dome" : "fast dome");
        for (const float pitch : {-0.3f, -1.5f}) {
            SCOPED_TRACE(pitch);
            LookTowards(cameraNode, -ToSun());
            cameraNode->pitch(Ogre::Radian(pitch));
            const Picture picture = Draw(superFast);
            Ogre::Camera* camera = View().GetCamera();
            const float altitude = camera->getDerivedPosition().z / 1000.0f;
            int compared = 0;
            for (int y = 3; y < TestHeight; y += 11)
                for (int x = 5; x < TestWidth; x += 17) {
                    const Ogre::Vector3 d =
                        camera->getCameraToViewportRay((x + 0.5f) / TestWidth, (y + 0.5f) / TestHeight).getDirection();
                    if (d.z > -0.2f) // away from the horizon, where the tables' rows are far apart
                        continue;
                    float4 model = m_Sky->GetColourFromBlack(float4{d.x, d.y, d.z, 0.0f}, altitude);
                    if (superFast) // the 1D table has the sunlight of straight above the viewer
                        model = m_Sky->GetGroundLight(float4{d.x, d.y, d.z, 0.0f}, altitude);
                    const Rgb8 shown = At(picture, x, y);
                    const int shownRgb[3] = {shown.r, shown.g, shown.b};
                    for (int channel = 0; channel < 3; ++channel) {
                        const float expected = std::clamp(model[channel] * Exposure, 0.0f, 1.0f) * 255.0f;
                        if (superFast)
                            EXPECT_GE(shownRgb[channel], expected - 3.0f) << x << ", " << y << " channel " << channel;
                        else
                            EXPECT_NEAR(shownRgb[channel], expected, 3.0f + 0.04f * expected)
                                << "pixel " << x << ", " << y << " channel " << channel;
                    }
                    ++compared;
                }
            EXPECT_GT(compared, 50);
        }
    }
    cameraNode->setOrientation(level);
    m_Sky->SetGround(false);
    skyrendering::ShowDome(View().GetMainSceneManager(), false, false);
}

// Both domes: blue at noon and paler towards the horizon, redder around the setting sun.
TEST_F(SkyRendering, NoonIsBlueAndBrightestLowDownAndSunsetReddensNearTheSun) {
    m_Sky->SetHaze(PictureHaze);
    for (bool superFast : {false, true}) {
        SCOPED_TRACE(superFast ? "super-fast dome" : "fast dome");
        m_Sky->SetHourOfTheDay(12.0f);
        m_Sky->TimeStep(0.0f);
        LookTowards(View().GetCameraNode(), -ToSun());
        const Picture noon = Draw(superFast);
        const int middle = TestWidth / 2;
        const Rgb8 top = At(noon, middle, 2), low = At(noon, middle, RowAt(0.03f));
        for (const auto& [where, sky] : {std::pair{"top", top}, std::pair{"low", low}}) {
            EXPECT_GT(sky.b, sky.r) << where << " " << sky.r << " " << sky.g << " " << sky.b;
            EXPECT_GT(sky.b, sky.g) << where << " " << sky.r << " " << sky.g << " " << sky.b;
        }
        EXPECT_GT(low.Sum(), top.Sum()) << "brighter near the horizon";
        EXPECT_LT(float(low.b) / low.r, float(top.b) / top.r) << "paler near the horizon";

        // The same part of the view, looking towards the sun: at noon the sun stands high above
        // it, at sunset just below it.
        LookTowards(View().GetCameraNode(), ToSun());
        const Rgb8 noonTowardsSun = At(Draw(superFast), middle, RowAt(0.12f));
        SunsetAt(0.06f);
        m_Sky->TimeStep(0.0f);
        LookTowards(View().GetCameraNode(), ToSun());
        const Rgb8 sunset = At(Draw(superFast), middle, RowAt(0.12f));
        EXPECT_GT(float(sunset.r) / (sunset.b + 1), 1.5f * float(noonTowardsSun.r) / (noonTowardsSun.b + 1))
            << "sunset " << sunset.r << " " << sunset.g << " " << sunset.b << ", noon " << noonTowardsSun.r << " "
            << noonTowardsSun.g << " " << noonTowardsSun.b;
        EXPECT_GT(sunset.r, sunset.b) << "red near the setting sun";
    }
}

} // namespace
} // namespace velk::visual::test
