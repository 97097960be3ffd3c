#include "visual/ogreimplementation/OgreViewNode.h"

#include "base/Files.h"
#include "base/TextFunctions.h"
#include "math/Angles.h"
#include "visual/ogreimplementation/OgreCameraController.h"
#include "visual/ogreimplementation/OgreCloudInterface.h"
#include "visual/ogreimplementation/OgreDebugObject.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreFrameListener.h"
#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreImageExporter.h"
#include "visual/ogreimplementation/OgreImageWriter.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreOSDObject.h"
#include "visual/ogreimplementation/OgreSkyPresenter.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreMatrix4.h>
#include <OgreProfiler.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace velk::visual::ogreimplementation {

namespace {

// Window size of a factory-made view that is started later (pixels).
constexpr int FactoryWidth = 320;
constexpr int FactoryHeight = 200;

// The view runs below the interactive work of the program: the thread that makes it drops to a
// lower priority (two nice steps, as "lowest" is two steps below normal). A system that refuses
// leaves the priority as it is.
void LowerThreadPriority() {
    constexpr int LowestNice = 2;
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && nice < LowestNice)
        setpriority(PRIO_PROCESS, thread, LowestNice);
}

// A frame matrix of OrientationInterface: 16 floats, rows 0–2 the axes, row 3 the origin.
Ogre::Matrix4 FrameMatrix(const float* m) {
    return Ogre::Matrix4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                         m[15]);
}

} // namespace

OgreViewNode::OgreViewNode()
    : m_Loop(*this, 0, 0, FactoryWidth, FactoryHeight, 0, 0),
      m_ImageExporter(std::make_unique<OgreImageExporter>(*this)),
      m_SkyPresenter(std::make_unique<OgreSkyPresenter>(*this)),
      m_CameraController(std::make_unique<OgreCameraController>(*this)) {}

OgreViewNode::OgreViewNode(int left, int top, int width, int height, unsigned long parentWindow,
                           unsigned long inputWindow)
    : OgreViewNode(WindowPlacement{left, top, width, height, parentWindow, inputWindow}) {
    DoActionStartView();
}

OgreViewNode::OgreViewNode(const WindowPlacement& window)
    : m_Loop(*this, window.left, window.top, window.width, window.height, window.parentWindow, window.inputWindow),
      m_ImageExporter(std::make_unique<OgreImageExporter>(*this)),
      m_SkyPresenter(std::make_unique<OgreSkyPresenter>(*this)),
      m_CameraController(std::make_unique<OgreCameraController>(*this)) {
    m_SuperFastSkyDome = true;
    LowerThreadPriority();
}

// The links own engine objects and every cloud knows this view as a client: both are let go while
// the view node is still whole (a view destroyed explicitly, not through its last reference, has
// not cleared its children yet).
OgreViewNode::~OgreViewNode() {
    ClearChildren();
    m_LensFlare.reset();
}

graph::meta::Node* OgreViewNode::Creator() { return new OgreViewNode; }

graph::meta::Node* OgreViewNode::Clone() const {
    auto* clone = new OgreViewNode;
    clone->operator=(static_cast<const Node&>(*this));
    return clone;
}

graph::meta::Node& OgreViewNode::operator=(const Node& other) {
    if (const auto* view = dynamic_cast<const OgreViewNode*>(&other); view && view != this) {
        std::stringstream definition;
        std::stringstream state;
        view->StreamOutAutoPropertiesDefinition(definition);
        view->StreamOutAutoPropertiesState(state);
        StreamInAutoPropertiesDefinition(definition);
        StreamInAutoPropertiesState(state);
    }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Streams

std::ostream& OgreViewNode::RecursiveStreamOut(std::ostream& stream, bool recursive) const {
    Group::RecursiveStreamOut(stream, recursive);
    StreamOutAutoPropertiesDefinition(stream);
    return StreamOut(stream);
}

std::istream& OgreViewNode::RecursiveStreamIn(std::istream& stream, bool recursive) {
    Group::RecursiveStreamIn(stream, recursive);
    StreamInAutoPropertiesDefinition(stream);
    return StreamIn(stream);
}

std::ostream& OgreViewNode::RecursiveStateStreamOut(std::ostream& stream, bool recursive) const {
    Group::RecursiveStateStreamOut(stream, recursive);
    return StreamOutAutoPropertiesState(stream);
}

std::istream& OgreViewNode::RecursiveStateStreamIn(std::istream& stream, bool recursive) {
    Group::RecursiveStateStreamIn(stream, recursive);
    return StreamInAutoPropertiesState(stream);
}

std::istream& OgreViewNode::StreamIn(std::istream& stream) {
    ChangedHDR();
    return stream;
}

// ---------------------------------------------------------------------------------------------
// Start and frame

void OgreViewNode::DoActionStartView() {
    if (const base::Result started = StartView(); !started)
        std::cerr << "The 3D view could not start: " << started.Message() << '\n';
}

base::Result OgreViewNode::StartView() {
    if (m_Loop.HasView())
        return {};
    if (base::Result started = m_Loop.Start(GetEffectiveDataDirectory(), this, this, m_ShowFrameStats); !started)
        return started;
    OgreView* view = m_Loop.GetView();
    m_StashPath = TexturePath("stash_");
    m_SkyPresenter->Start();
    CreateSkyLights();
    Ogre::Light* sun = view->GetLight();
    m_LensFlare =
        std::make_shared<OgreLensFlare>(sun->getDerivedPosition(), view->GetCamera(), view->GetMainSceneManager());
    m_LensFlare->SetMoonVisible(m_ShowMoon);
    m_CameraController->Start();
    ChangedHDR();
    ChangedShowOSD();
    ChangedProfiling();
    m_SkyRebuild = true;

    // Nodes that arrived while the view had no engine objects get theirs now.
    for (Node* node : m_DebugSources.GetNodes())
        if (OgreDebug* link = m_DebugSources.GetLink(node); link && link->debug)
            CreateDebugObject(*link);
    m_SkyPresenter->InitSky();
    for (OgreCloud* link : CloudLinks())
        CreateCloudObject(*link);
    return {};
}

// "Light1" … "Light4" carry sky parameters to the shaders (see SkyRendering::SetShaderCarriers);
// each hangs from a node of its own, which places it.
void OgreViewNode::CreateSkyLights() {
    Ogre::SceneManager* sceneManager = GetView()->GetMainSceneManager();
    for (int index = 1; index <= 4; ++index) {
        const std::string name = "Light" + std::to_string(index);
        if (sceneManager->hasLight(name))
            continue;
        Ogre::Light* light = sceneManager->createLight(name);
        light->setType(Ogre::Light::LT_SPOTLIGHT);
        sceneManager->getRootSceneNode()->createChildSceneNode()->attachObject(light);
    }
}

// The frame lock, the rendering on demand, the idle input poll and the size check are the frame
// loop's (OgreViewFrameLoop); around them the view keeps its clouds and sky up to date.
bool OgreViewNode::TimeStep(float seconds) {
    if (!m_Loop.HasView())
        return false;
    auto frame = m_Loop.LockFrame();
    if (!frame.owns_lock())
        return false;
    OgreView* view = m_Loop.GetView();
    sky::SkyInterface* sky = m_Sky.Get();

    DoRebuildCloudsIfNecessary();
    if (m_AnimatedClouds && sky)
        for (OgreCloud* link : CloudLinks())
            if (link->renderer)
                link->renderer->AdvanceTime(link->cloud, sky, m_CloudStepTimeHours, false);

    // The engine reloaded the shared textures: their contents are gone.
    if (view->GetTexturesLost()) {
        m_SkyPresenter->CreateSkyLookup();
        if (m_SkyRenderOption == SkyRenderCubeMap || m_CubeMapSky)
            m_SkyPresenter->RestoreStashedSkyCube();
        m_SkyRebuild = true;
        view->SetTexturesLost(false);
        for (OgreCloud* link : CloudLinks())
            if (link->renderer)
                link->renderer->InvalidateTextures();
        RebuildClouds();
        Redraw();
    }

    if (sky && m_SkyPresenter->TakeAtmosphereChange(*sky))
        Rerender();

    // Keyboard camera control and the selection widgets belong to the view's interaction; the
    // tracker passes let the view camera follow the scene camera and update the sky and clouds.
    m_CameraController->HandleViewControls(seconds);
    m_CameraController->PlaceAxisWidget();
    SelectorsUpdate();
    // The cloud update remakes the sky's cube map and fast dome when asked; without clouds that
    // falls to the frame, or the dome would stay empty.
    if (m_SkyRebuild && m_Sky.Get()) {
        m_ImageExporter->MakeCubeMapBlueSky();
        m_SkyPresenter->RemakeFastSky();
        m_SkyRebuild = false;
    }

    if (m_LensFlare) {
        m_LensFlare->SetSunOffset(-10000.0f * view->GetLight()->getDerivedDirection());
        m_LensFlare->Update();
    }
    RefineStillView();
    ShowCloudFailure();
    m_Loop.FinishFrame(m_AlwaysDraw);
    return false;
}

// Everything a frame shows that can change without a redraw being asked for.
std::vector<float> OgreViewNode::ShownState() const {
    std::vector<float> state;
    const OgreView* view = GetView();
    if (const Ogre::Camera* camera = view ? view->GetCamera() : nullptr) {
        const Ogre::Vector3 position = camera->getDerivedPosition();
        const Ogre::Quaternion orientation = camera->getDerivedOrientation();
        state = {position.x, position.y, position.z, orientation.w, orientation.x, orientation.y, orientation.z};
    }
    state.push_back(float(m_Loop.GetWidth()));
    state.push_back(float(m_Loop.GetHeight()));
    if (const sky::SkyInterface* sky = m_Sky.Get())
        state.push_back(sky->GetHourOfTheDay());
    state.push_back(GetSunlightMultiplier());
    for (OgreCloud* link : CloudLinks())
        if (link->renderer) {
            const math::Vector3 drift = link->renderer->GetPosition();
            state.insert(state.end(), {link->renderer->GetStateBlend(), drift.x, drift.y, drift.z});
        }
    return state;
}

// Runs before the frame is drawn: the frame's jitter and its weight in the mean. While the mean
// is short of its frames a redraw is asked for, so that a view that draws on demand refines too;
// that request of its own is not a change.
void OgreViewNode::RefineStillView() {
    std::vector<float> shown = ShownState();
    const bool still = shown == m_ShownState && !m_Loop.IsRedrawRequested();
    m_ShownState = std::move(shown);
    const bool refining = m_HDR && m_HDRListener && GetHDRCompositor();
    if (!still || !refining)
        m_RefinedFrames = 0;
    float weight = 0.0f;
    if (!refining) {
        weight = 1.0f;
        SetCloudJitterOffset(0.0f);
    } else if (m_RefinedFrames < m_ExportSamples) {
        SetCloudJitterOffset(JitterOffsetOfFrame(m_RefinedFrames));
        ++m_RefinedFrames;
        weight = 1.0f / float(m_RefinedFrames);
        m_Loop.Redraw();
    }
    if (m_HDRListener)
        m_HDRListener->SetAccumulationWeight(weight);
    if (OgreOSDObject* osd = m_CameraController->GetOSD()) {
        if (m_RefiningLine < 0)
            m_RefiningLine = osd->AddTextLine(0.0f, -0.42f, 32.0f, OgreOSDObject::Left);
        if (refining && m_RefinedFrames < m_ExportSamples)
            osd->SetTextLine(m_RefiningLine, "Refining: %u of %u", m_RefinedFrames, m_ExportSamples);
        else
            osd->SetTextLine(m_RefiningLine, " ");
    }
}

void OgreViewNode::ShowCloudFailure() {
    OgreOSDObject* osd = m_CameraController->GetOSD();
    if (!osd)
        return;
    std::string failure;
    for (OgreCloud* link : CloudLinks())
        if (link->renderer && failure.empty())
            failure = link->renderer->GetFailure();
    if (m_CloudFailureLine < 0) {
        if (failure.empty())
            return;
        m_CloudFailureLine = osd->AddTextLine(0.0f, -0.36f, 32.0f, OgreOSDObject::Left);
    }
    osd->SetTextLine(m_CloudFailureLine, "%s", failure.empty() ? " " : ("Cloud failed: " + failure).c_str());
}

void OgreViewNode::Resize(int width, int height) {
    m_Loop.Resize(width, height);
    if (m_HDRListener)
        m_HDRListener->SetViewportSize(width, height);
}

// ---------------------------------------------------------------------------------------------
// Graph notifications

void OgreViewNode::ChildAdded(Node* node, std::vector<Node*>& path) {
    m_Trackers.ChildAdded(node, path);
    Group::ChildAdded(node, path);
}

void OgreViewNode::ChildRemoved(Node* node) {
    m_Trackers.ChildRemoved(node);
    Group::ChildRemoved(node);
}

void OgreViewNode::ChildModified(Node* node) {
    m_Trackers.ChildModified(node);
    Group::ChildModified(node);
}

// ---------------------------------------------------------------------------------------------
// Keys and mouse: the camera controls; keys also reach the keyboard nodes below the view.

void OgreViewNode::HandleKeyDown(int key) {
    m_CameraController->HandleKeyDown(key);
    for (Node* node : m_Keyboards.GetNodes())
        if (KeyboardLink* link = m_Keyboards.GetLink(node); link && link->keyboard)
            link->keyboard->HandleKeyDown(key);
}

void OgreViewNode::HandleKeyUp(int key) {
    m_CameraController->HandleKeyUp(key);
    for (Node* node : m_Keyboards.GetNodes())
        if (KeyboardLink* link = m_Keyboards.GetLink(node); link && link->keyboard)
            link->keyboard->HandleKeyUp(key);
}

void OgreViewNode::HandleMouseMoved(int x, int y) { m_CameraController->HandleMouseMoved(x, y); }

void OgreViewNode::HandleMouseWheel(int delta) { m_CameraController->HandleMouseWheel(delta); }

void OgreViewNode::HandleMousePressed(int button, int x, int y) {
    m_CameraController->HandleMousePressed(button, x, y);
}

void OgreViewNode::HandleMouseReleased(int button) { m_CameraController->HandleMouseReleased(button); }

// ---------------------------------------------------------------------------------------------
// Change hooks (the cloud ones are in OgreViewNodeClouds.cpp, HDR in OgreViewNodeHDR.cpp)

void OgreViewNode::ChangedShowOSD() {
    if (m_CameraController->ShowOSD(m_ShowOSD))
        Redraw();
}

void OgreViewNode::ChangedSuperFastSkyDome() { m_SkyPresenter->ShowLiveDome(); }

void OgreViewNode::ChangedShowFrameStats() {
    if (OgreFrameListener* listener = m_Loop.GetFrameListener())
        listener->ShowDebugOverlay(m_ShowFrameStats);
}

void OgreViewNode::ChangedProfiling() {
    if (Ogre::Profiler* profiler = Ogre::Profiler::getSingletonPtr()) {
        profiler->setEnabled(m_EnableProfiling);
        profiler->setUpdateDisplayFrequency(10);
    }
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// Cameras, orientations, keyboards, text displays, debug lines

void OgreViewNode::InitNode(Node* node, CameraLink* link, std::vector<Node*>& path) {
    auto* camera = dynamic_cast<graph::camera::CameraInterface*>(node);
    auto* orientation = dynamic_cast<graph::standardnodes::OrientationInterface*>(node);
    if (!camera || !orientation)
        return;
    link->camera = camera;
    link->orientation = orientation;
    link->matrixSource = orientation;
    for (Node* ancestor : path)
        if (auto* frame = dynamic_cast<graph::standardnodes::OrientationInterface*>(ancestor))
            link->ancestors.push_back(frame);
    if (!m_CurrentCamera)
        m_CurrentCamera = link;
}

// The view camera takes the scene camera's pose in the world and its fields of view.
void OgreViewNode::HandleNode(Node*, CameraLink* link) {
    OgreView* view = GetView();
    if (!view || !link->matrixSource || !m_UseCamera || link != m_CurrentCamera)
        return;
    // Frames act on row vectors: a point p of the camera's frame is at p·C·A1·A2·…·An in the world,
    // A1 being the nearest orientation group above the camera. Built from the outermost inwards.
    Ogre::Matrix4 world = Ogre::Matrix4::IDENTITY;
    for (auto ancestor = link->ancestors.rbegin(); ancestor != link->ancestors.rend(); ++ancestor)
        world = FrameMatrix((*ancestor)->GetOrientationAsPermanentMatrix()) * world;
    world = FrameMatrix(link->matrixSource->GetOrientationAsPermanentMatrix()) * world;
    // OGRE's matrices act on column vectors.
    world = world.transpose();

    // A field of view of 0 follows from the other one and the window's shape; a camera with neither
    // leaves the view's fields as they are.
    float horizontal = math::DegreesToRadians(link->camera->GetHorizontalFieldOfViewDegrees());
    float vertical = math::DegreesToRadians(link->camera->GetVerticalFieldOfViewDegrees());
    const float width = static_cast<float>(m_Loop.GetWidth());
    const float height = static_cast<float>(m_Loop.GetHeight());
    if (horizontal == 0.0f && vertical != 0.0f)
        horizontal = vertical * width / height;
    if (vertical == 0.0f)
        vertical = horizontal * height / width;
    Ogre::Camera* camera = view->GetCamera();
    if (vertical > 0.0f && horizontal > 0.0f) {
        camera->setFOVy(Ogre::Radian(vertical));
        camera->setAspectRatio(horizontal / vertical);
    }
    Ogre::SceneNode* cameraNode = view->GetCameraNode();
    cameraNode->setOrientation(Ogre::Quaternion(world.linear()));
    cameraNode->setPosition(world.getTrans());
}

void OgreViewNode::RemovingNode(Node*, CameraLink* link) {
    if (m_CurrentCamera == link)
        m_CurrentCamera = nullptr;
}

void OgreViewNode::SelectCamera(graph::camera::CameraInterface* camera) {
    for (Node* node : m_Cameras.GetNodes())
        if (CameraLink* link = m_Cameras.GetLink(node); link && link->camera == camera)
            m_CurrentCamera = link;
}

void OgreViewNode::InitNode(Node* node, OgreOrientation* link) {
    link->orientation = dynamic_cast<graph::standardnodes::OrientationInterface*>(node);
}

void OgreViewNode::RemovingNode(Node*, OgreOrientation* link) { m_CameraController->ForgetOrientation(link); }

void OgreViewNode::InitNode(Node* node, KeyboardLink* link) {
    link->keyboard = dynamic_cast<graph::standardnodes::KeyboardInterface*>(node);
}

void OgreViewNode::InitNode(Node* node, OSDLink* link) {
    link->text = dynamic_cast<graph::standardnodes::TextOSDInterface*>(node);
}

// Text nodes carry no text items yet: the display only follows ShowOSD. This runs every frame, so
// it asks for no redraw.
void OgreViewNode::HandleNode(Node*, OSDLink*) { m_CameraController->ShowOSD(m_ShowOSD); }

void OgreViewNode::InitNode(Node*, sky::SkyInterface*) { m_SkyPresenter->InitSky(); }

void OgreViewNode::InitNode(Node*, int*) { m_SkyPresenter->InitSky(); }

// The tracker has already let go of the world.
void OgreViewNode::RemovingNode(Node*, int*) { m_SkyPresenter->InitSky(); }

std::string OgreViewNode::WorldName() const {
    for (Node* node : m_Worlds.GetNodes())
        if (auto* world = dynamic_cast<graph::standardnodes::WorldInterface*>(node))
            return world->GetWorldName();
    return "sky_cloudy2";
}

void OgreViewNode::HandleNode(Node*, sky::SkyInterface* sky) { m_SkyPresenter->Update(sky); }

void OgreViewNode::InitNode(Node* node, OgreDebug* link) {
    link->debug = dynamic_cast<graph::standardnodes::VisualDebugInterface*>(node);
    if (link->debug && HasView())
        CreateDebugObject(*link);
}

void OgreViewNode::HandleNode(Node*, OgreDebug* link) {
    if (!link->object)
        return;
    link->object->Rebuild(*link->debug);
    link->object->setVisible(m_ShowOSD);
}

void OgreViewNode::RemovingNode(Node*, OgreDebug* link) { DestroyDebugObject(*link); }

// Movable objects need names that are unique in their scene manager.
void OgreViewNode::CreateDebugObject(OgreDebug& link) {
    static unsigned count = 0;
    link.object = std::make_unique<OgreDebugObject>("debug" + std::to_string(++count));
    link.sceneNode = GetView()->GetMainSceneManager()->getRootSceneNode()->createChildSceneNode();
    link.sceneNode->attachObject(link.object.get());
}

void OgreViewNode::DestroyDebugObject(OgreDebug& link) {
    if (link.sceneNode) {
        link.sceneNode->detachAllObjects();
        link.sceneNode->getCreator()->destroySceneNode(link.sceneNode);
        link.sceneNode = nullptr;
    }
    link.object.reset();
}

// ---------------------------------------------------------------------------------------------
// Sky and image output

void OgreViewNode::InitShaders() { m_SkyPresenter->InitShaders(); }

bool OgreViewNode::CheckForRedraw() const { return m_SkyPresenter->CheckForRedraw(); }

base::Result OgreViewNode::Screenshot(const std::string& path, bool hdrFile) {
    return m_ImageExporter->Screenshot(path, hdrFile);
}

base::Result OgreViewNode::SaveSkyTexture(const std::string& path, unsigned rows, unsigned columns, unsigned bits) {
    return m_ImageExporter->SaveSkyTexture(path, rows, columns, bits);
}

base::Result OgreViewNode::SaveCloudTexture(const std::string& path, bool includeSkyColour, bool hdr, float exposure,
                                            bool includeSun) {
    return m_ImageExporter->SaveCloudTexture(path, includeSkyColour, hdr, exposure, includeSun);
}

base::Result OgreViewNode::GenerateSkyTexture(bool includeSkyColour, bool includeClouds, bool hdr, float exposure,
                                              bool includeSun, const std::string& path, unsigned size, bool stash) {
    return m_ImageExporter->GenerateSkyTexture(includeSkyColour, includeClouds, hdr, exposure, includeSun, path, size,
                                               stash);
}

// ---------------------------------------------------------------------------------------------
// Queries

std::string OgreViewNode::GetEffectiveDataDirectory() const {
    return m_DataDirectory.empty() ? OgreEngine::DefaultDataDirectory() : m_DataDirectory;
}

std::string OgreViewNode::TexturePath(const std::string& name) const {
    std::string directory = GetEffectiveDataDirectory();
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory + "Ogre/materials/textures/" + name;
}

math::Vector3 OgreViewNode::CameraPosition() const {
    if (const OgreView* view = GetView()) {
        const Ogre::Vector3& position = view->GetCamera()->getDerivedPosition();
        return {position.x, position.y, position.z};
    }
    return {0.0f, 0.0f, 0.0f};
}

math::Quaternion OgreViewNode::CameraOrientation() const {
    if (const OgreView* view = GetView()) {
        const Ogre::Quaternion& orientation = view->GetCamera()->getDerivedOrientation();
        return {orientation.w, orientation.x, orientation.y, orientation.z};
    }
    return {};
}

math::Vector3 OgreViewNode::SunDirection() const {
    if (const OgreView* view = GetView()) {
        const Ogre::Vector3 toSun = -view->GetLight()->getDerivedDirection().normalisedCopy();
        return {toSun.x, toSun.y, toSun.z};
    }
    return {0.0f, 0.0f, 1.0f};
}

math::Vector3 OgreViewNode::CloudCameraPosition() const {
    return m_SkyRenderOption == SkyRenderLive ? CameraPosition() : math::Vector3(0.0f, 0.0f, 0.0f);
}

void OgreViewNode::GetViewPosition(float* position) const {
    if (!HasView())
        return;
    const math::Vector3 camera = CameraPosition();
    position[0] = camera.x;
    position[1] = camera.y;
    position[2] = camera.z;
}

float OgreViewNode::GetVerticalFoV() const {
    const OgreView* view = GetView();
    return view ? view->GetCamera()->getFOVy().valueRadians() : 0.0f;
}

float OgreViewNode::GetHorizontalFoV() const {
    const OgreView* view = GetView();
    return view ? GetVerticalFoV() * view->GetCamera()->getAspectRatio() : 0.0f;
}

float OgreViewNode::GetSunlightMultiplier() const {
    const representation::ShaderOptions* options = m_ShaderOptions.Get();
    return m_HDR || !options ? 1.0f : options->GetSunlightMultiplier();
}

void OgreViewNode::SetSunScale(float scale) {
    if (m_LensFlare)
        m_LensFlare->SetSunScale(scale);
}

// The flare shows images from the data directory's texture folder; an image from elsewhere is
// copied there first (keeping its file name), unless it is that very file. The image the sun then
// shows is also written as "suntex.jpg" in the current directory, for the sun-flare preview.
void OgreViewNode::SetSunTexture(const std::string& path) {
    try {
        const std::string name = base::FileNameOf(path);
        const std::string target = TexturePath(name);
        std::error_code error;
        const bool same = target == path || std::filesystem::equivalent(target, path, error);
        if (!same) {
            std::ifstream source(path, std::ios::binary);
            if (!source)
                return;
            if (const base::Result copied =
                    base::WriteStreamAtomically(target, [&](std::ostream& copy) { copy << source.rdbuf(); });
                !copied) {
                std::cerr << "The sun image cannot be copied: " << copied.Message() << '\n';
                return;
            }
        }
        if (m_LensFlare) {
            const Ogre::TexturePtr shown = m_LensFlare->SetSunTexture(name);
            Redraw();
            if (shown)
                if (const base::Result written = WriteTextureToFile(shown, SunPreviewFile, Ogre::PF_BYTE_RGB); !written)
                    std::cerr << written.Message() << '\n';
        }
    } catch (const std::exception& exception) {
        std::cerr << "The sun image " << path << " cannot be shown: " << exception.what() << '\n';
    }
}

} // namespace velk::visual::ogreimplementation

#include "graph/exporttable/Publication.h"

VELK_PUBLISH_CLASS(velk::visual::ogreimplementation::OgreViewNode) {
    using velk::visual::ogreimplementation::OgreViewNode;
    publish.Base<velk::graph::meta::Group>();
    publish.Base<velk::visual::representation::ViewInterface>();
    publish.Base<velk::graph::standardnodes::KeyboardInterface>();
    publish.Base<velk::graph::standardnodes::MouseInterface>();
    publish.Base<velk::graph::meta::ResourceUser<velk::graph::standardnodes::ShowProgressInterface>>();
    publish.Base<velk::clouds::CloudClientInterface>();
    publish.Destructor();
    publish.Function("Creator", &OgreViewNode::Creator);
    publish.Function("Clone", &OgreViewNode::Clone);
    publish.Function("TimeStep", &OgreViewNode::TimeStep);
    publish.Function("DoActionStartView", &OgreViewNode::DoActionStartView);
    VELK_PUBLISH_PROPERTIES(velk::visual::ogreimplementation::OgreViewNode, VELK_OGRE_VIEW_NODE_PROPERTIES)
    // Getters of values without setter: read-only rows. (GetEffectiveDataDirectory returns its text
    // by value, which a row cannot read.)
    publish.Function("GetVerticalFoV", &OgreViewNode::GetVerticalFoV);
    publish.Function("GetHorizontalFoV", &OgreViewNode::GetHorizontalFoV);
    publish.Function("GetSunlightMultiplier", &OgreViewNode::GetSunlightMultiplier);
    publish.Function("GetTextureGenMultiplier", &OgreViewNode::GetTextureGenMultiplier);
}
