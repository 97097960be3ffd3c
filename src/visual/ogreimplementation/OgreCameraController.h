#pragma once

#include <map>
#include <memory>

namespace Ogre {
class SceneNode;
}
namespace velk::graph::meta {
class Node;
}
namespace velk::graph::standardnodes {
class OrientationInterface;
}

namespace velk::visual::ogreimplementation {

class OgreAxisWidget;
class OgreOSDObject;
class OgreViewNode;
struct OgreCloud;
struct OgreOrientation;

// The interaction of a view: keys and mouse fly the view's current camera, a click picks an object
// below the view that has a pose, and the axis widget on the picked object moves it along or turns
// it about one of its axes. It also keeps the on-screen display. The view node owns it, passes its
// key and mouse events on and runs one control step per frame.
class OgreCameraController {
public:
    // The camera controls between two frames. Keys and buttons set the inputs; each control step
    // turns them into the outputs (smoothed when the view draws every frame) and consumes the
    // mouse inputs. Speeds in units of MotionSpeedMultiplier per frame, turns in fractions of the
    // window.
    struct ViewControlState {
        bool smoothing = false;
        float keyUp = 0.0f, keyDown = 0.0f, keyLeft = 0.0f, keyRight = 0.0f, keyPageUp = 0.0f, keyPageDown = 0.0f;
        float speedFactor = 1.0f;
        float wheelImpulse = 0.0f;
        float forwardSpeed = 0.0f;
        float yawInput = 0.0f, pitchInput = 0.0f;
        float smoothingRate = 50.0f; // per second
        float motionMultiplier = 0.5f;
        float yaw = 0.0f, pitch = 0.0f;
        float strafeX = 0.0f, strafeY = 0.0f;
        float strafeXInput = 0.0f, strafeYInput = 0.0f;
    };
    // What a left-button drag does to the selected object.
    enum DragMode : unsigned char {
        DragNone = 0,
        DragAlongX = 1,
        DragAlongY = 2,
        DragAlongZ = 4,
        DragAboutX = 8,
        DragAboutY = 16,
        DragAboutZ = 32
    };
    // OIS key codes the view reacts to.
    enum ViewKey : int {
        KeyLeftShift = 42,
        KeyRightShift = 54,
        KeyUpArrow = 200,
        KeyPageUp = 201,
        KeyLeftArrow = 203,
        KeyRightArrow = 205,
        KeyDownArrow = 208,
        KeyPageDown = 209
    };

    explicit OgreCameraController(OgreViewNode& view);
    ~OgreCameraController();
    OgreCameraController(const OgreCameraController&) = delete;
    OgreCameraController& operator=(const OgreCameraController&) = delete;

    // Creates the display and the widget (when the view starts).
    void Start();

    // The view's key and mouse events: OIS key codes, OIS button numbers (0 left, 1 right,
    // 2 middle), window pixels from the top left.
    void HandleKeyDown(int key);
    void HandleKeyUp(int key);
    void HandleMouseMoved(int x, int y);
    void HandleMouseWheel(int delta);
    void HandleMousePressed(int button, int x, int y);
    void HandleMouseReleased(int button);

    // One control step (seconds since the last frame) applied to the view's current camera.
    void HandleViewControls(float dt);
    // Moves the widget onto the selected object, or out of sight.
    void PlaceAxisWidget();
    // Selection through the pixel (x, y) of the view: an object below the view that has a pose, or
    // a handle of the axis widget of the selected one.
    void PickObject(int x, int y);
    void PickWidget(int x, int y);
    Ogre::SceneNode* MakeAxisWidget();
    void ResetWidgetHighlight();
    // A link that goes takes the selection with it.
    void ForgetOrientation(const OgreOrientation* link);

    // Picking finds graph nodes through the scene nodes that show them (an entity counts for the
    // outermost registered scene node above it).
    void RegisterSceneNode(const Ogre::SceneNode* sceneNode, graph::meta::Node* node) {
        m_SceneNodeMap[sceneNode] = node;
    }
    void UnregisterSceneNode(const Ogre::SceneNode* sceneNode) { m_SceneNodeMap.erase(sceneNode); }

    // Shows or hides the on-screen display; false when there is none (the view has not started).
    bool ShowOSD(bool visible);
    // The cloud's line on the display, made once.
    void AddCloudTextLine(OgreCloud& link);

    const ViewControlState& GetViewControls() const { return m_ViewControls; }
    OgreOSDObject* GetOSD() const { return m_OSD.get(); }
    OgreAxisWidget* GetAxisWidget() const { return m_AxisWidget.get(); }
    graph::standardnodes::OrientationInterface* GetSelectedOrientation() const;
    unsigned char GetDragMode() const { return m_DragMode; }

private:
    OgreViewNode& m_View;
    ViewControlState m_ViewControls;
    bool m_ShiftHeld = false;
    int m_MouseX = 0, m_MouseY = 0;
    int m_PressX = 0, m_PressY = 0;
    bool m_LeftHeld = false, m_RightHeld = false, m_MiddleHeld = false;
    unsigned m_ButtonMask = 0;
    unsigned char m_DragMode = DragNone;
    OgreOrientation* m_SelectedOrientation = nullptr;
    std::map<const Ogre::SceneNode*, graph::meta::Node*> m_SceneNodeMap;
    std::shared_ptr<OgreOSDObject> m_OSD;
    std::shared_ptr<OgreAxisWidget> m_AxisWidget;
};

} // namespace velk::visual::ogreimplementation
