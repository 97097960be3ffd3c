#include "visual/ogreimplementation/OgreImageExporter.h"
#include "base/TextFunctions.h"

#include "base/FloatToInteger.h"
#include "sky/TextureGenerator.h"
#include "visual/ogreimplementation/OgreCloudInterface.h"
#include "visual/ogreimplementation/OgreDebugObject.h"
#include "visual/ogreimplementation/OgreFrameListener.h"
#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreImageWriter.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreSkyPresenter.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewManualResourceLoader.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace velk::visual::ogreimplementation {

namespace {

const char* const CubeTextureName = "rttTex";
const char* const CubeCameraName = "rttTexCam";
const char* const ScreenshotTextureName = "screenshot";
const char* const ScreenshotCameraName = "screenshotCam";
const char* const HDRCompositor = "HDR";

// The faces in the order of SkyRendering::CubeFaceNames: where the camera looks, and its up for
// an export and for the stash. Exported faces keep the assembler's orientation (see the help
// book's cube-map page); stashed faces are upright pictures (the sides with the zenith up, the top
// with the south up, the bottom with the north up), as the sky box's cube texture takes them.
struct CubeFace {
    Ogre::Vector3 look;
    Ogre::Vector3 exportUp;
    Ogre::Vector3 stashUp;
};
const std::array<CubeFace, 6> CubeFaces = {{
    {Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Y},
    {Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_Y, Ogre::Vector3::NEGATIVE_UNIT_Y},
    {Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z},
    {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z},
    {Ogre::Vector3::UNIT_Y, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Z},
    {Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_Z},
}};

const math::Quaternion Identity{1.0f, 0.0f, 0.0f, 0.0f};

// A camera of that name in the scene manager (the existing one, or a new one) on a scene node of
// its own.
Ogre::Camera* FetchCamera(Ogre::SceneManager* sceneManager, const char* name) {
    Ogre::Camera* camera =
        sceneManager->hasCamera(name) ? sceneManager->getCamera(name) : sceneManager->createCamera(name);
    if (!camera->getParentSceneNode())
        sceneManager->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    return camera;
}

void DestroyCamera(Ogre::SceneManager* sceneManager, const char* name) {
    if (!sceneManager->hasCamera(name))
        return;
    Ogre::Camera* camera = sceneManager->getCamera(name);
    if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
        node->detachObject(camera);
        sceneManager->destroySceneNode(node);
    }
    sceneManager->destroyCamera(camera);
}

Ogre::Viewport* FirstViewport(Ogre::RenderTarget* target, Ogre::Camera* camera) {
    Ogre::Viewport* viewport = target->getNumViewports() > 0 ? target->getViewport(0) : target->addViewport(camera);
    viewport->setCamera(camera);
    viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
    viewport->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    viewport->setOverlaysEnabled(false);
    return viewport;
}

base::Result NotStarted(const std::string& path) { return base::Result::Failure(path, "the 3D view has not started"); }

} // namespace

OgreImageExporter::OgreImageExporter(OgreViewNode& view) : m_View(view) {}

OgreImageExporter::~OgreImageExporter() = default;

// ---------------------------------------------------------------------------------------------
// Screenshot

// An HDR file keeps the light above white: it is rendered into a float texture and never
// tone-mapped.
base::Result OgreImageExporter::Screenshot(const std::string& path, bool hdrFile) {
    OgreView* view = m_View.GetView();
    if (!view)
        return NotStarted(path);
    try {
        const unsigned samples = m_View.GetExportSamples();
        const Ogre::PixelFormat fileFormat = hdrFile ? Ogre::PF_FLOAT16_RGB : Ogre::PF_R8G8B8;
        // Frames to be averaged are drawn in float: each keeps what the 8-bit rounding would take.
        const bool floatRender = hdrFile || samples > 1;
        const Ogre::PixelFormat renderFormat = floatRender ? Ogre::PF_FLOAT16_RGBA : Ogre::PF_R8G8B8;
        const unsigned width = view->GetRenderWindow()->getWidth();
        const unsigned height = view->GetRenderWindow()->getHeight();
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        Ogre::TexturePtr texture = textures.getByName(ScreenshotTextureName, "General");
        if (texture && (texture->getWidth() != width || texture->getHeight() != height ||
                        Ogre::PixelUtil::isFloatingPoint(texture->getFormat()) != floatRender)) {
            textures.remove(texture);
            texture.reset();
        }
        if (!texture)
            texture = textures.createManual(ScreenshotTextureName, "General", Ogre::TEX_TYPE_2D, width, height, 0,
                                            renderFormat, Ogre::TU_RENDERTARGET, view->GetLoader());

        Ogre::SceneManager* sceneManager = view->GetMainSceneManager();
        Ogre::Camera* camera = FetchCamera(sceneManager, ScreenshotCameraName);
        const Ogre::Camera* viewCamera = view->GetCamera();
        camera->setNearClipDistance(viewCamera->getNearClipDistance());
        camera->setFarClipDistance(viewCamera->getFarClipDistance());
        camera->setAspectRatio(viewCamera->getAspectRatio());
        camera->setFOVy(viewCamera->getFOVy());
        camera->getParentSceneNode()->setOrientation(viewCamera->getDerivedOrientation());
        camera->getParentSceneNode()->setPosition(viewCamera->getDerivedPosition());

        Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
        Ogre::Viewport* viewport = FirstViewport(target, camera);
        viewport->setMaterialScheme("HDR");

        // An 8-bit picture of an HDR view is tone-mapped as the screen shows it, with a compositor
        // and listener of its own.
        Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
        std::unique_ptr<OgreHDRListener> listener;
        if (m_View.GetHDR() && !hdrFile && compositors.resourceExists(HDRCompositor)) {
            const Ogre::CompositorChain::Instances& chain =
                compositors.getCompositorChain(viewport)->getCompositorInstances();
            Ogre::CompositorInstance* instance =
                chain.empty() ? compositors.addCompositor(viewport, HDRCompositor) : chain.front();
            if (instance) {
                listener = std::make_unique<OgreHDRListener>();
                listener->Attach(instance);
                listener->InitBloomTaps(instance);
                listener->SetViewportSize(static_cast<int>(width), static_cast<int>(height));
                if (const representation::ShaderOptions* options = m_View.GetShaderOptions())
                    listener->SetExposure(options->GetSunlightMultiplier());
                compositors.setCompositorEnabled(viewport, HDRCompositor, true);
            }
        }
        base::Result written;
        if (samples > 1 && listener) {
            // Tone-mapped by the compositor: its running mean takes the frames before the tone
            // map, as the view's own refinement does, and the last frame shows the mean.
            for (unsigned k = 0; k < samples; ++k) {
                m_View.SetCloudJitterOffset(OgreViewNode::JitterOffsetOfFrame(k));
                listener->SetAccumulationWeight(1.0f / static_cast<float>(k + 1));
                target->update();
            }
            m_View.SetCloudJitterOffset(0.0f);
            written = WriteTextureToFile(texture, path, fileFormat);
        } else if (samples > 1) {
            written = WriteMeanOfFrames(
                texture, samples,
                [&](unsigned) {
                    target->update();
                    return base::Result();
                },
                path, fileFormat);
        } else {
            target->update();
            written = WriteTextureToFile(texture, path, fileFormat);
        }

        if (listener) {
            listener.reset();
            compositors.setCompositorEnabled(viewport, HDRCompositor, false);
            compositors.removeCompositor(viewport, HDRCompositor);
            compositors.removeCompositorChain(viewport);
        }
        target->removeAllViewports();
        textures.remove(texture);
        DestroyCamera(sceneManager, ScreenshotCameraName);
        return written;
    } catch (const Ogre::Exception& error) {
        // A screenshot that cannot be made leaves no file; the view goes on.
        return base::Result::Failure(path, error.getDescription());
    }
}

// ---------------------------------------------------------------------------------------------
// Sky gradient

// The gradient is computed straight into memory: 8-bit for image types, floats for HDR files (of
// whatever width; the codec writes 32-bit floats).
base::Result OgreImageExporter::SaveSkyTexture(const std::string& path, unsigned rows, unsigned columns,
                                               unsigned /*bits*/) {
    const representation::ShaderOptions* options = m_View.GetShaderOptions();
    sky::SkyInterface* sky = m_View.GetSky();
    if (!options)
        return base::Result::Failure(path, "the view has no shader options");
    if (!sky)
        return base::Result::Failure(path, "the view has no sky");
    if (rows == 0 || columns == 0)
        return base::Result::Failure(path, "the gradient needs at least one row and one column");
    const bool hdr = path.find(".hdr") != std::string::npos;
    const std::size_t texels = static_cast<std::size_t>(rows) * columns;
    std::vector<float> colours(texels * 4);
    if (hdr) {
        // Linear sky colour at the HDR exposure: sunlight multiplier × HDR divisor.
        const float exposure = options->GetSunlightMultiplier() * options->GetHDRDivisor();
        sky::TextureGenerator::Make2DSkyImage(sky, static_cast<int>(rows), static_cast<int>(columns), colours.data(),
                                              sky::TextureGenerator::RGBA, exposure, true, 0.0f);
        return WritePixelsToFile(Ogre::PixelBox(columns, rows, 1, Ogre::PF_FLOAT32_RGBA, colours.data()), path,
                                 Ogre::PF_FLOAT32_RGB);
    }
    // An 8-bit gradient shows the sky as the view puts it on screen: the sky colour times the
    // sunlight multiplier, tone-mapped by 1 − e^(−x) with HDR on (the "HDR" compositor's last pass)
    // or clipped at white without it.
    sky::TextureGenerator::Make2DSkyImage(sky, static_cast<int>(rows), static_cast<int>(columns), colours.data(),
                                          sky::TextureGenerator::RGBA, options->GetSunlightMultiplier(), true, 0.0f);
    const bool toneMapped = m_View.GetHDR();
    std::vector<std::uint8_t> memory(texels * 4);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        const float exposed = std::max(colours[i], 0.0f);
        const float shown = i % 4 == 3 ? 1.0f : toneMapped ? 1.0f - std::exp(-exposed) : std::min(exposed, 1.0f);
        memory[i] = static_cast<std::uint8_t>(base::TruncatedWithin(std::round(255.0f * shown), 0, 255));
    }
    const bool tga = path.find(".tga") != std::string::npos;
    return WritePixelsToFile(Ogre::PixelBox(columns, rows, 1, Ogre::PF_BYTE_RGBA, memory.data()), path,
                             tga ? Ogre::PF_R8G8B8A8 : Ogre::PF_R8G8B8);
}

// ---------------------------------------------------------------------------------------------
// Cube maps

base::Result OgreImageExporter::SaveCloudTexture(const std::string& path, bool includeSkyColour, bool hdr,
                                                 float exposure, bool includeSun) {
    std::string file = path;
    if (base::FileNameExtension(file).empty())
        file += hdr ? ".hdr" : ".tga";
    return GenerateSkyTexture(includeSkyColour, !m_View.GetRealTimeClouds(), hdr, exposure, includeSun, file,
                              m_View.GetSkyTextureSize(), false);
}

// The real-time cube-map sky shows the cloudless sky from the "empty_sky_" files; only that mode
// needs it rendered, and a render never starts another from the hooks it runs.
void OgreImageExporter::MakeCubeMapBlueSky() {
    if (!m_View.GetCubeMapSky() || !m_View.HasView())
        return;
    if (m_View.GetRealTimeClouds() && !m_RenderingCube) {
        m_RenderingBlueSky = true;
        const base::Result stashed =
            GenerateSkyTexture(true, false, m_View.GetHDR(), 1.0f, false, std::string(), 0, true);
        m_RenderingBlueSky = false;
        if (!stashed)
            Ogre::LogManager::getSingleton().logWarning("The cloudless sky was not stashed: " + stashed.Message());
    }
    m_View.m_SkyPresenter->RestoreStashedSkyCube();
}

// The clouds of a cube render are built with CubeLayers slices out to MaxCloudDistance, seen from
// the view camera; the faces are written as rendered (the exposure argument scales nothing). Every
// temporary setting goes back afterwards, the clouds are rebuilt for the view and the next frame
// remakes the sky textures.
base::Result OgreImageExporter::GenerateSkyTexture(bool includeSkyColour, bool includeClouds, bool hdr,
                                                   float /*exposure*/, bool includeSun, std::string path, unsigned size,
                                                   bool stash) {
    OgreView* view = m_View.GetView();
    if (!view)
        return NotStarted(path);
    if (m_RenderingCube)
        return base::Result::Failure(path, "another cube map is being rendered");
    if (size == 0)
        size = m_View.GetSkyTextureSize();
    const OgreViewNode::skyRenderOption renderOption = m_View.GetSkyRenderOption();
    m_View.SetSkyRenderOption(includeClouds ? OgreViewNode::SkyRenderCubeMap : OgreViewNode::SkyRenderLive);

    const bool showOSD = m_View.GetShowOSD();
    m_View.SetShowOSD(false);
    if (OgreFrameListener* listener = m_View.m_Loop.GetFrameListener())
        listener->ShowDebugOverlay(false);
    representation::ShaderOptions* options = m_View.GetShaderOptions();
    if (!options) {
        // Nothing to render: the view is left as it was.
        m_View.SetShowOSD(showOSD);
        m_View.ChangedShowFrameStats();
        m_View.SetSkyRenderOption(renderOption);
        return base::Result::Failure(path, "the view has no shader options");
    }

    m_RenderingCube = true;
    const bool realTimeClouds = m_View.GetRealTimeClouds();
    m_View.SetRealTimeClouds(false);
    const math::Vector3 p = m_View.CameraPosition();
    const float sunlightMultiplier = options->GetSunlightMultiplier();
    sky::SkyInterface* sky = m_View.GetSky();
    {
        const float multiplier = m_View.GetSunlightMultiplier();
        for (OgreCloud* link : m_View.CloudLinks()) {
            OgreCloudInterface* renderer = link->renderer;
            if (!renderer)
                continue;
            if (includeClouds)
                renderer->InvalidateTextures();
            renderer->BuildGeometry(p, link->cloud, m_View.RaytraceClouds(), false, m_View.GetAnimatedClouds(),
                                    static_cast<unsigned>(m_View.GetCubeLayers()), m_View.GetMaxCloudDistance());
            if (sky)
                renderer->UpdateForView(p, Identity, link->cloud, sky, multiplier, m_View.GetVerticalFoV(),
                                        m_View.GetHorizontalFoV());
        }
    }
    // The cube geometry is what the faces show: the rebuild the real-time switch asked for waits.
    m_View.Setclouds_need_rebuild(false);

    ShowDebugLines(false);

    Ogre::SceneManager* skybox = view->GetSkyboxSceneManager();
    if (includeSkyColour)
        SkyRendering::ShowDome(skybox, m_View.GetSuperFastSkyDome(), sky && sky->GetGround());
    else
        SkyRendering::HideDomes(skybox);

    const bool hdrSetting = m_View.GetHDR();
    m_View.SetHDR(hdr);
    m_View.m_SkyPresenter->RemakeFastSky();

    m_CubeSkyColour = includeSkyColour;
    const base::Result rendered = CreateSkyCube(path, hdr, includeSun, size, stash);
    m_CubeSkyColour = true;

    options->SetSunlightMultiplier(sunlightMultiplier);
    m_View.SetHDR(hdrSetting);
    m_View.SetRealTimeClouds(realTimeClouds);
    m_RenderingCube = false;

    const bool texturesLost = view->GetTexturesLost();
    {
        const math::Vector3 camera = m_View.CloudCameraPosition();
        const float multiplier = m_View.GetSunlightMultiplier();
        for (OgreCloud* link : m_View.CloudLinks()) {
            OgreCloudInterface* renderer = link->renderer;
            if (!renderer)
                continue;
            renderer->BuildGeometry(camera, link->cloud, m_View.RaytraceClouds(), m_View.GetRealTimeClouds(),
                                    m_View.GetAnimatedClouds(), static_cast<unsigned>(m_View.GetCloudLayers()),
                                    m_View.GetMaxCloudDistance());
            if (sky && !texturesLost)
                renderer->UpdateForView(camera, Identity, link->cloud, sky, multiplier, m_View.GetVerticalFoV(),
                                        m_View.GetHorizontalFoV());
        }
    }
    m_View.RebuildClouds();

    m_View.ChangedShowFrameStats();
    ShowDebugLines(true);
    if (!texturesLost)
        m_View.Setclouds_need_render(false);
    m_View.SetShowOSD(showOSD);
    m_View.m_SkyPresenter->RestoreStashedSkyCube();
    m_View.Redraw();

    m_View.SetSkyRenderOption(renderOption);
    m_View.m_SkyRebuild = true;
    return rendered;
}

void OgreImageExporter::ShowDebugLines(bool visible) {
    for (graph::meta::Node* node : m_View.m_DebugSources.GetNodes())
        if (OgreDebug* link = m_View.m_DebugSources.GetLink(node); link && link->sceneNode)
            link->sceneNode->setVisible(visible, true);
}

// The faces are rendered and written in the order of SkyRendering::CubeFaceNames; the first that
// cannot be made ends the render (the faces written before stay) and is the one the result names.
base::Result OgreImageExporter::CreateSkyCube(std::string path, bool hdr, bool includeSun, unsigned size, bool stash) {
    OgreView* view = m_View.GetView();
    if (!view)
        return NotStarted(path);
    auto frame = m_View.m_Loop.LockFrame();
    if (!frame.owns_lock())
        return base::Result::Failure(path, "the view is busy drawing");
    if (size == 0)
        size = m_View.GetSkyTextureSize();

    const Ogre::Vector3 c = view->GetCamera()->getDerivedPosition();
    m_View.DoRebuildCloudsIfNecessary();

    std::string base;
    std::string extension;
    if (stash) {
        base = m_RenderingBlueSky ? m_View.TexturePath("empty_sky_") : m_View.m_StashPath;
        extension = hdr ? ".hdr" : ".tga";
    } else {
        extension = base::FileNameExtension(path);
        base = path.substr(0, path.size() - extension.size()) + "_";
        if (hdr)
            extension = ".hdr";
    }
    const Ogre::PixelFormat saveFormat =
        hdr ? Ogre::PF_FLOAT16_RGB : (base::EndsWith(extension, ".tga") ? Ogre::PF_R8G8B8A8 : Ogre::PF_R8G8B8);

    Ogre::RenderWindow* window = view->GetRenderWindow();
    window->setActive(false);
    graph::standardnodes::ShowProgressInterface* progress = m_View.GetResourceInterface();
    if (progress)
        progress->StartProgress(&m_View, "Rendering Cubemap");

    Ogre::SceneManager* skybox = view->GetSkyboxSceneManager();
    OgreLensFlare* lensFlare = m_View.m_LensFlare.get();
    base::Result result;
    std::string file = base + SkyRendering::CubeFaceNames[0] + extension;
    try {
        // The stash the view shows is drawn once; exported faces are averaged (in float) as set.
        const unsigned samples = stash ? 1u : m_View.GetExportSamples();
        const bool floatRender = hdr || samples > 1;
        const Ogre::PixelFormat wanted = floatRender ? Ogre::PF_FLOAT16_RGBA : Ogre::PF_R8G8B8A8;
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        Ogre::TexturePtr texture = textures.getByName(CubeTextureName, "General");
        if (texture && (!m_CubeTextureRemover || texture->getWidth() != size || texture->getHeight() != size ||
                        Ogre::PixelUtil::isFloatingPoint(texture->getFormat()) != floatRender)) {
            // The remover of an earlier texture of this view goes first: it removes by name.
            m_CubeTextureRemover.reset();
            if (textures.resourceExists(CubeTextureName, "General"))
                textures.remove(CubeTextureName, "General");
            texture.reset();
        }
        if (!texture) {
            texture = textures.createManual(CubeTextureName, "General", Ogre::TEX_TYPE_2D, size, size, 0, wanted,
                                            Ogre::TU_RENDERTARGET, view->GetLoader());
            m_CubeTextureRemover = std::shared_ptr<void>(nullptr, [](void*) {
                if (Ogre::TextureManager* manager = Ogre::TextureManager::getSingletonPtr())
                    if (manager->resourceExists(CubeTextureName, "General"))
                        manager->remove(CubeTextureName, "General");
            });
        }
        Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();

        Ogre::Camera* camera = FetchCamera(skybox, CubeCameraName);
        camera->setNearClipDistance(view->GetCamera()->getNearClipDistance());
        camera->setFarClipDistance(view->GetCamera()->getFarClipDistance());
        camera->setAspectRatio(1.0f);
        camera->setFOVy(Ogre::Degree(90.0f));
        Ogre::SceneNode* node = camera->getParentSceneNode();

        if (includeSun && lensFlare) {
            lensFlare->MoveTo(camera, skybox);
            lensFlare->SetOcclusionTest(false);
        }
        Ogre::Viewport* viewport = FirstViewport(target, camera);
        if (!m_CubeSkyColour)
            viewport->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));
        if (hdr)
            viewport->setMaterialScheme("HDR");
        m_View.ChangedProfiling();

        for (std::size_t i = 0; i < CubeFaces.size(); ++i) {
            file = base + SkyRendering::CubeFaceNames[i] + extension;
            if (progress && progress->IsCancelled(&m_View)) {
                result = base::Result::Cancelled(file);
                break;
            }
            const CubeFace& face = CubeFaces[i];
            node->setFixedYawAxis(true, stash ? face.stashUp : face.exportUp);
            node->setPosition(c);
            node->lookAt(c + face.look, Ogre::Node::TS_WORLD);
            if (includeSun && lensFlare) {
                lensFlare->SetHidden(false);
                lensFlare->Update();
                if (Ogre::BillboardSet* burst = lensFlare->GetBurst())
                    for (int b = 0; b < burst->getNumBillboards(); ++b)
                        burst->getBillboard(b)->setColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));
            }
            // Each frame of the face, drawn; the render can be cancelled between the frames of an
            // average. The progress moves in twelfths: the face drawn, the face written.
            const auto drawFace = [&](unsigned sample) {
                if (sample > 0 && progress && progress->IsCancelled(&m_View))
                    return base::Result::Cancelled(file);
                Ogre::Root::getSingleton().renderOneFrame();
                if (progress && sample + 1 == samples)
                    progress->SetProgress(&m_View, static_cast<float>(2 * i + 1) / 12.0f);
                if (view->GetTexturesLost())
                    return base::Result::Failure(file, "the engine lost the rendered picture");
                return base::Result();
            };
            if (samples > 1) {
                result = WriteMeanOfFrames(texture, samples, drawFace, file, saveFormat);
            } else {
                result = drawFace(0);
                if (result)
                    result = WriteTextureToFile(texture, file, saveFormat);
            }
            if (!result)
                break;
            if (progress)
                progress->SetProgress(&m_View, static_cast<float>(2 * i + 2) / 12.0f);
        }
        target->removeAllViewports();
    } catch (const Ogre::Exception& error) {
        // The faces written so far stay; everything below is put back.
        result = base::Result::Failure(file, error.getDescription());
    }
    DestroyCamera(skybox, CubeCameraName);

    if (includeSun && lensFlare) {
        lensFlare->MoveTo(view->GetCamera(), view->GetMainSceneManager());
        lensFlare->SetOcclusionTest(true);
    }
    window->setActive(true);
    if (progress)
        progress->EndProgress(&m_View);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Averaged frames

base::Result OgreImageExporter::WriteMeanOfFrames(const Ogre::TexturePtr& texture, unsigned samples,
                                                  const std::function<base::Result(unsigned)>& draw,
                                                  const std::string& file, Ogre::PixelFormat fileFormat) {
    const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
    const std::size_t width = buffer->getWidth();
    const std::size_t height = buffer->getHeight();
    std::vector<float> frame(width * height * 4);
    std::vector<float> sum(frame.size(), 0.0f);
    base::Result drawn;
    try {
        for (unsigned k = 0; k < samples && drawn; ++k) {
            m_View.SetCloudJitterOffset(OgreViewNode::JitterOffsetOfFrame(k));
            drawn = draw(k);
            if (!drawn)
                break;
            buffer->blitToMemory(Ogre::PixelBox(width, height, 1, Ogre::PF_FLOAT32_RGBA, frame.data()));
            for (std::size_t v = 0; v < sum.size(); ++v)
                sum[v] += frame[v];
        }
    } catch (const Ogre::Exception& error) {
        drawn = base::Result::Failure(file, error.getDescription());
    }
    m_View.SetCloudJitterOffset(0.0f);
    if (!drawn)
        return drawn;

    const float scale = 1.0f / static_cast<float>(samples);
    if (Ogre::PixelUtil::isFloatingPoint(ImageFileFormat(file, fileFormat))) {
        for (float& v : sum)
            v *= scale;
        return WritePixelsToFile(Ogre::PixelBox(width, height, 1, Ogre::PF_FLOAT32_RGBA, sum.data()), file, fileFormat);
    }
    // Rounded to the nearest level once, after the average (the engine's own conversion truncates).
    std::vector<std::uint8_t> levels(sum.size());
    for (std::size_t v = 0; v < sum.size(); ++v)
        levels[v] = static_cast<std::uint8_t>(base::TruncatedWithin(std::round(255.0f * sum[v] * scale), 0, 255));
    return WritePixelsToFile(Ogre::PixelBox(width, height, 1, Ogre::PF_BYTE_RGBA, levels.data()), file, fileFormat);
}

} // namespace velk::visual::ogreimplementation
