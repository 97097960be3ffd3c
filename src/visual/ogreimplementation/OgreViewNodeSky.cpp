// The sky side of the view: setting the sky up, the per-frame sky update (textures, shader
// carriers, flare colour), the dome or sky-box choice and the stashed cube map.
#include "visual/ogreimplementation/OgreViewNode.h"

#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreCamera.h>
#include <OgreColourValue.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>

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

void OgreViewNode::InitNode(Node*, sky::SkyInterface*) { InitSky(); }

void OgreViewNode::InitSky() {
    OgreView* view = GetView();
    if (!m_Sky.Get() || !view)
        return;
    Ogre::SceneManager* main = view->GetMainSceneManager();
    if (m_SkyRenderOption == SkyRenderLive) {
        SkyRendering::HideSkyBox(main, SkyRendering::GeneratedSkyBox);
        ChangedSuperFastSkyDome();
    } else {
        SkyRendering::ShowSkyBox(main, SkyRendering::GeneratedSkyBox);
        SkyRendering::HideDomes(view->GetSkyboxSceneManager());
    }
    CreateSkyLookup();
}

// The skybox scene manager's dome gives cube renders their sky colour; the main one's is the live
// sky.
void OgreViewNode::ChangedSuperFastSkyDome() {
    OgreView* view = GetView();
    if (!view || m_SkyRenderOption == SkyRenderCubeMap)
        return;
    SkyRendering::HideSkyBox(view->GetSkyboxSceneManager(), SkyRendering::GeneratedSkyBox);
    SkyRendering::HideSkyBox(view->GetMainSceneManager(), SkyRendering::GeneratedSkyBox);
    SkyRendering::ShowDome(view->GetSkyboxSceneManager(), m_SuperFastSkyDome);
    SkyRendering::ShowDome(view->GetMainSceneManager(), m_SuperFastSkyDome);
}

void OgreViewNode::CreateSkyLookup() {
    if (OgreView* view = GetView())
        SkyRendering::FillSkyLookup(view->GetTexture(OgreView::SkyLookup), m_Sky.Get());
}

// In raytrace mode the shader marches the sky nearer than the clouds itself: the texture holds
// the in-scatter beyond them, computed with twice the steps.
void OgreViewNode::RemakeFastSky() {
    OgreView* view = GetView();
    sky::SkyInterface* sky = m_Sky.Get();
    if (!view || !sky)
        return;
    const bool raytrace = RaytraceClouds();
    const float startDistance = raytrace ? m_MaxCloudDistance * 0.001f : 0.0f; // km
    SkyRendering::FillFastSky(view->GetTexture(OgreView::FastSky), sky, GetSunlightMultiplier(),
                              CameraPosition().z / 1000.0f, raytrace, startDistance);
    m_SkyChecksum = sky->GetAtmosphericChecksum();
}

void OgreViewNode::RestoreStashedSkyCube() {
    if (!HasView())
        return;
    if (!m_RealTimeClouds)
        m_StashPath = TexturePath("stash_");
    else if (m_CubeMapSky)
        m_StashPath = TexturePath("empty_sky_");
    SkyRendering::RestoreStashedSkyCube(m_StashPath, m_HDR);
}

void OgreViewNode::InitShaders() {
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

bool OgreViewNode::CheckForRedraw() const {
    const sky::SkyInterface* sky = m_Sky.Get();
    if (!sky || !m_ShaderOptions.Get())
        return false;
    return SkyNeedsRedraw(m_StoredSky,
                          ReadSkyRedrawState(*sky, m_AmbientWashout, m_AmbientFilter, GetSunlightMultiplier()),
                          m_AlwaysDraw);
}

// The sky update, on every frame: when the sky or its lighting changed, the clouds are relit and
// the sky textures remade; otherwise the dome texture is refreshed a little at a time. Every frame
// hands the sky's parameters to the shaders through the lights and fog of both scene managers.
//
// A view that draws only on demand shows the frame right after a change for a long time: the 1D
// dome texture is filled whole for that frame (64 marches) rather than being left to the partial
// refreshes of later updates, which draw nothing.
void OgreViewNode::HandleNode(Node*, sky::SkyInterface* sky) {
    OgreView* view = GetView();
    if (!view)
        return;
    if (!m_ShaderOptions.Get())
        AddChild(new representation::ShaderOptions(representation::ShaderOptions::DefaultName));
    const representation::ShaderOptions& options = *m_ShaderOptions.Get();
    if (m_HDRListener)
        m_HDRListener->SetExposure(options.GetSunlightMultiplier());

    const Ogre::Camera* camera = view->GetCamera();
    const Ogre::Vector3 cameraPosition = camera->getDerivedPosition();
    const Ogre::Vector3 cameraDirection = camera->getDerivedDirection();
    const float altitude = cameraPosition.z / 1000.0f; // km
    const float sunlightMultiplier = GetSunlightMultiplier();
    const SkyRedrawState current = ReadSkyRedrawState(*sky, m_AmbientWashout, m_AmbientFilter, sunlightMultiplier);
    const bool changed = SkyNeedsRedraw(m_StoredSky, current, m_AlwaysDraw);

    if (changed && m_AutoUpdateLighting) {
        Relight();
        m_StoredSky.lightingChecksum = current.lightingChecksum;
        InitShaders();
        const float exposure = m_HDR ? options.GetSkyBrightness() / options.GetHDRDivisor()
                                     : options.GetSunlightMultiplier() * options.GetSkyBrightness();
        SkyRendering::FillSkylight(view->GetTexture(OgreView::Skylight), sky, exposure, m_AmbientWashout,
                                   m_AmbientFilter, altitude, m_AverageSkyColour);
        SkyRendering::FillSecondaryLight(view->GetTexture(OgreView::SecondaryLight), sky);
        m_StoredSky.skyTimeSeconds = current.skyTimeSeconds;
        m_StoredSky.sunlightMultiplier = current.sunlightMultiplier;
        SkyRendering::RecompileFragmentProgram(SkyRendering::FastSkyDome);
        SkyRendering::RecompileFragmentProgram(SkyRendering::SuperFastSkyDome);
        if (m_ShowMoon && m_LensFlare) {
            float azimuth = 0.0f;
            float elevation = 0.0f;
            sky->GetMoonPosition(azimuth, elevation);
            m_LensFlare->SetMoonOffset(10000.0f * Ogre::Vector3(std::sin(azimuth) * std::cos(elevation),
                                                                std::cos(azimuth) * std::cos(elevation),
                                                                std::sin(elevation)));
        }
        MakeCubeMapBlueSky();
        if (m_SuperFastSkyDome) {
            superFastSkyRefreshPosition = 0;
            SkyRendering::RefreshSuperFastSky(view->GetTexture(OgreView::SuperFastSky), sky, sunlightMultiplier,
                                              std::max(0.0f, altitude), superFastSkyRefreshPosition);
        }
        if (!m_AlwaysDraw)
            m_SkyRebuild = true;
        Redraw();
    } else {
        if (m_SuperFastSkyDome) {
            if (changed && !m_AlwaysDraw)
                superFastSkyRefreshPosition = 0;
            SkyRendering::RefreshSuperFastSky(view->GetTexture(OgreView::SuperFastSky), sky, sunlightMultiplier,
                                              std::max(0.0f, altitude), superFastSkyRefreshPosition);
        } else if (m_AlwaysDraw)
            SkyRendering::RefreshFastSkyRow(view->GetTexture(OgreView::FastSky), sky, sunlightMultiplier, altitude,
                                            fastSkyRefreshPosition);
        if (changed && !m_AlwaysDraw) {
            m_StoredSky = current;
            if (!(m_RealTimeClouds && m_SuperFastSkyDome))
                m_SkyRebuild = true;
        }
    }

    for (Ogre::SceneManager* sceneManager : {view->GetMainSceneManager(), view->GetSkyboxSceneManager()})
        SkyRendering::SetShaderCarriers(sceneManager, sky, cameraPosition, cameraDirection, m_AverageSkyColour,
                                        sunlightMultiplier);
    if (m_LensFlare) {
        const sky::float4 radiance = sky->GetLocalRadiance(altitude);
        const float scale = sunlightMultiplier * m_SunFlareBrightness * 0.1f;
        m_LensFlare->SetColour(Ogre::ColourValue(radiance.x * scale, radiance.y * scale, radiance.z * scale, 1.0f));
    }
}

} // namespace velk::visual::ogreimplementation
