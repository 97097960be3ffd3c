// The renderer of one cloud: names that never collide between clouds, the shells of the slice and
// raytrace techniques, the raytrace volume reaching down to the ground, the light-response texture,
// materials and programs made per cloud that compile and draw, the per-section shader parameters,
// the animation between cloud states, and clouds that look like clouds against the sky.
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreCloudObject.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velk::visual::test {
namespace {

using CloudRenderer = ogreimplementation::OgreCloudObject;
using ogreimplementation::OgreEngine;

constexpr float MaxDistance = 40000.0f;
constexpr float SunlightMultiplier = 1.25f;

Ogre::Vector3 ToOgre(const math::Vector3& v) { return {v.x, v.y, v.z}; }
Ogre::Vector4 ToOgre(const sky::float4& v) { return {v.x, v.y, v.z, v.w}; }

// A small wrapping cloud layer over 80 km, 1 km up and 600 m thick, generated and lit by the sky's
// sun.
base::SmartPtr<clouds::CellularCloudNode> MakeCloud(sky::SkyInterface& sky, float base = 1000.0f,
                                                    float height = 600.0f) {
    base::SmartPtr<clouds::CellularCloudNode> cloud(new clouds::CellularCloudNode);
    cloud->SetGridWidth(32);
    cloud->SetGridLength(32);
    cloud->SetGridHeight(8);
    cloud->SetMarchSteps(12);
    cloud->SetRandomSeed(7);
    cloud->SetHumidity(0.25f);
    cloud->SetActivation(0.01f);
    cloud->SetNoiseScale(2);
    cloud->SetNoiseResolution(4);
    cloud->SetCloudBaseZ(base);
    cloud->SetCloudHeight(height);
    cloud->SetAlphaSharpnessMultiplier(0.3f);
    cloud->Generate();
    const sky::float4 toSun = sky.GetDirectionToSun();
    cloud->ReLight(math::Vector3(toSun.x, toSun.y, toSun.z));
    return cloud;
}

// The sky as the view hands it to every shader: the fog colour carries the air's extinction per
// metre, "Light0" the sun's direction, "Light1" the shares of Mie and Rayleigh scattering and the
// Mie eccentricity, "Light4" the sunlight at the camera. Lights 1 to 4 are spotlights ahead of the
// camera, 10 km apart, so that OGRE lists them in their order.
void SetSkyCarriers(Ogre::SceneManager* scene, sky::SkyInterface& sky, const Ogre::Vector3& camera,
                    const Ogre::Vector3& view) {
    const sky::float4 rayleigh = sky.GetRayleighCoefficients(), mie = sky.GetMieCoefficients();
    const Ogre::Vector3 total(rayleigh.x + mie.x, rayleigh.y + mie.y, rayleigh.z + mie.z);
    const Ogre::ColourValue mieShare(mie.x / total.x, mie.y / total.y, mie.z / total.z);
    const Ogre::ColourValue rayleighShare(rayleigh.x / total.x, rayleigh.y / total.y, rayleigh.z / total.z);
    scene->setFog(Ogre::FOG_NONE, Ogre::ColourValue(0.001f * total.x, 0.001f * total.y, 0.001f * total.z, 1.0f),
                  mieShare.r, mieShare.g, mieShare.b);

    const sky::float4 toSun = sky.GetDirectionToSun();
    const Ogre::Vector3 sunlight(-toSun.x, -toSun.y, -toSun.z);
    scene->getLight("Light0")->getParentSceneNode()->setDirection(sunlight, Ogre::Node::TS_WORLD);

    for (int index = 1; index <= 4; ++index) {
        const std::string name = "Light" + std::to_string(index);
        if (!scene->hasLight(name)) {
            Ogre::Light* light = scene->createLight(name);
            light->setType(Ogre::Light::LT_SPOTLIGHT);
            scene->getRootSceneNode()->createChildSceneNode()->attachObject(light);
        }
        Ogre::Light* light = scene->getLight(name);
        light->getParentSceneNode()->setPosition(camera + view * (10000.0f * float(index)));
        light->setPowerScale(sky.GetMieEccentricity());
    }
    Ogre::Light* shares = scene->getLight("Light1");
    shares->setDiffuseColour(mieShare);
    shares->setSpecularColour(rayleighShare);
    const sky::float4 local = sky.GetLocalRadiance(camera.z / 1000.0f);
    const sky::float4& sun = sky.GetSunRadiance();
    Ogre::Light* radiance = scene->getLight("Light4");
    radiance->setDiffuseColour(Ogre::ColourValue(local.x, local.y, local.z) * SunlightMultiplier);
    radiance->setSpecularColour(Ogre::ColourValue(sun.x, sun.y, sun.z) * SunlightMultiplier);
}

struct Technique {
    const char* name;
    bool raytrace;
    bool realtime;
};
const Technique Slices{"slices", false, false};
const Technique Raytrace{"raytrace", true, false};
const Technique Realtime{"realtime", false, true};

class OgreCloudObject : public SharedViewTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_Host->loop.HasView());
        m_View = s_Host->loop.GetView();
        m_Scene = m_View->GetMainSceneManager();
        // Mid-morning in the autumn at 53° north: the sun stands in the south-east, 20-odd degrees up.
        m_Sky = new sky::SkyNode;
        m_Sky->SetHourOfTheDay(10.0f);
        m_Sky->TimeStep(0.0f);
        m_Cloud = MakeCloud(*m_Sky);
    }

    void TearDown() override {
        for (auto& [node, renderer] : m_Renderers) {
            node->detachAllObjects();
            m_Scene->destroySceneNode(node);
        }
        m_Renderers.clear();
    }

    // A renderer on a node of its own, its textures made and its technique chosen, as the view
    // sets one up.
    CloudRenderer& AddRenderer(const Technique& technique, unsigned layers, const math::Vector3& camera) {
        auto renderer = std::make_unique<CloudRenderer>("cloud");
        Ogre::SceneNode* node = m_Scene->getRootSceneNode()->createChildSceneNode();
        node->attachObject(renderer.get());
        renderer->MakeTextures(m_Cloud.get(), nullptr, nullptr);
        renderer->UpdateLightResponse(m_Cloud.get());
        renderer->BuildGeometry(camera, m_Cloud.get(), technique.raytrace, technique.realtime, false, layers,
                                MaxDistance);
        renderer->MakeTextures(m_Cloud.get(), nullptr, nullptr);
        // Slice and raytrace shells stay centred on the camera; realtime slices are placed in the world.
        if (!technique.realtime)
            node->setPosition(ToOgre(camera));
        m_Renderers.emplace_back(node, std::move(renderer));
        return *m_Renderers.back().second;
    }

    // The camera at `camera`, `upDegrees` above the horizon, facing `headingDegrees` clockwise from
    // north (+y).
    void PlaceCamera(const math::Vector3& camera, float upDegrees, float headingDegrees = 0.0f) {
        const float up = upDegrees * 3.14159265f / 180.0f, heading = headingDegrees * 3.14159265f / 180.0f;
        const Ogre::Vector3 level(std::sin(heading), std::cos(heading), 0.0f);
        const Ogre::Vector3 forward = level * std::cos(up) + Ogre::Vector3::UNIT_Z * std::sin(up);
        const Ogre::Vector3 cameraUp = Ogre::Vector3::UNIT_Z * std::cos(up) - level * std::sin(up);
        Ogre::SceneNode* node = m_View->GetCameraNode();
        node->setPosition(ToOgre(camera));
        node->setOrientation(Ogre::Quaternion(forward.crossProduct(cameraUp), cameraUp, -forward));
        m_View->GetCamera()->setFarClipDistance(100000.0f);
        SetSkyCarriers(m_Scene, *m_Sky, ToOgre(camera), forward);
    }

    void UpdateForView(CloudRenderer& renderer, const math::Vector3& camera) {
        const Ogre::Camera* ogreCamera = m_View->GetCamera();
        const Ogre::Quaternion q = ogreCamera->getDerivedOrientation();
        const float vertical = ogreCamera->getFOVy().valueRadians();
        const float horizontal = 2.0f * std::atan(std::tan(vertical / 2.0f) * ogreCamera->getAspectRatio());
        renderer.UpdateForView(camera, math::Quaternion(q.w, q.x, q.y, q.z), m_Cloud.get(), m_Sky.get(),
                               SunlightMultiplier, vertical, horizontal);
    }

    Picture Render() {
        m_View->RenderOneFrame();
        return ReadWindow(m_View->GetRenderWindow());
    }

    ogreimplementation::OgreView* m_View = nullptr;
    Ogre::SceneManager* m_Scene = nullptr;
    base::SmartPtr<sky::SkyNode> m_Sky;
    base::SmartPtr<clouds::CellularCloudNode> m_Cloud;
    std::vector<std::pair<Ogre::SceneNode*, std::unique_ptr<CloudRenderer>>> m_Renderers;
};

// First in this group, so that its objects are the first of the process: every object's names end
// in one more "_" than the previous object's.
TEST_F(OgreCloudObject, EveryObjectNamesItsResourcesWithOneMoreUnderscore) {
    CloudRenderer first("cloud");
    CloudRenderer second("cloud");
    EXPECT_EQ(first.GetSliceMaterialName(), "slice_clouds_");
    EXPECT_EQ(second.GetSliceMaterialName(), "slice_clouds__");
    EXPECT_EQ(first.GetRaytraceMaterialName(), "raytrace_material_");
    EXPECT_EQ(first.GetRealtimeMaterialName(), "realtime_clouds_");
    EXPECT_EQ(first.GetVolumeTextureName(), "volumetric_texture_");
    EXPECT_EQ(second.GetVolumeTextureName(), "volumetric_texture__");
    EXPECT_EQ(first.GetStateTextureName(1), "volumetric_texture_2");
    EXPECT_EQ(first.GetStateTextureName(2), "volumetric_texture_3");
    EXPECT_EQ(first.GetRaytraceTextureName(), "raytrace_volumetric_texture_");
    EXPECT_EQ(first.GetLightResponseTextureName(), "anisotropic_light_1d_texture_");

    // What construction makes: the three state textures and the raytrace texture (32 x 32 x 16,
    // 16-bit), and the shared noise textures.
    auto& textures = Ogre::TextureManager::getSingleton();
    for (const Ogre::String& name : {first.GetStateTextureName(0), first.GetStateTextureName(1),
                                     first.GetStateTextureName(2), first.GetRaytraceTextureName()}) {
        Ogre::TexturePtr texture = textures.getByName(name, "General");
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->getTextureType(), Ogre::TEX_TYPE_3D) << name;
        EXPECT_EQ(std::vector<uint32_t>({texture->getWidth(), texture->getHeight(), texture->getDepth()}),
                  std::vector<uint32_t>({32, 32, 16}))
            << name;
        EXPECT_EQ(texture->getFormat(), Ogre::PF_A4R4G4B4) << name;
    }
    Ogre::TexturePtr noise3D = textures.getByName(CloudRenderer::Noise3DTextureName, "General");
    Ogre::TexturePtr noise2D = textures.getByName(CloudRenderer::Noise2DTextureName, "General");
    ASSERT_TRUE(noise3D && noise2D);
    EXPECT_EQ(noise3D->getDepth(), 64u);
    // The noise's directions keep more than 5 bits (32 levels), whose steps show at cloud edges.
    std::vector<std::uint32_t> directions(64 * 64 * 64);
    noise3D->getBuffer()->blitToMemory(Ogre::PixelBox(64, 64, 64, Ogre::PF_A8R8G8B8, directions.data()));
    std::set<std::uint32_t> reds;
    for (const std::uint32_t texel : directions)
        reds.insert((texel >> 16) & 0xFF);
    EXPECT_GT(reds.size(), 64u);
    EXPECT_EQ(noise2D->getWidth(), 1024u);
    EXPECT_FALSE(first.GetLightResponseTexture()) << "made by the first UpdateLightResponse";
}

// The ray-traced shell is a whole sphere; slice shells keep the elevation bands (of 32, 65 azimuth
// steps of two vertices each) that can meet the cloud layer, so only a band of the window is
// blended per shell, and shells too small to reach the layer are left out.
TEST_F(OgreCloudObject, ShellsPerTechnique) {
    struct Case {
        const Technique& technique;
        unsigned layers;
        size_t minimumSections, maximumSections;
        float outerRadius;
    };
    const Case cases[] = {
        // The outermost of 24 shells lies midway between (23/24)² and 1 of the maximum distance.
        {Slices, 24, 12, 24, (std::pow(23.0f / 24.0f, 2.0f) + 1.0f) / 2.0f * MaxDistance},
        {Raytrace, 24, 1, 1, MaxDistance},
    };
    const unsigned band = 65u * 2u, sphere = 32u * band;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique.name);
        CloudRenderer& renderer = AddRenderer(c.technique, c.layers, math::Vector3(0.0f, 0.0f, 2.0f));
        // The first frame finds the shells' centre moved to the camera.
        renderer.UpdateForView(math::Vector3(0.0f, 0.0f, 2.0f), math::Quaternion(), m_Cloud.get(), m_Sky.get(), 1.0f,
                               0.8f, 1.0f);
        const size_t sections = renderer.getSections().size();
        EXPECT_GE(sections, c.minimumSections);
        EXPECT_LE(sections, c.maximumSections);
        size_t vertices = 0;
        for (Ogre::ManualObject::ManualObjectSection* section : renderer.getSections()) {
            const size_t count = section->getRenderOperation()->vertexData->vertexCount;
            vertices += count;
            EXPECT_EQ(count % band, 0u);
            EXPECT_EQ(section->getRenderOperation()->operationType, Ogre::RenderOperation::OT_TRIANGLE_STRIP);
        }
        if (c.technique.raytrace) {
            EXPECT_EQ(vertices, sphere);
        } else {
            EXPECT_LT(vertices, sections * sphere / 2) << "a cloud layer 1 km up needs some bands of each shell";
        }
        EXPECT_NEAR(renderer.getBoundingRadius(), c.outerRadius, c.outerRadius * 1e-4f);
        EXPECT_EQ(renderer.getRenderQueueGroup(), 95);
        EXPECT_EQ(renderer.getQueryFlags(), 0u);
    }
}

// The raytrace volume reaches from the cloud top down to the ground or below: its bottom goes down
// by the layer's height, then by twice that, ..., its texel depth doubling each time.
TEST_F(OgreCloudObject, TheRaytraceVolumeReachesDownToTheGround) {
    struct Case {
        float base, height;
        unsigned depthFactor;
        float bottom;
    };
    const Case cases[] = {
        {1000.0f, 500.0f, 4, -500.0f},
        {0.0f, 500.0f, 1, 0.0f},
        {300.0f, 1000.0f, 2, -700.0f},
        {2000.0f, 500.0f, 8, -1500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " m up");
        m_Cloud = MakeCloud(*m_Sky, c.base, c.height);
        CloudRenderer& renderer = AddRenderer(Raytrace, 24, math::Vector3(0.0f, 0.0f, 2.0f));
        EXPECT_EQ(renderer.GetRaytraceDepth(), 8u * c.depthFactor);
        EXPECT_FLOAT_EQ(renderer.GetRaytraceOrigin().z, c.bottom);
        EXPECT_FLOAT_EQ(renderer.GetRaytraceOrigin().x, renderer.GetBoxMinimum().x);
        // The texture made anew has that depth and a layer of clear air below and above, under a
        // name one "_" longer.
        const Ogre::TexturePtr& texture = renderer.GetRaytraceTexture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getDepth(), 8u * c.depthFactor + 2);
        EXPECT_EQ(texture->getName(), "raytrace_" + renderer.GetVolumeTextureName() + "_");
    }
}

// 64 luminance texels: texel 63 - i = min(255, trunc((exp(-12 (i + 1) / 64) + base) x 255)) with
// base = 1 - A / (L + A), at least 0.1.
TEST_F(OgreCloudObject, TheLightResponseRisesTowardsTheSun) {
    struct Case {
        float response, anisotropic;
        int texel0, texel63;
        float ratio;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 127, 255, 2.0f}, // base 0.5: towards the sun the texels reach the cap
        {0.1f, 1.9f, 25, 236, 1.0f},  // base 0.05 raised to 0.1
        {0.0f, 0.0f, 255, 255, 0.0f}, // no light at all: base 1
    };
    CloudRenderer renderer("cloud");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.response) + ", " + std::to_string(c.anisotropic));
        m_Cloud->SetLightResponseMultiplier(c.response);
        m_Cloud->SetAnisotropicLightMultiplier(c.anisotropic);
        const Ogre::String before = renderer.GetLightResponseTextureName();
        const bool existed = bool(renderer.GetLightResponseTexture());
        renderer.UpdateLightResponse(m_Cloud.get());
        EXPECT_EQ(renderer.GetLightResponseTextureName(), existed ? before + "_" : before);

        const Ogre::TexturePtr& texture = renderer.GetLightResponseTexture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getTextureType(), Ogre::TEX_TYPE_1D);
        EXPECT_EQ(texture->getWidth(), 64u);
        EXPECT_EQ(texture->getFormat(), Ogre::PF_L8);
        std::vector<unsigned char> texels(64);
        texture->getBuffer()->blitToMemory(Ogre::PixelBox(64, 1, 1, Ogre::PF_L8, texels.data()));
        EXPECT_EQ(int(texels[0]), c.texel0);
        EXPECT_EQ(int(texels[63]), c.texel63);
        EXPECT_NEAR(renderer.GetLightResponseRatio(), c.ratio, 1e-5f);
    }
}

TEST_F(OgreCloudObject, LayersAreCappedAndTheRaytraceMarchAtMost127Steps) {
    const math::Vector3 camera(0.0f, 0.0f, 2.0f);
    PlaceCamera(camera, 20.0f);
    CloudRenderer& renderer = AddRenderer(Raytrace, 300, camera);
    EXPECT_EQ(renderer.GetLayerCount(), 250u);
    UpdateForView(renderer, camera);

    auto definitions = [](const Ogre::String& material, Ogre::GpuProgramType type) {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material, "General");
        if (!m)
            return Ogre::String("no material");
        const Ogre::GpuProgramPtr& program = m->getTechnique(0)->getPass(0)->getGpuProgram(type);
        return program ? program->getParameter("preprocessor_defines") : Ogre::String("no program");
    };
    EXPECT_EQ(definitions(renderer.GetRaytraceMaterialName(), Ogre::GPT_FRAGMENT_PROGRAM),
              "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=127");
    EXPECT_EQ(definitions(renderer.GetSliceMaterialName(), Ogre::GPT_FRAGMENT_PROGRAM),
              "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=250");
    EXPECT_EQ(definitions(renderer.GetRealtimeMaterialName(), Ogre::GPT_VERTEX_PROGRAM),
              "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=250");
    renderer.Set2DNoise(true);
    UpdateForView(renderer, camera);
    EXPECT_EQ(definitions(renderer.GetRealtimeMaterialName(), Ogre::GPT_FRAGMENT_PROGRAM),
              "OGRE,USE_AERIAL_PERSPECTIVE,CLOUD_SLICES=250,NOISE_2D");
}

// After the first UpdateForView the cloud's materials exist with their textures and freshly
// compiled programs, every section draws with the technique's material, and the custom parameters
// hold what the shaders read.
TEST_F(OgreCloudObject, MaterialsProgramsAndParametersAfterTheFirstFrame) {
    for (const Technique* technique : {&Slices, &Raytrace, &Realtime}) {
        SCOPED_TRACE(technique->name);
        const math::Vector3 camera(500.0f, -300.0f, 150.0f);
        PlaceCamera(camera, 20.0f);
        CloudRenderer& renderer = AddRenderer(*technique, 12, camera);
        renderer.SetWind(math::Vector3(5.0f, 0.0f, 0.0f));
        LogErrors log;
        UpdateForView(renderer, camera);
        EXPECT_FALSE(renderer.IsGeometryInvalid());

        // Materials, their textures and their programs.
        auto& materials = Ogre::MaterialManager::getSingleton();
        for (const Ogre::String& name :
             {renderer.GetSliceMaterialName(), renderer.GetRaytraceMaterialName(), renderer.GetRealtimeMaterialName()})
            EXPECT_TRUE(materials.resourceExists(name, "General")) << name;
        Ogre::MaterialPtr material = materials.getByName(renderer.GetCurrentMaterialName(), "General");
        ASSERT_TRUE(material);
        material->load();
        ASSERT_FALSE(material->getSupportedTechniques().empty());
        Ogre::Pass* pass = material->getSupportedTechniques()[0]->getPass(0);
        for (auto type : {Ogre::GPT_VERTEX_PROGRAM, Ogre::GPT_FRAGMENT_PROGRAM}) {
            ASSERT_TRUE(pass->hasGpuProgram(type));
            const Ogre::GpuProgramPtr& program = pass->getGpuProgram(type);
            EXPECT_FALSE(program->hasCompileError()) << program->getName();
            EXPECT_TRUE(program->isSupported()) << program->getName();
        }
        const Ogre::String fragment = pass->getFragmentProgramName();
        const char* prefix =
            technique->realtime ? "realtimeCloudFP_" : (technique->raytrace ? "raytraceCloudFP_" : "sliceCloudFP_");
        EXPECT_EQ(fragment.rfind(prefix, 0), 0u) << fragment;
        EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(),
                  technique->raytrace ? renderer.GetRaytraceTextureName() : renderer.GetVolumeTextureName());
        EXPECT_EQ(pass->getTextureUnitState(3)->getTextureName(), renderer.GetLightResponseTextureName());
        EXPECT_EQ(pass->getTextureUnitState(0)->getTextureAddressingMode().w, Ogre::TAM_CLAMP);
        EXPECT_EQ(pass->getTextureUnitState(4)->getTextureName(), CloudRenderer::BlueNoiseTextureName);
        if (technique->realtime) {
            EXPECT_EQ(pass->getTextureUnitState(1)->getTextureName(), CloudRenderer::Noise3DTextureName);
            EXPECT_EQ(pass->getTextureUnitState(2)->getTextureName(), renderer.GetVolumeTextureName());
        }

        // The designed values, from the cloud and the sky.
        math::Vector3 m, M;
        m_Cloud->GetExtents(m, M);
        const math::Vector3 o = technique->raytrace ? renderer.GetRaytraceOrigin() : m;
        const math::Vector3 z = M - o;
        const math::Vector3 drift = renderer.GetPosition();
        const float noise = m_Cloud->GetNoiseScale(), fractal = m_Cloud->GetFractalScale();
        // The volume texture's layers: the cells' and one of clear air below and above.
        unsigned width = 0, length = 0, height = 0;
        m_Cloud->GetGrid(width, length, height);
        const float layers = float((technique->raytrace ? renderer.GetRaytraceDepth() : height) + 2);
        sky::float4 ambient = m_Sky->GetColourFromBlack(sky::float4(0, 0, 1, 0), camera.z * 0.001f);
        ambient *= SunlightMultiplier * m_Cloud->GetAmbientLight();
        std::vector<Ogre::Vector4> expected;
        if (technique->realtime) {
            expected = {
                {o.x - drift.x, o.y - drift.y, o.z - drift.z, layers},
                ToOgre(m_Sky->GetLocalRadiance((m.z + M.z) * 0.0005f)),
                {fractal / z.x, fractal / z.y, fractal / z.z, 1.0f / noise},
            };
        } else {
            expected = {
                {(o.x - drift.x) * 0.001f, (o.y - drift.y) * 0.001f, (o.z - drift.z) * 0.001f, layers},
                Ogre::Vector4(1.0f / z.x, 1.0f / z.y, 1.0f / z.z, 0.0f) * 1000.0f,
                {1000.0f / noise, fractal * 0.001f, m_Cloud->GetAlphaSharpness(), 0.0f},
            };
        }
        expected.push_back(Ogre::Vector4(m_Cloud->GetLightResponse(), m_Cloud->GetAnisotropicLight(),
                                         renderer.GetLightResponseRatio(), m_Cloud->GetSecondaryResponse()) *
                           0.05f);
        // Raytrace: the noise's anchor, the cloud's lowest corner, above the volume's origin;
        // realtime: the volume's size, where its noise is read.
        if (technique->realtime)
            expected.push_back({M.x - m.x, M.y - m.y, M.z - m.z, 0.0f});
        else
            expected.push_back({m_Cloud->GetOpticalDensity() * 1000.0f, 12.0f, (m.z - o.z) * 0.001f, 0.0f});
        // The jitter offset of the frames an export averages.
        renderer.SetJitterOffset(0.25f);
        expected.push_back({renderer.GetStateBlend(), 1.0f - renderer.GetStateBlend(), 0.25f, 0.0f});
        expected.push_back({ambient.x, ambient.y, ambient.z, 0.0f});

        ASSERT_FALSE(renderer.getSections().empty());
        for (Ogre::ManualObject::ManualObjectSection* section : renderer.getSections()) {
            EXPECT_EQ(section->getMaterial().get(), material.get());
            for (size_t index = 0; index <= 6; ++index) {
                SCOPED_TRACE("custom parameter " + std::to_string(index));
                const bool set = index != 4 || technique->raytrace || technique->realtime;
                ASSERT_EQ(section->hasCustomParameter(index), set);
                if (!set)
                    continue;
                const Ogre::Vector4& actual = section->getCustomParameter(index);
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(actual[k], expected[index][k], 1e-5f * std::max(1.0f, std::abs(expected[index][k])));
            }
        }

        // Drawn: the programs link and bind without a word in the engine's log, and the sky
        // reaches them through the fog colour and the lights.
        Render();
        EXPECT_EQ(log.errors, std::vector<std::string>{});
        for (auto type : {Ogre::GPT_VERTEX_PROGRAM, Ogre::GPT_FRAGMENT_PROGRAM})
            EXPECT_FALSE(pass->getGpuProgram(type)->hasCompileError());
        const Ogre::GpuProgramParametersSharedPtr& bound = pass->getFragmentProgramParameters();
        const auto uniform = [&](const char* name) {
            const float* v = bound->getFloatPointer(bound->getConstantDefinition(name).physicalIndex);
            return Ogre::Vector3(v[0], v[1], v[2]);
        };
        const Ogre::ColourValue fog = m_Scene->getFogColour();
        EXPECT_TRUE(uniform("fogColour").positionEquals(Ogre::Vector3(fog.r, fog.g, fog.b), 1e-9f));
        const Ogre::ColourValue sunlight = m_Scene->getLight("Light4")->getDiffuseColour();
        EXPECT_TRUE(uniform("skyRadiance").positionEquals(Ogre::Vector3(sunlight.r, sunlight.g, sunlight.b), 1e-4f));
        const Ogre::ColourValue rayleighShare = m_Scene->getLight("Light1")->getSpecularColour();
        EXPECT_TRUE(uniform("rayleighShare")
                        .positionEquals(Ogre::Vector3(rayleighShare.r, rayleighShare.g, rayleighShare.b), 1e-5f));
        EXPECT_TRUE(uniform("sunDirection").positionEquals(m_Scene->getLight("Light0")->getDerivedDirection(), 1e-5f));
        TearDown();
    }
}

// Looking south and a little up at a cloud layer, with the mid-morning sun ahead and to the left
// (south-south-east, 28 degrees up): clouds show against the blue sky, white to grey, and those
// towards the sun are brighter. The cloud scatters mostly forwards (anisotropic light 1.5
// against a light response of 0.5), so that the light response shows.
TEST_F(OgreCloudObject, CloudsLookLikeCloudsAgainstTheSky) {
    const Ogre::ColourValue skyBlue(0.30f, 0.48f, 0.85f);
    m_View->GetViewport()->setBackgroundColour(skyBlue);
    m_Cloud->SetLightResponseMultiplier(0.5f);
    m_Cloud->SetAnisotropicLightMultiplier(1.5f);
    for (const Technique* technique : {&Slices, &Raytrace, &Realtime}) {
        SCOPED_TRACE(technique->name);
        const math::Vector3 camera(0.0f, 0.0f, 50.0f);
        PlaceCamera(camera, 12.0f, 180.0f);
        CloudRenderer& renderer = AddRenderer(*technique, 24, camera);
        UpdateForView(renderer, camera);
        LogErrors log;
        const Picture picture = Render();
        EXPECT_EQ(log.errors, std::vector<std::string>{});

        // Cloud pixels: far enough from the sky's blue.
        int cloudy = 0;
        double brightness[2] = {0.0, 0.0};
        int counts[2] = {0, 0};
        int saturated = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = picture.At(x, y);
                const int r = p[0], g = p[1], b = p[2];
                const int distance = std::abs(r - int(skyBlue.r * 255)) + std::abs(g - int(skyBlue.g * 255)) +
                                     std::abs(b - int(skyBlue.b * 255));
                if (distance < 60)
                    continue;
                ++cloudy;
                const int side = x < picture.width / 2 ? 0 : 1;
                brightness[side] += (r + g + b) / 3.0;
                ++counts[side];
                // Cloud pixels are near neutral, white to grey, far less coloured than the sky
                // (whose chroma is 0.65).
                const int brightest = std::max({r, g, b});
                if (std::max({r, g, b}) - std::min({r, g, b}) > brightest * 0.35)
                    ++saturated;
            }
        }
        const int pixels = picture.width * picture.height;
        EXPECT_GT(cloudy, pixels / 20) << "clouds cover part of the view";
        EXPECT_LT(cloudy, pixels * 19 / 20) << "and leave sky between them";
        EXPECT_LT(saturated, cloudy / 10);
        ASSERT_GT(counts[0], 0);
        ASSERT_GT(counts[1], 0);
        EXPECT_GT(brightness[0] / counts[0], brightness[1] / counts[1]) << "brighter towards the sun (east, left)";
        TearDown();
    }
    m_View->GetViewport()->setBackgroundColour(Ogre::ColourValue::Black);
}

// Animation: the cloud drifts with the wind by the sky's clock; a step rotates the three state
// textures and starts building the state after next, spread over the frames of the step.
TEST_F(OgreCloudObject, AnimationDriftsWithTheWindAndRotatesTheStates) {
    const math::Vector3 camera(0.0f, 0.0f, 50.0f);
    PlaceCamera(camera, 12.0f);
    CloudRenderer& renderer = AddRenderer(Realtime, 12, camera);
    renderer.BuildGeometry(camera, m_Cloud.get(), false, true, true, 12, MaxDistance);
    renderer.SetWind(math::Vector3(10.0f, -5.0f, 0.0f));
    constexpr float Step = 0.1f; // hours

    // Steps start on whole multiples of the step: 10.03 h lies 0.3 into the step from 10.0 h.
    m_Sky->SetHourOfTheDay(10.03f);
    renderer.AdvanceTime(m_Cloud.get(), m_Sky.get(), Step, true);
    EXPECT_EQ(renderer.GetStateIndex(), 1u) << "a forced start makes two states and shows the first";
    EXPECT_TRUE(renderer.GetPosition() == math::Vector3(0.0f, 0.0f, 0.0f)) << "no clock reading before";
    EXPECT_FLOAT_EQ(m_Sky->GetHourOfTheDay(), 10.03f) << "the sky's clock is given back";
    EXPECT_NEAR(renderer.GetStateBlend(), 0.3f, 1e-3f);

    // Half a step later: further between the states, the cloud 0.05 h of wind further.
    m_Sky->SetHourOfTheDay(10.08f);
    renderer.AdvanceTime(m_Cloud.get(), m_Sky.get(), Step, false);
    EXPECT_NEAR(renderer.GetStateBlend(), 0.8f, 1e-3f);
    EXPECT_NEAR(renderer.GetPosition().x, 10.0f * 0.05f * 3600.0f, 0.5f);
    EXPECT_NEAR(renderer.GetPosition().y, -5.0f * 0.05f * 3600.0f, 0.5f);
    EXPECT_EQ(renderer.GetStateIndex(), 1u);

    // Past the end of the step: the next state is shown, and the realtime material blends state k
    // into state k + 1.
    m_Sky->SetHourOfTheDay(10.13f);
    renderer.AdvanceTime(m_Cloud.get(), m_Sky.get(), Step, false);
    EXPECT_EQ(renderer.GetStateIndex(), 2u);
    EXPECT_NEAR(renderer.GetStateBlend(), 0.3f, 1e-3f);
    UpdateForView(renderer, camera);
    Ogre::Pass* pass = Ogre::MaterialManager::getSingleton()
                           .getByName(renderer.GetRealtimeMaterialName())
                           ->getTechnique(0)
                           ->getPass(0);
    EXPECT_EQ(pass->getTextureUnitState(0)->getNumFrames(), 3u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getCurrentFrame(), 2u);
    EXPECT_EQ(pass->getTextureUnitState(2)->getCurrentFrame(), 0u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getFrameTextureName(0), renderer.GetStateTextureName(0));

    // A step of no length animates nothing, but the wind still blows.
    m_Sky->SetHourOfTheDay(10.23f);
    renderer.AdvanceTime(m_Cloud.get(), m_Sky.get(), 0.0f, false);
    EXPECT_EQ(renderer.GetStateIndex(), 2u);
    EXPECT_NEAR(renderer.GetPosition().x, 10.0f * 0.2f * 3600.0f, 2.0f);
}

// A cloud whose textures cannot be made (here its grid cannot be read) is no silent hole: the
// renderer says why, until the textures are made again.
TEST_F(OgreCloudObject, ACloudThatCannotBeMadeSaysWhy) {
    struct UnreadableCloud : clouds::CellularCloudNode {
        bool DoesWrap() const override { throw std::runtime_error("the grid is out of reach"); }
    };
    base::SmartPtr<UnreadableCloud> unreadable(new UnreadableCloud);
    CloudRenderer renderer("unreadable");
    EXPECT_EQ(renderer.GetFailure(), "");
    testing::internal::CaptureStderr();
    renderer.MakeTextures(unreadable.get(), nullptr, nullptr);
    renderer.MakeTextures(unreadable.get(), nullptr, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderer.GetFailure(), "its textures: the grid is out of reach");
    EXPECT_NE(said.find("could not make its textures: the grid is out of reach"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
    renderer.MakeTextures(m_Cloud.get(), nullptr, nullptr);
    EXPECT_EQ(renderer.GetFailure(), "");
}

} // namespace
} // namespace velk::visual::test
