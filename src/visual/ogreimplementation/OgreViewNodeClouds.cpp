// The cloud side of the view: the ladder of cloud work (regenerate → relight → rebuild/render →
// redraw), the cloud links and their renderers, and which scene manager draws the clouds.
#include "visual/ogreimplementation/OgreViewNode.h"

#include "base/ExceptionReason.h"

#include "visual/ogreimplementation/OgreCameraController.h"
#include "visual/ogreimplementation/OgreCloudObject.h"
#include "visual/ogreimplementation/OgreImageExporter.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreOSDObject.h"
#include "visual/ogreimplementation/OgreSkyPresenter.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>

namespace velk::visual::ogreimplementation {

namespace {

// The integer part of the sum of the six coordinates of the cloud box (metres). A box that moves
// or grows by a metre anywhere changes it.
long long ExtentSum(const clouds::CloudInterface& cloud) {
    math::Vector3 minimum;
    math::Vector3 maximum;
    cloud.GetExtents(minimum, maximum);
    const double sum = double(minimum.x) + minimum.y + minimum.z + maximum.x + maximum.y + maximum.z;
    return static_cast<long long>(sum);
}

// The three light-response values as one change detector: their bit patterns added as 32-bit
// integers.
std::uint32_t LightResponseChecksum(const clouds::CloudInterface& cloud) {
    return std::bit_cast<std::uint32_t>(cloud.GetLightResponse()) +
           std::bit_cast<std::uint32_t>(cloud.GetAnisotropicLight()) +
           std::bit_cast<std::uint32_t>(cloud.GetSecondaryResponse());
}

const math::Quaternion Identity{1.0f, 0.0f, 0.0f, 0.0f};

} // namespace

std::vector<OgreCloud*> OgreViewNode::CloudLinks() const {
    std::vector<OgreCloud*> links;
    for (Node* node : m_Clouds.GetNodes())
        if (OgreCloud* link = m_Clouds.GetLink(node); link && link->cloud)
            links.push_back(link);
    return links;
}

// ---------------------------------------------------------------------------------------------
// The ladder: each step implies the ones below it.

void OgreViewNode::Regenerate() {
    m_clouds_need_regen = true;
    Relight();
}

void OgreViewNode::Relight() {
    m_clouds_need_relight = true;
    Rerender();
}

void OgreViewNode::Rerender() {
    m_clouds_need_render = true;
    Redraw();
}

void OgreViewNode::RebuildClouds() { m_clouds_need_rebuild = true; }

void OgreViewNode::ChangedRaytrace() {
    RebuildClouds();
    m_SkyRebuild = true;
}

void OgreViewNode::ChangedMaxCloudDistance() { RebuildClouds(); }

void OgreViewNode::ChangedAnimatedClouds() {
    RebuildClouds();
    Redraw();
}

void OgreViewNode::ChangedCloudNoise() {
    for (OgreCloud* link : CloudLinks())
        if (link->renderer)
            link->renderer->Set2DNoise(m_Clouds2DNoise);
}

// ---------------------------------------------------------------------------------------------
// The work

void OgreViewNode::RegenerateClouds() {
    try {
        bool generated = true;
        for (OgreCloud* link : CloudLinks())
            generated = link->cloud->Generate() && generated;
        if (generated)
            m_clouds_need_regen = false;
        RelightClouds();
    } catch (...) {
        // A failed generation leaves the flags for the next try; the user sees the buttons still on.
        const std::string message = "The clouds could not be generated: " + base::CurrentExceptionReason();
        Ogre::LogManager::getSingleton().logError(message);
        std::cerr << message << std::endl;
    }
}

void OgreViewNode::RelightClouds() {
    const math::Vector3 camera = CloudCameraPosition();
    const math::Vector3 toSun = SunDirection();
    if (!m_ShaderOptions.Get())
        return;
    sky::SkyInterface* sky = m_Sky.Get();
    bool relit = true;
    for (OgreCloud* link : CloudLinks()) {
        relit = link->cloud->ReLight(toSun) && relit;
        OgreCloudInterface* renderer = link->renderer;
        if (!renderer)
            continue;
        renderer->InvalidateTextures();
        renderer->MakeTextures(link->cloud, GetResourceInterface(), this);
        renderer->BuildGeometry(camera, link->cloud, RaytraceClouds(), m_RealTimeClouds, m_AnimatedClouds,
                                static_cast<unsigned>(m_CloudLayers), m_MaxCloudDistance);
        if (!sky)
            continue;
        renderer->UpdateForView(camera, Identity, link->cloud, sky, GetSunlightMultiplier(), GetVerticalFoV(),
                                GetHorizontalFoV());
        if (m_AnimatedClouds)
            renderer->AdvanceTime(link->cloud, sky, m_CloudStepTimeHours, true);
    }
    if (relit)
        m_clouds_need_relight = false;
    Redraw();
}

void OgreViewNode::DoRebuildCloudsIfNecessary() {
    if (!m_ShaderOptions.Get() || !m_clouds_need_rebuild)
        return;
    m_CloudLayers = std::clamp(m_CloudLayers, 1, 255);
    const math::Vector3 camera = CloudCameraPosition();
    const float sunlightMultiplier = GetSunlightMultiplier();
    graph::standardnodes::ShowProgressInterface* progress = GetResourceInterface();
    sky::SkyInterface* sky = m_Sky.Get();
    for (OgreCloud* link : CloudLinks()) {
        // A cloud still being computed postpones the whole rebuild to a later frame.
        if (link->cloud->NeedsRecalculation())
            return;
        OgreCloudInterface* renderer = link->renderer;
        if (!renderer)
            continue;
        renderer->BuildGeometry(camera, link->cloud, RaytraceClouds(), m_RealTimeClouds, m_AnimatedClouds,
                                static_cast<unsigned>(m_CloudLayers), m_MaxCloudDistance);
        renderer->MakeTextures(link->cloud, progress, this);
        if (sky)
            renderer->UpdateForView(camera, Identity, link->cloud, sky, sunlightMultiplier, GetVerticalFoV(),
                                    GetHorizontalFoV());
    }
    m_clouds_need_rebuild = false;
    m_clouds_need_render = true;
    Redraw();
    if (m_RealTimeClouds && m_CubeMapSky)
        m_StashPath = TexturePath("empty_sky_");
}

// ---------------------------------------------------------------------------------------------
// Cloud links

void OgreViewNode::InitNode(Node* node, OgreCloud* link) {
    link->cloud = dynamic_cast<clouds::CloudInterface*>(node);
    if (!link->cloud)
        return;
    link->cloud->Generate();
    link->extentSum = ExtentSum(*link->cloud);
    RebuildClouds();
    if (HasView())
        CreateCloudObject(*link);
}

// The renderer of a cloud, drawn by the main scene manager when the clouds are drawn live and by
// the skybox scene manager when they go into the cube map. OGRE wants movable names unique within
// a scene manager, and a cloud may move between the two: every renderer is numbered.
void OgreViewNode::CreateCloudObject(OgreCloud& link) {
    static unsigned count = 0;
    link.object = std::make_unique<OgreCloudObject>("cloud" + std::to_string(++count));
    OgreCloudObject* object = link.object.get();
    link.renderer = object;
    m_CameraController->AddCloudTextLine(link);
    object->MakeTextures(link.cloud, GetResourceInterface(), this);
    object->BuildGeometry(CloudCameraPosition(), link.cloud, RaytraceClouds(), m_RealTimeClouds, m_AnimatedClouds,
                          static_cast<unsigned>(m_CloudLayers), m_MaxCloudDistance);
    object->Set2DNoise(m_Clouds2DNoise);
    PlaceCloudObject(link);
    ChangedSkyRenderOption();
    RebuildClouds();
    if (m_SkyRenderOption == SkyRenderCubeMap)
        RelightClouds();
}

// A fresh node at the origin under the root of the scene manager that draws the clouds now, in
// place of the one the cloud had.
void OgreViewNode::PlaceCloudObject(OgreCloud& link) {
    if (link.sceneNode) {
        link.sceneNode->detachObject(link.object.get());
        link.sceneNode->getCreator()->destroySceneNode(link.sceneNode);
        link.sceneNode = nullptr;
    }
    OgreView* view = GetView();
    Ogre::SceneManager* sceneManager =
        m_SkyRenderOption == SkyRenderLive ? view->GetMainSceneManager() : view->GetSkyboxSceneManager();
    link.sceneNode =
        sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    link.sceneNode->attachObject(link.object.get());
}

void OgreViewNode::DestroyCloudObject(OgreCloud& link) {
    if (link.sceneNode) {
        link.sceneNode->detachObject(link.object.get());
        link.sceneNode->getCreator()->destroySceneNode(link.sceneNode);
        link.sceneNode = nullptr;
    }
    link.renderer = nullptr;
    link.object.reset();
}

void OgreViewNode::RemovingNode(Node*, OgreCloud* link) { DestroyCloudObject(*link); }

void OgreViewNode::HandleNode(Node*, OgreCloud* link) {
    clouds::CloudInterface* cloud = link->cloud;
    OgreCloudInterface* renderer = link->renderer;
    if (!cloud || !renderer)
        return;
    if (OgreOSDObject* osd = m_CameraController->GetOSD())
        osd->SetTextLine(link->osdLine, "Realtime: %3g", static_cast<double>(renderer->GetStateBlend()));
    link->object->setVisible(m_ShowClouds);

    const long long extentSum = ExtentSum(*cloud);
    if (extentSum != link->extentSum) {
        RebuildClouds();
        link->extentSum = extentSum;
    }
    const std::uint32_t lightResponse = LightResponseChecksum(*cloud);
    if (link->lightResponseChecksum != lightResponse) {
        renderer->UpdateLightResponse(cloud);
        link->lightResponseChecksum = lightResponse;
    }
    if (m_SkyRebuild) {
        m_ImageExporter->MakeCubeMapBlueSky();
        m_SkyPresenter->RemakeFastSky();
        m_SkyRebuild = false;
    }
    DoRebuildCloudsIfNecessary();

    const math::Vector3 toSun = SunDirection();
    const math::Quaternion orientation = CameraOrientation();
    const bool live = m_SkyRenderOption == SkyRenderLive;
    const math::Vector3 camera = live || m_RealTimeClouds ? CameraPosition() : math::Vector3(0.0f, 0.0f, 0.0f);
    renderer->SetWind(m_WindVector);
    if (sky::SkyInterface* sky = m_Sky.Get())
        renderer->UpdateForView(camera, orientation, cloud, sky, GetSunlightMultiplier(), GetVerticalFoV(),
                                GetHorizontalFoV());
    // Live slices are shells around the viewer: they travel with the camera.
    if (live && !m_RealTimeClouds)
        link->sceneNode->setPosition(camera.x, camera.y, camera.z);

    // Cloud between the camera and the sun dims the flare.
    if (m_LensFlare) {
        math::Vector3 start = camera;
        start += renderer->GetPosition();
        const float pathLength = cloud->GetOpticalPathLength(start, toSun);
        m_LensFlare->SetVisibility(std::exp(-cloud->GetOpticalDensity() * pathLength));
    }
}

// ---------------------------------------------------------------------------------------------
// Where the clouds are drawn

void OgreViewNode::ChangedSkyRenderOption() {
    OgreView* view = GetView();
    if (!view)
        return;
    m_StashPath = TexturePath("stash_");
    for (OgreCloud* link : CloudLinks())
        if (link->object)
            PlaceCloudObject(*link);
    if (m_SkyRenderOption == SkyRenderCubeMap || m_CubeMapSky) {
        SkyRendering::HideDomes(view->GetMainSceneManager());
        SkyRendering::ShowSkyBox(view->GetMainSceneManager(), SkyRendering::GeneratedSkyBox);
    } else {
        ChangedSuperFastSkyDome();
    }
    ChangedShowFrameStats();
    Redraw();
    ChangedShowOSD();
}

void OgreViewNode::RealTimeCloudsChanged() {
    if (m_CubeMapSky) {
        m_SkyPresenter->RestoreStashedSkyCube();
        if (m_RealTimeClouds)
            m_ImageExporter->MakeCubeMapBlueSky();
    }
    m_SkyRebuild = true;
    RebuildClouds();
}

void OgreViewNode::ChangedCubeMapSky() {
    if (m_CubeMapSky) {
        m_SkyPresenter->RestoreStashedSkyCube();
        if (m_RealTimeClouds)
            m_ImageExporter->MakeCubeMapBlueSky();
    }
    ChangedSkyRenderOption();
}

void OgreViewNode::SetCloudJitterOffset(float offset) {
    for (OgreCloud* link : CloudLinks())
        if (link->renderer)
            link->renderer->SetJitterOffset(offset);
}

float OgreViewNode::JitterOffsetOfFrame(unsigned k) {
    const double offset = static_cast<double>(k) * 0.6180339887498949;
    return static_cast<float>(offset - std::floor(offset));
}

} // namespace velk::visual::ogreimplementation
