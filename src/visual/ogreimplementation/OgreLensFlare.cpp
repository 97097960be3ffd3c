#include "visual/ogreimplementation/OgreLensFlare.h"

#include "base/TextFunctions.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace velk::visual::ogreimplementation {

namespace {

// Billboard sizes are fractions of the flare scale (world units, at the sun's distance of
// 10000 from the camera).
constexpr float FlareScale = 800.0f;
constexpr float SunSize = 3.0f * FlareScale;
constexpr std::array<float, 3> HaloSizes = {0.5f * FlareScale, 1.0f * FlareScale, 0.25f * FlareScale};
constexpr std::array<float, 3> BurstSizes = {0.25f * FlareScale, 0.5f * FlareScale, 0.25f * FlareScale};
constexpr float MoonSize = 1.0f * FlareScale;
constexpr unsigned PoolSize = 20;
// Sun and moon are drawn after everything in the main queue.
constexpr Ogre::uint8 SunAndMoonQueue = 100;
constexpr float SunDistance = 10000.0f;

// Where halo and burst billboards sit along the flare line d, relative to the sun, and how much of
// the flare colour each one gets.
constexpr float FlareLineStretch = 1.6f;
constexpr std::array<float, 3> HaloPlaces = {0.5f, 0.125f, -0.25f};
constexpr std::array<float, 3> BurstPlaces = {0.333f, -0.5f, -0.18f};
constexpr std::array<float, 3> GhostBrightness = {1.0f, 0.8f, 0.6f};

const char* const SunMaterial = "lensflare/sun";

Ogre::BillboardSet* MakeSet(Ogre::SceneManager* sceneManager, const Ogre::String& name, const Ogre::String& material) {
    Ogre::BillboardSet* set = sceneManager->createBillboardSet(name, PoolSize);
    // A missing material leaves the set with OGRE's plain white one.
    if (Ogre::MaterialManager::getSingleton().getByName(material))
        set->setMaterialName(material);
    return set;
}

void AddBillboard(Ogre::BillboardSet* set, float size) {
    set->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White)->setDimensions(size, size);
}

Ogre::ColourValue Scaled(const Ogre::ColourValue& colour, float factor) {
    return Ogre::ColourValue(colour.r * factor, colour.g * factor, colour.b * factor, colour.a);
}

// The image of a sun texture: a file, or else a resource of the default group.
Ogre::Image LoadImage(const Ogre::String& textureName) {
    Ogre::Image image;
    std::ifstream file(textureName, std::ios::binary);
    if (!file.is_open()) {
        image.load(textureName, Ogre::RGN_DEFAULT);
        return image;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    const std::string extension = base::FileNameExtension(textureName); // OGRE's codecs go by it without its dot
    image.load(stream, extension.empty() ? Ogre::String() : extension.substr(1));
    return image;
}

} // namespace

OgreLensFlare::OgreLensFlare(const Ogre::Vector3& lightPosition, Ogre::Camera* camera, Ogre::SceneManager* sceneManager)
    : m_SceneManager(sceneManager), m_Camera(camera), m_SunOffset(lightPosition) {
    Create();
}

OgreLensFlare::~OgreLensFlare() { Destroy(); }

void OgreLensFlare::Create() {
    if (!m_SceneManager)
        return;
    m_SceneManagerName = m_SceneManager->getName();
    m_Sun = MakeSet(m_SceneManager, "sun", SunMaterial);
    m_Halo = MakeSet(m_SceneManager, "halo", "lensflare/halo");
    m_Burst = MakeSet(m_SceneManager, "burst", "lensflare/burst");
    m_Moon = MakeSet(m_SceneManager, "moon", "lensflare/moon");
    AddBillboard(m_Sun, SunSize * m_SunScale);
    for (float size : HaloSizes)
        AddBillboard(m_Halo, size);
    for (float size : BurstSizes)
        AddBillboard(m_Burst, size);
    AddBillboard(m_Moon, MoonSize);
    m_Sun->setRenderQueueGroup(SunAndMoonQueue);
    m_Moon->setRenderQueueGroup(SunAndMoonQueue);

    Ogre::SceneNode* root = m_SceneManager->getRootSceneNode();
    m_SunNode = root->createChildSceneNode();
    m_SunNode->attachObject(m_Sun);
    m_SunNode->attachObject(m_Halo);
    m_SunNode->attachObject(m_Burst);
    m_MoonNode = root->createChildSceneNode();
    m_MoonNode->attachObject(m_Moon);

    for (Ogre::BillboardSet* set : {m_Sun, m_Halo, m_Burst})
        set->setVisible(!m_Hidden);
    m_Moon->setVisible(m_MoonVisible && !m_Hidden);
    ApplyColour();
}

// The scene manager may have gone before the flare (a view released ahead of its flare); it took
// the flare's nodes and sets with it then.
void OgreLensFlare::Destroy() {
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    const bool sceneAlive = m_SceneManager && root && root->hasSceneManager(m_SceneManagerName) &&
                            root->getSceneManager(m_SceneManagerName) == m_SceneManager;
    if (sceneAlive) {
        for (Ogre::SceneNode* node : {m_SunNode, m_MoonNode})
            if (node) {
                node->detachAllObjects();
                m_SceneManager->destroySceneNode(node);
            }
        for (Ogre::BillboardSet* set : {m_Sun, m_Halo, m_Burst, m_Moon})
            if (set)
                m_SceneManager->destroyBillboardSet(set);
    }
    m_SunNode = m_MoonNode = nullptr;
    m_Sun = m_Halo = m_Burst = m_Moon = nullptr;
}

void OgreLensFlare::MoveTo(Ogre::Camera* camera, Ogre::SceneManager* sceneManager) {
    Destroy();
    m_Camera = camera;
    m_SceneManager = sceneManager;
    Create();
}

void OgreLensFlare::Update() {
    if (!m_SceneManager || !m_Camera || !m_SunNode)
        return;
    // The sun stands where "Light0" comes from.
    if (m_SceneManager->hasLight("Light0"))
        m_SunOffset = m_SceneManager->getLight("Light0")->getDerivedDirection() * -SunDistance;
    if (m_Hidden)
        return;

    const Ogre::Vector3 eye = m_Camera->getDerivedPosition();
    const Ogre::Vector3 sun = eye + m_SunOffset;
    m_SunNode->setPosition(sun);
    m_MoonNode->setPosition(eye + m_MoonOffset);
    m_Moon->setVisible(m_MoonVisible);
    if (m_OcclusionTest && !m_Camera->isVisible(sun)) {
        m_Halo->setVisible(false);
        m_Burst->setVisible(false);
        return;
    }

    // The ghosts lie on the line from the sun through the view centre (seen at the sun's
    // distance), spread out a little beyond it.
    const Ogre::Vector3 centre = m_Camera->getRealDirection() * m_SunOffset.length();
    const Ogre::Vector3 line = (centre - m_SunOffset) * FlareLineStretch;
    for (int index = 0; index < 3; ++index) {
        m_Halo->getBillboard(index)->setPosition(line * HaloPlaces[index]);
        m_Burst->getBillboard(index)->setPosition(line * BurstPlaces[index]);
    }
    m_Halo->_updateBounds();
    m_Burst->_updateBounds();
    m_Halo->setVisible(true);
    m_Burst->setVisible(true);
}

void OgreLensFlare::SetMoonVisible(bool visible) {
    m_MoonVisible = visible;
    if (m_Moon)
        m_Moon->setVisible(visible && !m_Hidden);
}

void OgreLensFlare::SetHidden(bool hidden) {
    m_Hidden = hidden;
    for (Ogre::BillboardSet* set : {m_Sun, m_Halo, m_Burst})
        if (set)
            set->setVisible(!hidden);
    if (m_Moon)
        m_Moon->setVisible(m_MoonVisible && !hidden);
}

void OgreLensFlare::SetVisibility(float factor) {
    m_Visibility = factor;
    ApplyColour();
}

void OgreLensFlare::SetColour(const Ogre::ColourValue& colour) {
    m_Colour = colour;
    ApplyColour();
}

void OgreLensFlare::ApplyColour() {
    if (!m_Sun)
        return;
    const Ogre::ColourValue dimmed = Scaled(m_Colour, m_Visibility);
    m_Sun->getBillboard(0)->setColour(dimmed);
    m_Sun->setCustomParameter(0, Ogre::Vector4(m_Colour.r, m_Colour.g, m_Colour.b, 1.0f));
    for (int index = 0; index < 3; ++index) {
        m_Halo->getBillboard(index)->setColour(Scaled(dimmed, GhostBrightness[index]));
        m_Burst->getBillboard(index)->setColour(Scaled(dimmed, GhostBrightness[index]));
    }
}

void OgreLensFlare::SetSunScale(float scale) {
    m_SunScale = scale;
    if (m_Sun)
        m_Sun->getBillboard(0)->setDimensions(SunSize * scale, SunSize * scale);
}

// Every new image becomes a texture of its own name, "lensflaresun" + n: OGRE keeps textures by
// name, so reusing one name would show the first image again.
Ogre::TexturePtr OgreLensFlare::SetSunTexture(const Ogre::String& textureName) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(SunMaterial);
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return {};
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    static int s_SunTextureCounter = 0;
    try {
        const Ogre::Image image = LoadImage(textureName);
        const Ogre::String name = "lensflaresun" + std::to_string(s_SunTextureCounter++);
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().loadImage(name, Ogre::RGN_DEFAULT, image);
        Ogre::TextureUnitState* unit =
            pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : pass->createTextureUnitState();
        unit->setTextureName(name);
        return texture;
    } catch (const Ogre::Exception& error) {
        // An image that cannot be read leaves the sun as it was.
        Ogre::LogManager::getSingleton().logWarning("Sun image " + textureName +
                                                    " not used: " + error.getDescription());
        return {};
    }
}

} // namespace velk::visual::ogreimplementation
