#pragma once

#include "base/Result.h"
#include "clouds/CloudClientInterface.h"
#include "clouds/CloudInterface.h"
#include "graph/camera/CameraInterface.h"
#include "graph/meta/Group.h"
#include "graph/meta/PropertyDeclaration.h"
#include "graph/meta/Resource.h"
#include "graph/meta/Trackers.h"
#include "graph/standardnodes/KeyboardInterface.h"
#include "graph/standardnodes/MouseInterface.h"
#include "graph/standardnodes/OrientationInterface.h"
#include "graph/standardnodes/ShowProgressInterface.h"
#include "graph/standardnodes/TypeMarkerInterfaces.h"
#include "graph/standardnodes/VisualDebugInterface.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "sky/SkyInterface.h"
#include "visual/ogreimplementation/OgreViewFrameLoop.h"
#include "visual/ogreimplementation/OgreViewLinks.h"
#include "visual/representation/ShaderOptions.h"
#include "visual/representation/ViewInterface.h"

#include <algorithm>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class CompositorInstance;
}

namespace velk::visual::ogreimplementation {

class OgreCameraController;
class OgreHDRListener;
class OgreImageExporter;
class OgreLensFlare;
class OgreSkyPresenter;
class OgreView;
class OgreViewNodeTestAccess;

// The view settings: (Type, Name, Ordinal, Kind, Default, [Minimum, Maximum,] Hook, Virtual,
// Help). Distances in metres, times in hours. The five lower-case flags are the state of the
// cloud work and travel in the state stream.
// clang-format off
#define VELK_OGRE_VIEW_NODE_PROPERTIES(CATEGORY, RANGED, PLAIN)                                                          \
    PLAIN(bool, ShowOSD, 100, Definition, false, ChangedShowOSD, , "Show any on-screen text etc.")                       \
    PLAIN(bool, ShowWidgets, 105, Definition, false, NoHook, , "Show 3D widgets for manipulating objects")               \
    RANGED(int, AmbientFilter, 110, Definition, 75, 0, 125, NoHook, ,                                                    \
           "How many times to filter the ambient light texture")                                                        \
    RANGED(float, AmbientWashout, 115, Definition, 1.0f, 0.0f, 1.0f, NoHook, ,                                           \
           "Loss of colour in ambient light - 0 = very blue, 1 = grey")                                                  \
    PLAIN(bool, AlwaysDraw, 120, Definition, false, NoHook, ,                                                            \
          "Draw every frame (true) or only when an update is needed (false)")                                            \
    RANGED(int, CloudLayers, 125, Definition, 24, 1, 100, RebuildClouds, , "Number of slices to draw clouds")            \
    RANGED(skyRenderOption, SkyRenderOption, 130, Definition, SkyRenderLive, SkyRenderCubeMap, SkyRenderLive,            \
           ChangedSkyRenderOption, , "0 = use cubemap, 1 = draw clouds live")                                            \
    PLAIN(bool, CloudRaytrace, 135, Definition, true, ChangedRaytrace, ,                                                 \
          "If checked, render clouds with raytrace shader, otherwise use concentric shell layers.")                      \
    PLAIN(bool, UseCamera, 140, Definition, true, NoHook, , "Use a camera in the scene")                                 \
    RANGED(unsigned int, SkyTextureSize, 145, Definition, 1024u, 8u, 2048u, NoHook, ,                                    \
           "Size of a cubemap side for rendered sky cubemaps")                                                           \
    RANGED(int, CubeLayers, 150, Definition, 24, 1, 255, NoHook, , "Number of slices to draw clouds in cubemaps")        \
    PLAIN(bool, ShowFrameStats, 155, Definition, false, ChangedShowFrameStats, , "help_goes_here")                       \
    PLAIN(float, ShadowFar, 160, Definition, 1000.0f, NoHook, virtual, "Maximum range for shadowmap rendering")          \
    PLAIN(float, ShadowNear, 165, Definition, 0.0f, NoHook, virtual, "Minimum range for shadowmap rendering")            \
    PLAIN(bool, HDR, 170, Definition, true, ChangedHDR, , "Render with High-Dynamic Range (HDR)")                        \
    PLAIN(bool, RealTimeClouds, 175, Definition, false, RealTimeCloudsChanged, ,                                         \
          "Render clouds in realtime with fly-through.")                                                                 \
    PLAIN(bool, KeyboardCameraControl, 180, Definition, true, Redraw, ,                                                  \
          "Use arrow keys, PgUp, PgDown and SHIFT to control the camera.")                                               \
    RANGED(float, SunFlareBrightness, 185, Definition, 0.1f, 0.0f, 10.0f, Redraw, ,                                      \
           "Brightness of the sun flare texture.")                                                                       \
    PLAIN(bool, ShowClouds, 190, Definition, true, NoHook, , "Show Clouds")                                              \
    PLAIN(bool, CubeMapSky, 195, Definition, false, ChangedCubeMapSky, ,                                                 \
          "Render sky as a CubeMap in realtime clouds mode.")                                                            \
    PLAIN(bool, ShowMoon, 200, Definition, false, NoHook, , "Show Moon")                                                 \
    PLAIN(bool, EnableProfiling, 205, Definition, false, ChangedProfiling, , "Enable Profiling")                         \
    RANGED(float, MaxCloudDistance, 210, Definition, 40000.0f, 1.0f, 1000000.0f, ChangedMaxCloudDistance, ,              \
           "Max Cloud Distance")                                                                                         \
    RANGED(float, CloudStepTimeHours, 215, Definition, 0.5f, 0.0f, 24.0f, NoHook, ,                                      \
           "Time step in hours between cloud states")                                                                    \
    PLAIN(bool, AutoUpdateLighting, 220, Definition, true, NoHook, , "Recalculate lighting when time changes")           \
    PLAIN(float, MotionSpeedMultiplier, 225, Definition, 1.0f, NoHook, , "Speed multiplier for mouse control motion")    \
    PLAIN(::velk::math::Vector3, WindVector, 230, Definition, ::velk::math::Vector3(0.0f, 0.0f, 0.0f), NoHook, ,         \
          "Wind velocity vector")                                                                                        \
    PLAIN(std::string, DataDirectory, 235, Definition, std::string(), NoHook, , "Directory for OGRE data.")              \
    PLAIN(bool, Clouds2DNoise, 240, Definition, false, ChangedCloudNoise, , "Use 2D noise for clouds.")                  \
    PLAIN(bool, SuperFastSkyDome, 245, Definition, true, ChangedSuperFastSkyDome, , "Use 1D texture for sky dome.")      \
    PLAIN(bool, AnimatedClouds, 250, Definition, true, ChangedAnimatedClouds, , "Clouds change over time.")              \
    PLAIN(bool, clouds_need_render, 257, State, false, NoHook, ,                                                         \
          "clouds have changed and need to be re-rendered.")                                                             \
    PLAIN(bool, clouds_need_relight, 262, State, false, NoHook, , "clouds have changed and need to be re-lit.")          \
    PLAIN(bool, clouds_need_regen, 267, State, false, NoHook, , "clouds have changed and need to be re-generated.")      \
    PLAIN(bool, clouds_need_rebuild, 272, State, false, NoHook, ,                                                        \
          "cloud properties have changed and the 3D object needs to be rebuilt.")                                        \
    PLAIN(bool, force_make_cubemap, 277, State, false, NoHook, , "cubemap should be re-rendered.")
// clang-format on

// The 3D view as a node of the scene graph. Below it, trackers find every cloud, the sky, the
// cameras and the other nodes the view shows, and keep a link to each; the view turns them into
// OGRE objects, decides when clouds must be regenerated, relit, rebuilt or re-rendered, and draws
// one frame per time step, only when something changed unless AlwaysDraw is set.
//
// A view made with window geometry starts its engine objects at once (one made with a
// WindowPlacement when StartView is called); one made by the node factory has none until the
// action StartView, and until then keeps and streams its settings only.
//
// Three parts of the view are classes of their own that it owns and forwards to: the image output
// (OgreImageExporter), the sky (OgreSkyPresenter) and the interaction with the on-screen display
// (OgreCameraController).
//
// Node streams (little-endian): definition — no header (a group writes none), the 31 definition
// properties in ordinal order (bool 1 byte, numbers 4, WindVector its 16-byte image, DataDirectory
// u32 length and bytes: 85 bytes + the directory's length); state — the five flags, one byte each.
// Reading a definition stream runs ChangedHDR, then each property's setter (store, hook, clamp) in
// ordinal order, then ChangedHDR again.
class OgreViewNode : public graph::meta::Group,
                     public representation::ViewInterface,
                     public graph::standardnodes::KeyboardInterface,
                     public graph::standardnodes::MouseInterface,
                     public graph::meta::ResourceUser<graph::standardnodes::ShowProgressInterface>,
                     public clouds::CloudClientInterface {
public:
    // 0: the sky and the clouds are rendered into a cube map shown as a sky box; 1: the sky dome and
    // the clouds are drawn live.
    enum skyRenderOption : int { SkyRenderCubeMap = 0, SkyRenderLive = 1 };

    VELK_DECLARE_PROPERTIES(VELK_OGRE_VIEW_NODE_PROPERTIES)

public:
    // Where a view's window goes: at (left, top), width × height pixels. parentWindow 0 gives the
    // view a top-level window of its own; inputWindow 0 reads input from parentWindow.
    struct WindowPlacement {
        int left = 0;
        int top = 0;
        int width = 800;
        int height = 600;
        unsigned long parentWindow = 0;
        unsigned long inputWindow = 0;
    };

    // A view without engine objects (the node factory's).
    OgreViewNode();
    // A view in a window, started at once; a failed start is reported on standard error.
    OgreViewNode(int left, int top, int width, int height, unsigned long parentWindow, unsigned long inputWindow);
    // A view in a window that starts when asked (StartView), for a caller that wants to know how
    // the start went.
    explicit OgreViewNode(const WindowPlacement& window);
    ~OgreViewNode() override;
    OgreViewNode(const OgreViewNode&) = delete;

    static graph::meta::Node* Creator();

    // --- Node and Group ---
    // A view without engine objects and without children, with this view's settings.
    Node* Clone() const override;
    // Takes the settings (definition and state) of another view node through their setters.
    Node& operator=(const Node& other) override;
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recursive) override;
    std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStateStreamIn(std::istream& stream, bool recursive) override;
    // One frame. Always false: the view's subtree gets no time step through the view.
    bool TimeStep(float seconds) override;
    void ChildAdded(Node* node, std::vector<Node*>& path) override;
    void ChildRemoved(Node* node) override;
    void ChildModified(Node* node) override;
    // The time-step passes of all trackers, in declaration order: cameras are followed first, then
    // the sky is updated, then the clouds.
    void SelectorsUpdate() { m_Trackers.Update(); }

    // --- ViewInterface ---
    void Redraw() override { m_Loop.Redraw(); }
    void Resize(int width, int height) override;
    // The view camera's position (metres); left unchanged without a view.
    void GetViewPosition(float* position) const override;

    // --- KeyboardInterface, MouseInterface (the camera controls, and keys for the keyboard nodes) ---
    void HandleKeyDown(int key) override;
    void HandleKeyUp(int key) override;
    void HandleMouseMoved(int x, int y) override;
    void HandleMouseWheel(int delta) override;
    // The frame listener passes the button first (OIS numbering: 0 left, 1 right, 2 middle).
    void HandleMousePressed(int button, int x, int y) override;
    void HandleMouseReleased(int button) override;

    // --- CloudClientInterface: the ladder regenerate → relight → render → redraw ---
    void Regenerate() override;
    void Relight() override;
    void Rerender() override;

    // --- Start ---
    // Starts the engine objects once; later calls succeed at once. A view that cannot start stays
    // without engine objects; the failure carries the engine's reason, and nothing is printed.
    base::Result StartView();
    // The action StartView: StartView, with a failure reported on standard error.
    void DoActionStartView();

    // --- Cloud work ---
    void RegenerateClouds();
    void RelightClouds();
    void DoRebuildCloudsIfNecessary();

    // --- Change hooks ---
    virtual void ChangedShowOSD();
    virtual void RebuildClouds();
    virtual void ChangedSkyRenderOption();
    virtual void ChangedRaytrace();
    virtual void ChangedShowFrameStats();
    virtual void ChangedHDR();
    virtual void RealTimeCloudsChanged();
    virtual void ChangedCubeMapSky();
    virtual void ChangedProfiling();
    virtual void ChangedMaxCloudDistance();
    virtual void ChangedCloudNoise();
    virtual void ChangedSuperFastSkyDome();
    virtual void ChangedAnimatedClouds();

    // Makes the link of that camera the one the view follows.
    void SelectCamera(graph::camera::CameraInterface* camera);

    // --- Sky ---
    // Sets every GLSL program up for the view's shading and selects the "Default" scheme.
    void InitShaders();
    // Whether the sky or its lighting changed since the last sky update (the application asks on
    // every idle event and then calls Redraw). False without a sky or shader options.
    bool CheckForRedraw() const;

    // --- Geometry and light queries ---
    // Radians; 0 without a view.
    float GetVerticalFoV() const;
    float GetHorizontalFoV() const;
    // 1 with HDR or without shader options, else the shader options' sunlight multiplier.
    float GetSunlightMultiplier() const;
    float GetTextureGenMultiplier() const { return GetSunlightMultiplier(); }
    void SetSunScale(float scale);
    // Copies the image into the data directory's texture folder and shows it as the sun; the shown
    // image is written to SunPreviewFile in the current directory.
    void SetSunTexture(const std::string& path);
    static constexpr const char* SunPreviewFile = "suntex.jpg";

    // --- What the application looks at ---
    bool HasView() const { return m_Loop.HasView(); }
    OgreView* GetView() const { return m_Loop.GetView(); }
    representation::ShaderOptions* GetShaderOptions() const { return m_ShaderOptions.Get(); }
    sky::SkyInterface* GetSky() const { return m_Sky.Get(); }
    // The data directory the view reads its engine files from: DataDirectory, or the program's
    // installed data when that is empty. No trailing separator.
    std::string GetEffectiveDataDirectory() const;

    // --- Image output (OgreImageExporter) ---
    // Each says whether every file was written: a failure names the first file that was not and
    // why (the image type, the file system's reason, or the engine's).
    //
    // The current view drawn once more into an image file: 8-bit RGB, or float RGB for an HDR file.
    base::Result Screenshot(const std::string& path, bool hdrFile);
    // The sky gradient, rows elevations (zenith first) × columns azimuths. HDR files hold the linear
    // sky colour × sunlight multiplier × HDR divisor; 8-bit files show the sky as the view does.
    base::Result SaveSkyTexture(const std::string& path, unsigned rows, unsigned columns, unsigned bits);
    // The six faces of a cube map of sky and clouds, named after path (path_bottom.ext …). A render
    // cancelled through the progress reporter is no error, but not every face is there: its result
    // is cancelled (Result::Cancelled), naming the first face left out.
    base::Result SaveCloudTexture(const std::string& path, bool includeSkyColour, bool hdr, float exposure,
                                  bool includeSun);
    // A cube render of sky and clouds: the faces go to path's base name, or with stash set to the
    // stash the cube-map sky box shows. A size of 0 is SkyTextureSize.
    base::Result GenerateSkyTexture(bool includeSkyColour, bool includeClouds, bool hdr, float exposure,
                                    bool includeSun, const std::string& path, unsigned size, bool stash);
    // Frames averaged into each screenshot and cube face, the clouds' jitter moved between them
    // (1: the single frame the view draws). The default is enough for an export without visible
    // grain; held to 1 … MaxExportSamples.
    static constexpr unsigned DefaultExportSamples = 32;
    static constexpr unsigned MaxExportSamples = 1024;
    unsigned GetExportSamples() const { return m_ExportSamples; }
    void SetExportSamples(unsigned samples) { m_ExportSamples = std::clamp(samples, 1u, MaxExportSamples); }
    // Moves every cloud's per-pixel jitter by `offset` in [0, 1) (0: as the view draws), and the
    // offset of frame k of an average: a golden-ratio sequence, which spreads any number of
    // frames evenly (frame 0 at 0).
    void SetCloudJitterOffset(float offset);
    static float JitterOffsetOfFrame(unsigned k);
    // The still view refines itself (with HDR on: the mean is kept by its compositor): while
    // nothing that shows changes (camera, window, sky time, exposure, clouds, a redraw asked for),
    // each frame adds one more jittered frame to the mean the window shows, up to ExportSamples.
    // Any change starts again from the frame as drawn. The frames in the mean shown now.
    unsigned GetRefinedFrames() const { return m_RefinedFrames; }

protected:
    // The group's own stream part: nothing is written; reading it applies HDR.
    std::ostream& StreamOut(std::ostream& stream) const override { return stream; }
    std::istream& StreamIn(std::istream& stream) override;

private:
    // Parts of the view in classes of their own; they work on the view's settings, trackers and
    // engine objects.
    friend class OgreCameraController;
    friend class OgreImageExporter;
    friend class OgreSkyPresenter;
    friend class OgreViewNodeTestAccess;

    // --- Graph binding ---
    // The trackers below call these on the view (see graph/meta/Trackers.h). Nobody else has any
    // business with them, so the tracker templates are friends instead of the callbacks being
    // public. A tracker finds a callback through a requires-expression, which is checked with the
    // tracker's access: without the friendship the callbacks would silently never be called.
    template <class O, class I, class L, bool WithPath> friend class graph::meta::LinkTracker;
    template <class O, class I> friend class graph::meta::SingleTracker;

    void InitNode(Node* node, CameraLink* link, std::vector<Node*>& path);
    void HandleNode(Node* node, CameraLink* link);
    void RemovingNode(Node* node, CameraLink* link);
    void InitNode(Node* node, OgreOrientation* link);
    void RemovingNode(Node* node, OgreOrientation* link);
    void InitNode(Node* node, OgreDebug* link);
    void HandleNode(Node* node, OgreDebug* link);
    void RemovingNode(Node* node, OgreDebug* link);
    void InitNode(Node* node, KeyboardLink* link);
    void InitNode(Node* node, OSDLink* link);
    // Text lines of a text node on the on-screen display.
    void HandleNode(Node* node, OSDLink* link);
    // A world added or removed picks the sky anew.
    void InitNode(Node* node, int* world);
    void RemovingNode(Node* node, int* world);
    void InitNode(Node* node, sky::SkyInterface* sky);
    void HandleNode(Node* node, sky::SkyInterface* sky);
    void InitNode(Node* node, OgreCloud* link);
    void HandleNode(Node* node, OgreCloud* link);
    void RemovingNode(Node* node, OgreCloud* link);

    // "<data directory>/Ogre/materials/textures/" + name: the sun images and the stashed cube-map
    // faces (whose file names the stash path prefixes).
    std::string TexturePath(const std::string& name) const;
    // Camera position (metres) and orientation of the view camera, the zero vector and the
    // identity without a view; the unit vector toward the sun (minus the direction of "Light0").
    math::Vector3 CameraPosition() const;
    math::Quaternion CameraOrientation() const;
    math::Vector3 SunDirection() const;
    // Camera position for cloud geometry: the camera in live mode, the origin for cube maps.
    math::Vector3 CloudCameraPosition() const;
    bool RaytraceClouds() const { return m_CloudRaytrace && !m_RealTimeClouds; }
    // The name of the first world the view tracks, else "sky_cloudy2".
    std::string WorldName() const;
    // The window's "HDR" compositor instance (added by the first ChangedHDR); none before the
    // view's window exists.
    Ogre::CompositorInstance* GetHDRCompositor() const;

    // Engine objects of links that exist while the view does.
    void CreateCloudObject(OgreCloud& link);
    void DestroyCloudObject(OgreCloud& link);
    void PlaceCloudObject(OgreCloud& link);
    void CreateDebugObject(OgreDebug& link);
    void DestroyDebugObject(OgreDebug& link);
    void CreateSkyLights();
    std::vector<OgreCloud*> CloudLinks() const;

    OgreViewFrameLoop m_Loop;

    graph::meta::TrackerList m_Trackers;
    graph::meta::PathTracker<OgreViewNode, graph::camera::CameraInterface, CameraLink> m_Cameras{this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::OrientationInterface, OgreOrientation> m_Orientations{
        this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::RigidBodyHierarchyInterface, OgreHierarchy> m_Hierarchies{
        this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::VisualDebugInterface, OgreDebug> m_DebugSources{
        this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::RigidBodyInterface, Ogre3DObject> m_RigidBodies{
        this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::WorldInterface, int> m_Worlds{this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::ParticleSystemInterface, OgreParticleSystem>
        m_ParticleSystems{this, m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::KeyboardInterface, KeyboardLink> m_Keyboards{this,
                                                                                                          m_Trackers};
    graph::meta::Tracker<OgreViewNode, graph::standardnodes::TextOSDInterface, OSDLink> m_TextDisplays{this,
                                                                                                       m_Trackers};
    graph::meta::SingleTracker<OgreViewNode, representation::ShaderOptions> m_ShaderOptions{this, m_Trackers};
    graph::meta::SingleTracker<OgreViewNode, sky::SkyInterface> m_Sky{this, m_Trackers};
    graph::meta::ClientTracker<OgreViewNode, clouds::CloudInterface, clouds::CloudClientInterface, OgreCloud> m_Clouds{
        this, m_Trackers};

    std::shared_ptr<OgreLensFlare> m_LensFlare;
    CameraLink* m_CurrentCamera = nullptr;
    // The blue-sky cube map and the fast sky must be remade (by the next cloud update); set when
    // the view starts.
    bool m_SkyRebuild = false;
    std::string m_StashPath;
    unsigned m_ExportSamples = DefaultExportSamples;
    // What showed in the last frame (see GetRefinedFrames), the frames in the mean, and the
    // display's line that counts them.
    std::vector<float> m_ShownState;
    unsigned m_RefinedFrames = 0;
    int m_RefiningLine = -1;
    void RefineStillView();
    // The display's line that says why a cloud could not be made (empty while all were).
    int m_CloudFailureLine = -1;
    void ShowCloudFailure();
    std::vector<float> ShownState() const;

    // Declared after the frame loop, so that they leave the compositor, the cube render texture,
    // the scene and the overlays before the view's window goes.
    std::unique_ptr<OgreHDRListener> m_HDRListener;
    std::unique_ptr<OgreImageExporter> m_ImageExporter;
    std::unique_ptr<OgreSkyPresenter> m_SkyPresenter;
    std::unique_ptr<OgreCameraController> m_CameraController;
};

} // namespace velk::visual::ogreimplementation
