#include "visual/ogreimplementation/OgreView.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreEnumerationValues.h"
#include "visual/ogreimplementation/OgreViewManualResourceLoader.h"
#include "visual/ogreimplementation/X11Window.h"

#include <Bites/OgreBitesConfigDialog.h>
#include <Bites/OgreWindowEventUtilities.h>
#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreProfiler.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>
#include <Overlay/OgreOverlaySystem.h>

#include <filesystem>

namespace velk::visual::ogreimplementation {

const std::array<const char*, OgreView::SharedTextureCount> OgreView::SharedTextureNames = {
    "skylight", "secondary_light", "skylookup", "fastSkyTexture", "superFastSkyTexture", "groundLight"};

namespace {

struct SharedTextureLayout {
    Ogre::TextureType type;
    unsigned width;
    unsigned height;
    int ogre14PixelFormat;
};

// Sizes in texels. Formats as OGRE 1.4 numbers them: 28 8-bit RGBA, 25 32-bit float RGBA, 23
// 16-bit float RGBA.
constexpr std::array<SharedTextureLayout, OgreView::SharedTextureCount> SharedTextureLayouts = {{
    {Ogre::TEX_TYPE_1D, 16, 1, 28},
    {Ogre::TEX_TYPE_1D, 64, 1, 28},
    {Ogre::TEX_TYPE_2D, 128, 128, 25},
    {Ogre::TEX_TYPE_2D, 128, 128, 23},
    {Ogre::TEX_TYPE_1D, 64, 1, 23},
    {Ogre::TEX_TYPE_1D, 128, 1, 23},
}};
constexpr int SharedTextureUsageOgre14 = 6; // dynamic, write-only
constexpr unsigned DefaultMipmapCount = 5;

// resources.cfg: every section is a resource group, every entry "archive type = location". A
// relative location is taken from the data directory, so that the view does not depend on the
// working directory; a location that a previous view added already is not added twice.
void AddResourceLocations(const std::string& dataDirectory) {
    Ogre::ConfigFile resources;
    resources.load(dataDirectory + "resources.cfg", "\t:=", true);
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& [group, settings] : resources.getSettingsBySection()) {
        for (const auto& [archiveType, location] : settings) {
            std::string path = location;
            if (std::filesystem::path(location).is_relative())
                path = dataDirectory + location;
            if (!groups.resourceLocationExists(path, group))
                groups.addResourceLocation(path, archiveType, group, false);
        }
    }
}

// The render system comes from ogre.cfg, written once by Root::saveConfig, so no dialog appears.
// Only when that fails does the user get OGRE's configuration dialog, and only when there is a
// render system to choose (without one, a dialog cannot help).
void ShowConfigurationDialog(Ogre::Root& root) {
    if (root.getAvailableRenderers().empty())
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "No render system was loaded: check plugins.cfg",
                    "OgreView");
    if (!root.showConfigDialog(OgreBites::getNativeConfigDialog()))
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "The engine configuration was cancelled", "OgreView");
}

void InitialiseEngine(Ogre::Root& root) {
    if (root.isInitialised())
        return;
    if (!root.getRenderSystem() && !root.restoreConfig())
        ShowConfigurationDialog(root);
    try {
        root.initialise(false, "OGRE Render Window");
    } catch (const Ogre::Exception&) {
        ShowConfigurationDialog(root);
        root.initialise(false, "OGRE Render Window");
    }
}

} // namespace

OgreView::OgreView(int left, int top, int width, int height, const std::string& dataDirectory, bool noVSync,
                   unsigned long parentWindowHandle)
    : m_Loader(std::make_unique<OgreViewManualResourceLoader>(this)) {
    m_Number = OgreEngine::CountView();
    const std::string n = std::to_string(m_Number);
    Ogre::Root& root = OgreEngine::StartRoot(dataDirectory);
    m_PumpMessages = parentWindowHandle == 0;

    try {
        AddResourceLocations(dataDirectory);
        InitialiseEngine(root);
        OgreEngine::EnsureContextWindow();

        Ogre::NameValuePairList parameters;
        parameters["left"] = std::to_string(left);
        parameters["top"] = std::to_string(top);
        parameters["vsync"] = noVSync ? "false" : "true";
        parameters["useNVPerfHUD"] = "true";
        // parentWindowHandle rather than the deprecated externalWindowHandle: OGRE makes a child
        // X window of its own inside the host's and draws into that.
        if (parentWindowHandle != 0)
            parameters["parentWindowHandle"] = std::to_string(parentWindowHandle);
        m_RenderWindow = root.createRenderWindow("ogreView" + n, width, height, false, &parameters);
        if (m_PumpMessages) {
            OgreBites::WindowEventUtilities::_addRenderWindow(m_RenderWindow);
        } else {
            void* display = nullptr;
            unsigned long window = 0;
            m_RenderWindow->getCustomAttribute("XDISPLAY", &display);
            m_RenderWindow->getCustomAttribute("WINDOW", &window);
            NameX11Window(display, window, ViewWindowName);
        }

        m_MainSceneManager =
            root.createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "MainSceneManager" + n);
        m_SkyboxSceneManager =
            root.createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "SkyboxSceneManager" + n);
        // Overlays are drawn by the overlay system as a render-queue listener of each scene.
        m_MainSceneManager->addRenderQueueListener(OgreEngine::GetOverlaySystem());
        m_SkyboxSceneManager->addRenderQueueListener(OgreEngine::GetOverlaySystem());

        m_Camera = m_MainSceneManager->createCamera("PlayerCam" + n);
        m_CameraNode = m_MainSceneManager->getRootSceneNode()->createChildSceneNode();
        m_CameraNode->attachObject(m_Camera);
        m_CameraNode->setPosition(0, 5, 0);
        m_CameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        m_Camera->setNearClipDistance(0.1f);

        m_Viewport = m_RenderWindow->addViewport(m_Camera, 0, 0, 0, 1, 1);
        m_Viewport->setBackgroundColour(Ogre::ColourValue::Black);
        m_Camera->setAspectRatio(Ogre::Real(m_Viewport->getActualWidth()) / Ogre::Real(m_Viewport->getActualHeight()));

        // The material scripts name the shared textures; parsing a name that does not exist yet
        // would create an empty texture of that name in its place, so the textures come first.
        // Parsing a texture unit also overwrites the declared pixel format and mipmap count of the
        // texture it names (with "unknown" and the default); the storage made already is right,
        // but the declaration is what callers read back, so it is restored afterwards.
        AcquireSharedTextures();
        Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(DefaultMipmapCount);
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
        RestoreSharedTextureDeclarations();

        CreateLight(m_MainSceneManager);
        CreateLight(m_SkyboxSceneManager);
        m_Light = m_MainSceneManager->getLight("Light0");

        m_RaySceneQuery = m_MainSceneManager->createRayQuery(Ogre::Ray());
        m_MainSceneManager->setAmbientLight(Ogre::ColourValue(0.4f, 0.4f, 0.4f, 1.0f));
        Ogre::SceneNode* rootNode = m_MainSceneManager->getRootSceneNode();
        rootNode->setPosition(Ogre::Vector3::ZERO);
        rootNode->setOrientation(Ogre::Quaternion::IDENTITY);

        // From here on the world's up direction is +z: the camera's x axis points west, its y axis
        // (screen up) along +z, and it looks along -y.
        m_CameraNode->setPosition(0, -15, 0.99f);
        m_CameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        m_CameraNode->setOrientation(
            Ogre::Quaternion(Ogre::Vector3(-1, 0, 0), Ogre::Vector3(0, 0, 1), Ogre::Vector3(0, 1, 0)));
        m_Camera->setFOVy(Ogre::Radian(0.95975f));

        if (Ogre::Profiler* profiler = Ogre::Profiler::getSingletonPtr())
            profiler->setEnabled(true);
    } catch (...) {
        Release();
        throw;
    }
    OgreEngine::RegisterView(this);
}

OgreView::~OgreView() {
    OgreEngine::UnregisterView(this);
    Release();
}

void OgreView::Release() {
    if (Ogre::Root* root = OgreEngine::GetRoot()) {
        if (m_RaySceneQuery)
            m_MainSceneManager->destroyQuery(m_RaySceneQuery);
        // The window's viewport refers to the camera: the window goes before the scene managers.
        if (m_RenderWindow) {
            void* display = nullptr;
            unsigned long window = 0;
            m_RenderWindow->getCustomAttribute("XDISPLAY", &display);
            m_RenderWindow->getCustomAttribute("WINDOW", &window);
            if (m_PumpMessages)
                OgreBites::WindowEventUtilities::_removeRenderWindow(m_RenderWindow);
            root->destroyRenderTarget(m_RenderWindow);
            if (!m_PumpMessages)
                DestroyX11Window(display, window);
        }
        if (m_MainSceneManager)
            root->destroySceneManager(m_MainSceneManager);
        if (m_SkyboxSceneManager)
            root->destroySceneManager(m_SkyboxSceneManager);
    }
    m_RaySceneQuery = nullptr;
    m_RenderWindow = nullptr;
    m_Viewport = nullptr;
    m_MainSceneManager = nullptr;
    m_SkyboxSceneManager = nullptr;
    m_Camera = nullptr;
    m_CameraNode = nullptr;
    m_Light = nullptr;
    for (Ogre::TexturePtr& texture : m_Textures)
        texture.reset();
    // Textures this view created keep naming its loader after the view is gone.
    if (m_CreatedSharedTextures && m_Loader) {
        m_Loader->DetachFromView();
        OgreEngine::RetireLoader(m_Loader.release());
    }
}

void OgreView::AcquireSharedTextures() {
    auto& textures = Ogre::TextureManager::getSingleton();
    for (int index = 0; index < SharedTextureCount; ++index) {
        const SharedTextureLayout& layout = SharedTextureLayouts[index];
        m_Textures[index] = textures.getByName(SharedTextureNames[index], Ogre::RGN_DEFAULT);
        if (m_Textures[index])
            continue;
        m_Textures[index] =
            textures.createManual(SharedTextureNames[index], Ogre::RGN_DEFAULT, layout.type, layout.width,
                                  layout.height, 0, PixelFormatFromOgre14(layout.ogre14PixelFormat),
                                  TextureUsageFromOgre14(SharedTextureUsageOgre14), m_Loader.get());
        m_CreatedSharedTextures = true;
        // Loaded at once (through the loader, which finds the storage made), so that a later
        // reload of the resource group reaches the loader and so this view.
        m_Textures[index]->load();
    }
    m_TexturesLost = false;
}

void OgreView::RestoreSharedTextureDeclarations() {
    for (int index = 0; index < SharedTextureCount; ++index) {
        m_Textures[index]->setFormat(PixelFormatFromOgre14(SharedTextureLayouts[index].ogre14PixelFormat));
        m_Textures[index]->setNumMipmaps(0);
    }
}

// "Light0", the sun: a directional light far out to the north-east and up, shining down towards
// the south-west. A light in OGRE 1.12 takes its place and direction from its scene node.
void OgreView::CreateLight(Ogre::SceneManager* sceneManager) {
    Ogre::Light* light = sceneManager->createLight("Light0");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(4000, 2000, 2000));
    node->setDirection(Ogre::Vector3(-1, -0.4f, -0.4f), Ogre::Node::TS_WORLD);
    node->attachObject(light);
}

OgreView::WindowPixels OgreView::ReadWindowPixels() const {
    const unsigned width = m_RenderWindow->getWidth();
    const unsigned height = m_RenderWindow->getHeight();
    WindowPixels pixels{static_cast<int>(width), static_cast<int>(height),
                        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGB, pixels.rgb.data());
    m_RenderWindow->copyContentsToMemory(box, box);
    return pixels;
}

void OgreView::RenderOneFrame() {
    if (!m_RenderWindow)
        return;
    if (m_PumpMessages)
        OgreBites::WindowEventUtilities::messagePump();
    // OGRE draws only active windows. This view's window is drawn even if someone made it
    // inactive (as a window whose drawing the host took over), and keeps that state afterwards.
    const bool wasActive = m_RenderWindow->Ogre::RenderTarget::isActive();
    m_RenderWindow->setActive(true);
    Ogre::Root::getSingleton().renderOneFrame();
    m_RenderWindow->setActive(wasActive);
}

} // namespace velk::visual::ogreimplementation
