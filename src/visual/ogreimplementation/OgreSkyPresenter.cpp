#include "visual/ogreimplementation/OgreSkyPresenter.h"

#include "sky/SkyInterface.h"

#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreImageExporter.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreCamera.h>
#include <OgreColourValue.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace velk::visual::ogreimplementation {

namespace {

// Where the partial refreshes of "superFastSkyTexture" and "fastSkyTexture" stand, shared by all
// views as the textures are.
unsigned superFastSkyRefreshPosition = 0;
unsigned fastSkyRefreshPosition = 0;

// The definitions every view shader is compiled with ("-DOGRE -DUSE_AERIAL_PERSPECTIVE" on the
// command line of a Cg compiler), added to those a program has of its own: the cloud programs
// carry their slice count, which a plain replacement would lose at the next reload.
std::string WithViewDefines(const std::string& defines) {
    std::vector<std::string> names;
    std::stringstream list(defines);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty())
            names.push_back(name);
    for (const char* required : {"OGRE", "USE_AERIAL_PERSPECTIVE"})
        if (std::find(names.begin(), names.end(), required) == names.end())
            names.emplace_back(required);
    std::string result;
    for (const std::string& name : names)
        result += (result.empty() ? "" : ",") + name;
    return result;
}

} // namespace

OgreSkyPresenter::OgreSkyPresenter(OgreViewNode& view) : m_View(view) {}

void OgreSkyPresenter::Start() { m_GpuProgramManager = Ogre::HighLevelGpuProgramManager::getSingletonPtr(); }

void OgreSkyPresenter::InitSky() {
    OgreView* view = m_View.GetView();
    if (!m_View.GetSky() || !view)
        return;
    Ogre::SceneManager* main = view->GetMainSceneManager();
    if (m_View.GetSkyRenderOption() == OgreViewNode::SkyRenderLive) {
        SkyRendering::HideSkyBox(main, SkyRendering::GeneratedSkyBox);
        m_View.ChangedSuperFastSkyDome();
    } else {
        SkyRendering::ShowSkyBox(main, SkyRendering::GeneratedSkyBox);
        SkyRendering::HideDomes(view->GetSkyboxSceneManager());
    }
    // A world named "space" is seen against the stars: no dome draws over them.
    if (m_View.WorldName() == "space") {
        SkyRendering::HideDomes(main);
        SkyRendering::HideDomes(view->GetSkyboxSceneManager());
        SkyRendering::ShowSkyBox(main, SkyRendering::SpaceSkyBox);
    }
    CreateSkyLookup();
}

// The skybox scene manager's dome gives cube renders their sky colour; the main one's is the live
// sky.
void OgreSkyPresenter::ShowLiveDome() {
    OgreView* view = m_View.GetView();
    if (!view || m_View.GetSkyRenderOption() == OgreViewNode::SkyRenderCubeMap)
        return;
    const bool superFast = m_View.GetSuperFastSkyDome();
    const bool ground = m_View.GetSky() && m_View.GetSky()->GetGround();
    SkyRendering::HideSkyBox(view->GetSkyboxSceneManager(), SkyRendering::GeneratedSkyBox);
    SkyRendering::HideSkyBox(view->GetMainSceneManager(), SkyRendering::GeneratedSkyBox);
    SkyRendering::ShowDome(view->GetSkyboxSceneManager(), superFast, ground);
    SkyRendering::ShowDome(view->GetMainSceneManager(), superFast, ground);
}

void OgreSkyPresenter::CreateSkyLookup() {
    if (OgreView* view = m_View.GetView())
        SkyRendering::FillSkyLookup(view->GetTexture(OgreView::SkyLookup), m_View.GetSky());
}

// In raytrace mode the shader marches the sky nearer than the clouds itself: the texture holds
// the in-scatter beyond them, computed with twice the steps.
void OgreSkyPresenter::RemakeFastSky() {
    OgreView* view = m_View.GetView();
    sky::SkyInterface* sky = m_View.GetSky();
    if (!view || !sky)
        return;
    const bool raytrace = m_View.RaytraceClouds();
    const float startDistance = raytrace ? m_View.GetMaxCloudDistance() * 0.001f : 0.0f; // km
    SkyRendering::FillFastSky(view->GetTexture(OgreView::FastSky), sky, m_View.GetSunlightMultiplier(),
                              m_View.CameraPosition().z / 1000.0f, raytrace, startDistance);
    FillGroundLight(*sky, m_View.GetSunlightMultiplier(), m_View.CameraPosition().z / 1000.0f);
    m_SkyChecksum = sky->GetAtmosphericChecksum();
}

// The ground's light changes with the sky, the sun, the exposure and the camera's height; a ground
// that is off fills the texture with zeros once.
void OgreSkyPresenter::FillGroundLight(sky::SkyInterface& sky, float exposure, float altitude) {
    OgreView* view = m_View.GetView();
    if (!view)
        return;
    const GroundLightKey key{sky.GetAtmosphericChecksum(), sky.GetTimeInSeconds(), exposure, altitude};
    if (m_GroundLightFilled == key && !view->GetTexturesLost())
        return;
    SkyRendering::FillGroundLight(view->GetTexture(OgreView::GroundLight), &sky, exposure, altitude);
    m_GroundLightFilled = key;
}

bool OgreSkyPresenter::TakeAtmosphereChange(const sky::SkyInterface& sky) {
    if (sky.GetAtmosphericChecksum() == m_SkyChecksum)
        return false;
    m_SkyChecksum = sky.GetAtmosphericChecksum();
    return true;
}

void OgreSkyPresenter::RestoreStashedSkyCube() {
    if (!m_View.HasView())
        return;
    if (!m_View.GetRealTimeClouds())
        m_View.m_StashPath = m_View.TexturePath("stash_");
    else if (m_View.GetCubeMapSky())
        m_View.m_StashPath = m_View.TexturePath("empty_sky_");
    SkyRendering::RestoreStashedSkyCube(m_View.m_StashPath, m_View.GetHDR());
}

void OgreSkyPresenter::InitShaders() {
    if (m_GpuProgramManager) {
        auto programs = m_GpuProgramManager->getResourceIterator();
        while (programs.hasMoreElements()) {
            const Ogre::ResourcePtr resource = programs.getNext();
            auto* program = dynamic_cast<Ogre::HighLevelGpuProgram*>(resource.get());
            if (program && program->getLanguage() == "glsl")
                program->setParameter("preprocessor_defines",
                                      WithViewDefines(program->getParameter("preprocessor_defines")));
        }
    }
    Ogre::MaterialManager::getSingleton().setActiveScheme("Default");
}

bool OgreSkyPresenter::CheckForRedraw() const {
    const sky::SkyInterface* sky = m_View.GetSky();
    if (!sky || !m_View.GetShaderOptions())
        return false;
    return SkyNeedsRedraw(
        m_StoredSky,
        ReadSkyRedrawState(*sky, m_View.GetAmbientWashout(), m_View.GetAmbientFilter(), m_View.GetSunlightMultiplier()),
        m_View.GetAlwaysDraw());
}

// The sky update, on every frame: when the sky or its lighting changed, the clouds are relit and
// the sky textures remade; otherwise the dome texture is refreshed a little at a time. Every frame
// hands the sky's parameters to the shaders through the lights and fog of both scene managers.
//
// A view that draws only on demand shows the frame right after a change for a long time: the 1D
// dome texture is filled whole for that frame (64 marches) rather than being left to the partial
// refreshes of later updates, which draw nothing.
void OgreSkyPresenter::Update(sky::SkyInterface* sky) {
    OgreView* view = m_View.GetView();
    if (!view)
        return;
    if (!m_View.GetShaderOptions())
        m_View.AddChild(new representation::ShaderOptions(representation::ShaderOptions::DefaultName));
    const representation::ShaderOptions& options = *m_View.GetShaderOptions();
    if (OgreHDRListener* listener = m_View.m_HDRListener.get())
        listener->SetExposure(options.GetSunlightMultiplier());
    const float ambientWashout = m_View.GetAmbientWashout();
    const int ambientFilter = m_View.GetAmbientFilter();
    const bool alwaysDraw = m_View.GetAlwaysDraw();
    const bool superFastDome = m_View.GetSuperFastSkyDome();
    OgreLensFlare* lensFlare = m_View.m_LensFlare.get();

    const Ogre::Camera* camera = view->GetCamera();
    const Ogre::Vector3 cameraPosition = camera->getDerivedPosition();
    const Ogre::Vector3 cameraDirection = camera->getDerivedDirection();
    const float altitude = cameraPosition.z / 1000.0f; // km
    const float sunlightMultiplier = m_View.GetSunlightMultiplier();
    const SkyRedrawState current = ReadSkyRedrawState(*sky, ambientWashout, ambientFilter, sunlightMultiplier);
    const bool changed = SkyNeedsRedraw(m_StoredSky, current, alwaysDraw);

    if (changed && m_View.GetAutoUpdateLighting()) {
        m_View.Relight();
        m_StoredSky.lightingChecksum = current.lightingChecksum;
        InitShaders();
        const float exposure = m_View.GetHDR() ? options.GetSkyBrightness() / options.GetHDRDivisor()
                                               : options.GetSunlightMultiplier() * options.GetSkyBrightness();
        SkyRendering::FillSkylight(view->GetTexture(OgreView::Skylight), sky, exposure, ambientWashout, ambientFilter,
                                   altitude, m_AverageSkyColour);
        SkyRendering::FillSecondaryLight(view->GetTexture(OgreView::SecondaryLight), sky);
        m_StoredSky.skyTimeSeconds = current.skyTimeSeconds;
        m_StoredSky.sunlightMultiplier = current.sunlightMultiplier;
        SkyRendering::RecompileFragmentProgram(SkyRendering::FastSkyDome);
        SkyRendering::RecompileFragmentProgram(SkyRendering::SuperFastSkyDome);
        if (m_View.GetShowMoon() && lensFlare) {
            float azimuth = 0.0f;
            float elevation = 0.0f;
            sky->GetMoonPosition(azimuth, elevation);
            const sky::float4 toMoon = sky::DirectionFromMoonAngles(azimuth, elevation);
            lensFlare->SetMoonOffset(10000.0f * Ogre::Vector3(toMoon.x, toMoon.y, toMoon.z));
        }
        m_View.m_ImageExporter->MakeCubeMapBlueSky();
        if (superFastDome) {
            superFastSkyRefreshPosition = 0;
            SkyRendering::RefreshSuperFastSky(view->GetTexture(OgreView::SuperFastSky), sky, sunlightMultiplier,
                                              std::max(0.0f, altitude), superFastSkyRefreshPosition);
        }
        if (!alwaysDraw)
            m_View.m_SkyRebuild = true;
        m_View.Redraw();
    } else {
        if (superFastDome) {
            if (changed && !alwaysDraw)
                superFastSkyRefreshPosition = 0;
            SkyRendering::RefreshSuperFastSky(view->GetTexture(OgreView::SuperFastSky), sky, sunlightMultiplier,
                                              std::max(0.0f, altitude), superFastSkyRefreshPosition);
        } else if (alwaysDraw)
            SkyRendering::RefreshFastSkyRow(view->GetTexture(OgreView::FastSky), sky, sunlightMultiplier, altitude,
                                            fastSkyRefreshPosition);
        if (changed && !alwaysDraw) {
            m_StoredSky = current;
            if (!(m_View.GetRealTimeClouds() && superFastDome))
                m_View.m_SkyRebuild = true;
        }
    }

    FillGroundLight(*sky, sunlightMultiplier, altitude);
    // A ground switched on or off closes or opens the bottom of a dome that is shown.
    for (Ogre::SceneManager* sceneManager : {view->GetMainSceneManager(), view->GetSkyboxSceneManager()})
        if (sceneManager && sceneManager->isSkyDomeEnabled() && sceneManager->isSkyPlaneEnabled() != sky->GetGround())
            SkyRendering::ShowGroundPlane(sceneManager, superFastDome, sky->GetGround());
    for (Ogre::SceneManager* sceneManager : {view->GetMainSceneManager(), view->GetSkyboxSceneManager()})
        SkyRendering::SetShaderCarriers(sceneManager, sky, cameraPosition, cameraDirection, m_AverageSkyColour,
                                        sunlightMultiplier);
    if (lensFlare) {
        const sky::float4 radiance = sky->GetLocalRadiance(altitude);
        const float scale = sunlightMultiplier * m_View.GetSunFlareBrightness() * 0.1f;
        lensFlare->SetColour(Ogre::ColourValue(radiance.x * scale, radiance.y * scale, radiance.z * scale, 1.0f));
    }
}

} // namespace velk::visual::ogreimplementation
