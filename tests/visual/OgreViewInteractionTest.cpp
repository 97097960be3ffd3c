// The view's interaction on a live view: keys and mouse fly the camera (per frame, smoothed when
// the view draws every frame), a click picks an object, and the on-screen display places its lines.
#include "../base/TemporaryDirectory.h"
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreAxisWidget.h"
#include "visual/ogreimplementation/OgreOSDObject.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/ogreimplementation/OgreViewNodeTestAccess.h"
#include "visual/representation/ShaderOptions.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreTextAreaOverlayElement.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace velk::visual::test {
namespace {

using base::SmartPtr;
using Access = ogreimplementation::OgreViewNodeTestAccess;
using Controller = ogreimplementation::OgreCameraController;

// OIS key codes (OISKeyboard.h).
constexpr int KC_LSHIFT = 0x2A;
// Held with the up arrow, right Shift makes the camera move 50 times as far per frame, while left
// Shift leaves the speed alone; for the wheel, left Shift gives ten times the impulse.
constexpr int KC_RSHIFT = 0x36;
// The up arrow moves the camera against row 2 of its matrix; as a decimal key code this is 200,
// the number the keyboard node records.
constexpr int KC_UP = 0xC8;
constexpr int KC_RIGHT = 0xCD;
constexpr int KC_PGUP = 0xC9;
// OIS mouse buttons.
constexpr int MB_Left = 0;
// The right button turns the camera; it is the only input that still acts when keyboard camera
// control is off.
constexpr int MB_Right = 1;
// The middle button moves the camera's position but does not turn its x axis.
constexpr int MB_Middle = 2;

class OgreViewInteraction : public FreshDirectoryTest {};

struct Scene : WindowScene {
    // Cloud animation is turned off, and three steps run before any test reads the camera, so each
    // test starts from the state those steps leave.
    Scene() {
        view->SetAnimatedClouds(false);
        Step(3);
    }
    // The permanent matrix is read as four rows of four floats, and the first three floats of the
    // chosen row become the vector. Row 0 is the camera's x axis, row 2 is the axis that forward
    // motion runs against, and row 3, starting at offset 12, is the position.
    math::Vector3 Row(int row) const { return math::Vector3(camera->GetOrientationAsPermanentMatrix() + 4 * row); }
    math::Vector3 Position() const { return Row(3); }
    // A drag with one button from (x0, y) to (x1, y).
    void Drag(int button, int x0, int x1, int y) const {
        // The pointer is first moved to the start point, so the press happens at a known position;
        // the release call takes no coordinates.
        view->HandleMouseMoved(x0, y);
        view->HandleMousePressed(button, x0, y);
        view->HandleMouseMoved(x1, y);
        view->HandleMouseReleased(button);
    }
};

void ExpectNear(const math::Vector3& actual, const math::Vector3& expected, float tolerance) {
    // Each component is checked on its own against the same absolute tolerance.
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The turn of the camera's x axis about the world z axis (radians, -π to π).
float TurnAboutZ(const math::Vector3& before, const math::Vector3& after) {
    // This is the atan2 of the z part of the cross product and of the dot product of the two
    // vectors' xy parts, so z is ignored. For example, before (1,0) and after (0,1) gives
    // atan2(1,0) = π/2, and after (-1,0) gives π. A negative result means a turn from +x towards
    // -y.
    return std::atan2(before.x * after.y - before.y * after.x, before.x * after.x + before.y * after.y);
}

struct KeyCase {
    const char* what;
    std::vector<int> keys;
    float forward; // units along -row 2 per frame
};

TEST_F(OgreViewInteraction, HeldKeysMoveTheCameraByTheMotionMultiplierPerFrame) {
    const KeyCase cases[] = {
        {"up arrow", {KC_UP}, 1.0f},
        {"up arrow with right Shift", {KC_RSHIFT, KC_UP}, 50.0f},
        {"up arrow with left Shift", {KC_LSHIFT, KC_UP}, 1.0f},
        {"no key", {}, 0.0f},
    };
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    // Without drawing every frame there is no smoothing, so each step moves the camera by the full
    // speed at once.
    scene.view->SetAlwaysDraw(false);
    scene.view->SetMotionSpeedMultiplier(1.0f);
    // All cases share one scene; each case releases its keys before the next case starts, so every
    // case begins at rest.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int key : c.keys)
            scene.view->HandleKeyDown(key);
        // Two frames with equal steps show that the motion per frame is constant and does not
        // build up while the key is held.
        for (int frame = 0; frame < 2; ++frame) {
            const math::Vector3 before = scene.Position();
            const math::Vector3 back = scene.Row(2);
            scene.Step();
            // The tolerance grows with the speed: for the right-Shift case it is 1e-3 × 51 = 0.051
            // units.
            ExpectNear(scene.Position(), before - c.forward * back, 1e-3f * (1.0f + c.forward));
        }
        for (int key : c.keys)
            scene.view->HandleKeyUp(key);
        // Once the keys are up, one more step must leave the camera where it was, so unsmoothed
        // motion does not coast.
        const math::Vector3 released = scene.Position();
        scene.Step();
        ExpectNear(scene.Position(), released, 1e-4f);
    }
}

TEST_F(OgreViewInteraction, DrawingEveryFrameSmoothsTheMotion) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    scene.view->SetAlwaysDraw(true);
    scene.view->SetMotionSpeedMultiplier(1.0f);
    scene.view->HandleKeyDown(KC_UP);
    const math::Vector3 before = scene.Position();
    const math::Vector3 back = scene.Row(2);
    scene.Step();
    // With smoothing, the speed covers a share of the gap to its target on each frame: 1 −
    // 1/(50/30 + 1) = 1 − 0.375 = 0.625.
    const float share = 1.0f - 1.0f / (50.0f / 30.0f + 1.0f);
    ASSERT_NEAR(share, 0.625f, 1e-6f);
    EXPECT_NEAR(Access::CameraController(*scene.view).GetViewControls().forwardSpeed, share, 1e-5f);
    ExpectNear(scene.Position(), before - share * back, 1e-4f);
    scene.Step();
    // On the second frame, the remaining gap of 0.375 shrinks by the same share, giving 0.625 +
    // 0.375 × 0.625 = 0.859375.
    EXPECT_NEAR(Access::CameraController(*scene.view).GetViewControls().forwardSpeed, share + (1.0f - share) * share,
                1e-5f);
}

TEST_F(OgreViewInteraction, AWheelStepWithShiftHeldGivesTenTimesTheImpulse) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    scene.view->SetMotionSpeedMultiplier(2.0f);
    scene.Step();
    scene.view->HandleMouseWheel(-1);
    // One wheel notch down, at a multiplier of 2, gives an impulse of −2.
    EXPECT_FLOAT_EQ(Access::CameraController(*scene.view).GetViewControls().wheelImpulse, -2.0f);
    scene.Step();
    EXPECT_FLOAT_EQ(Access::CameraController(*scene.view).GetViewControls().wheelImpulse, 0.0f)
        << "consumed by the step";
    // The frame listener passes the typed character when there is one: "*" is 42, left Shift's code.
    scene.view->HandleKeyDown('*');
    scene.view->HandleMouseWheel(-1);
    // With Shift held, the same notch gives ten times as much: −1 × 2 × 10 = −20.
    EXPECT_FLOAT_EQ(Access::CameraController(*scene.view).GetViewControls().wheelImpulse, -20.0f);
    scene.view->HandleKeyUp(KC_LSHIFT);
    // No step runs after the −20, yet the impulse is expected to read 2, so each wheel call is
    // expected to set the pending impulse rather than add to it.
    scene.view->HandleMouseWheel(1);
    EXPECT_FLOAT_EQ(Access::CameraController(*scene.view).GetViewControls().wheelImpulse, 2.0f);
}

// This is a group node that records the key calls it receives as strings, so the test can compare
// them in order.
struct KeyboardNode : graph::meta::Group, InputRecorder {};

TEST_F(OgreViewInteraction, EveryKeyIsPassedOnToTheKeyboardNodesBelowTheView) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    SmartPtr<KeyboardNode> keyboard(new KeyboardNode);
    scene.view->AddChild(keyboard.get());
    scene.view->HandleKeyDown(KC_UP);
    scene.view->HandleKeyDown('a');
    scene.view->HandleKeyUp(KC_UP);
    // Both the camera key (200) and a plain letter ('a' = 97) reach the node, in the order they
    // were sent, and the key-up call is passed on as well.
    EXPECT_EQ(keyboard->calls, (std::vector<std::string>{"down 200", "down 97", "up 200"}));
}

// A drag across the whole width turns the camera half a turn about the world's vertical; with
// smoothing the same turn is spread over the following frames.
TEST_F(OgreViewInteraction, AFullWidthRightDragTurnsTheCameraBy314Radians) {
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothed" : "direct");
        Scene scene;
        ASSERT_TRUE(scene.view->HasView());
        // Drawing every frame turns smoothing on, so the turn from a single drag is spread across
        // the following steps.
        scene.view->SetAlwaysDraw(smoothing);
        const math::Vector3 before = scene.Row(0);
        const math::Vector3 position = scene.Position();
        // The drag runs with the right button from the left edge to the right edge, at mid-height.
        scene.Drag(MB_Right, 0, TestWidth, TestHeight / 2);
        // Forty steps are given so the smoothed turn can settle; the direct case needs only one
        // step.
        scene.Step(smoothing ? 40 : 1);
        EXPECT_NEAR(TurnAboutZ(before, scene.Row(0)), -3.14f, 2e-3f);
        // The x axis keeps its height, so the drag only yaws the camera, and the position check
        // below shows that the camera turns in place.
        EXPECT_NEAR(scene.Row(0).z, before.z, 1e-4f) << "no pitch";
        ExpectNear(scene.Position(), position, 1e-4f);
    }
}

struct ControlCase {
    const char* what;
    std::function<void(const Scene&)> act;
    bool movesWithControl; // the camera's position changes when keyboard control is on
    bool turns;
};

// With keyboard control on, the keys, the wheel and a middle drag move the camera without turning
// it. With control off, only the right drag has any effect, and it turns the camera without moving
// it.
TEST_F(OgreViewInteraction, WithoutKeyboardCameraControlOnlyMouseTurningMovesTheCamera) {
    const ControlCase cases[] = {
        {"up arrow", [](const Scene& s) { s.view->HandleKeyDown(KC_UP); }, true, false},
        {"right arrow", [](const Scene& s) { s.view->HandleKeyDown(KC_RIGHT); }, true, false},
        {"page up", [](const Scene& s) { s.view->HandleKeyDown(KC_PGUP); }, true, false},
        {"wheel", [](const Scene& s) { s.view->HandleMouseWheel(1); }, true, false},
        {"middle drag", [](const Scene& s) { s.Drag(MB_Middle, 100, 200, 100); }, true, false},
        {"right drag", [](const Scene& s) { s.Drag(MB_Right, 100, 200, 100); }, false, true},
    };
    for (const bool control : {true, false}) {
        for (const ControlCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (control ? " with" : " without") + " keyboard control");
            Scene scene;
            ASSERT_TRUE(scene.view->HasView());
            scene.view->SetKeyboardCameraControl(control);
            const math::Vector3 position = scene.Position();
            const math::Vector3 x = scene.Row(0);
            c.act(scene);
            scene.Step();
            // Movement is expected exactly when control is on and the case moves the camera; a
            // change in length of more than 1e-3 counts as moving.
            EXPECT_EQ((scene.Position() - position).Magnitude() > 1e-3f, control && c.movesWithControl);
            // Turning does not depend on the control setting: only the right drag changes the x
            // axis.
            EXPECT_EQ((scene.Row(0) - x).Magnitude() > 1e-3f, c.turns);
        }
    }
}

// An object below the view with a pose, shown by a cube straight ahead of the camera.
struct PickScene : Scene {
    PickScene() {
        view->AddChild(object.get());
        // Without a view there is no scene manager, so the cube is not built; the tests then stop
        // at their own HasView check.
        if (!view->HasView())
            return;
        const Ogre::Camera* eye = view->GetView()->GetCamera();
        Ogre::SceneManager* scene = view->GetView()->GetMainSceneManager();
        cube = scene->createEntity(Ogre::SceneManager::PT_CUBE);
        // The outer node is placed 500 units along the camera's view direction, so the centre of
        // the screen looks straight at the cube.
        outer = scene->getRootSceneNode()->createChildSceneNode(eye->getDerivedPosition() +
                                                                500.0f * eye->getDerivedDirection());
        // The cube hangs from a child node, while the outer node is the one linked to the object.
        outer->createChildSceneNode()->attachObject(cube);
        // This links the node to the object, so that a ray hit on the cube selects the object.
        Access::CameraController(*view).RegisterSceneNode(outer, object.get());
        // The ray query tests the world bounds that a drawn frame brings up to date.
        view->Redraw();
        Step();
    }
    void Click(int x, int y, int dx, int dy) const {
        // A left click: press, then move by (dx, dy) while the button is held, then release.
        view->HandleMouseMoved(x, y);
        view->HandleMousePressed(MB_Left, x, y);
        view->HandleMouseMoved(x + dx, y + dy);
        view->HandleMouseReleased(MB_Left);
    }

    // This camera node is the object to be picked; the test compares the selection with it cast to
    // OrientationInterface.
    SmartPtr<graph::camera::Camera> object{new graph::camera::Camera};
    Ogre::Entity* cube = nullptr;
    Ogre::SceneNode* outer = nullptr;
};

struct ClickCase {
    int dx;
    int dy;
    bool picks;
};

TEST_F(OgreViewInteraction, AClickPicksUnlessTheMouseMovedThreePixels) {
    // (2, 0) picks but (−2, 1) does not, so the limit is not on each axis alone. The cases agree
    // with a limit where |dx| + |dy| reaches 3, and also with a squared distance above 4.
    const ClickCase cases[] = {{0, 0, true}, {2, 0, true}, {1, -1, true}, {3, 0, false}, {-2, 1, false}, {0, 3, false}};
    PickScene scene;
    ASSERT_TRUE(scene.view->HasView());
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "moved by (" << c.dx << ", " << c.dy << ")");
        scene.Click(2, 2, 0, 0); // the sky: nothing there, the selection goes
        ASSERT_EQ(Access::CameraController(*scene.view).GetSelectedOrientation(), nullptr);
        // This clicks the centre of the view, where the cube lies.
        scene.Click(TestWidth / 2, TestHeight / 2, c.dx, c.dy);
        EXPECT_EQ(Access::CameraController(*scene.view).GetSelectedOrientation(),
                  c.picks ? static_cast<graph::standardnodes::OrientationInterface*>(scene.object.get()) : nullptr);
    }
    // The widget follows the selected object.
    scene.Click(TestWidth / 2, TestHeight / 2, 0, 0);
    scene.Step();
    const Ogre::Vector3 widget = Access::CameraController(*scene.view).GetAxisWidget()->GetNode()->getPosition();
    const float* objectPosition = scene.object->GetPosition();
    // Only x and z are compared between the widget's node and the object.
    EXPECT_NEAR(widget.x, objectPosition[0], 1e-3f);
    EXPECT_NEAR(widget.z, objectPosition[2], 1e-3f);
    scene.Click(2, 2, 0, 0);
    scene.Step();
    // Once the selection is cleared, the widget is expected to move past 1e22 on x.
    EXPECT_GT(Access::CameraController(*scene.view).GetAxisWidget()->GetNode()->getPosition().x, 1e22f)
        << "out of sight";
}

// The picked object three metres ahead of the camera; its x axis runs across the screen.
struct WidgetScene : PickScene {
    WidgetScene() {
        if (!view->HasView())
            return;
        // The click at the centre selects the object through the cube before the object is moved.
        Click(TestWidth / 2, TestHeight / 2, 0, 0);
        const Ogre::Camera* eye = view->GetView()->GetCamera();
        const Ogre::Vector3 ahead = eye->getDerivedPosition() + 3.0f * eye->getDerivedDirection();
        // The object is moved 3 units ahead of the camera, so the widget is drawn near the camera
        // and fills part of the view.
        object->SetPositionAsXYZ(ahead.x, ahead.y, ahead.z);
        view->Redraw();
        Step();
    }
    // The pixel where the camera sees the point at `offset` from the object (world axes).
    std::pair<int, int> Pixel(const Ogre::Vector3& offset) const {
        const Ogre::Camera* eye = view->GetView()->GetCamera();
        const float* p = object->GetPosition();
        // The point is taken through the view matrix and then the projection matrix, giving
        // coordinates in the range −1 to 1.
        const Ogre::Vector3 seen =
            eye->getProjectionMatrix() * (eye->getViewMatrix() * (Ogre::Vector3(p[0], p[1], p[2]) + offset));
        // x maps from −1…1 to 0…TestWidth, and y is flipped so that +1 is row 0. For example, seen
        // (0, 0) gives (TestWidth/2, TestHeight/2).
        return {static_cast<int>(std::lround((seen.x + 1.0f) / 2.0f * TestWidth)),
                static_cast<int>(std::lround((1.0f - seen.y) / 2.0f * TestHeight))};
    }
    // This reads the picked object's matrix in place of the camera's, so row 3 is the object's
    // position.
    math::Vector3 Row(int row) const { return math::Vector3(object->GetOrientationAsPermanentMatrix() + 4 * row); }
};

TEST_F(OgreViewInteraction, DraggingAConeMovesTheObjectAlongItsAxis) {
    WidgetScene scene;
    ASSERT_TRUE(scene.view->HasView());
    ASSERT_NE(Access::CameraController(*scene.view).GetSelectedOrientation(), nullptr);
    const math::Vector3 start = scene.Row(3);
    // The point 0.9 units along world x from the object is where the test expects the cone of the
    // x axis.
    const auto [x, y] = scene.Pixel(Ogre::Vector3(0.9f, 0.0f, 0.0f));
    scene.view->HandleMouseMoved(x, y);
    scene.view->HandleMousePressed(MB_Left, x, y);
    scene.view->HandleMouseMoved(x + 20, y);
    // The drag mode is decided once the mouse moves with the button held, and the cone is
    // highlighted.
    EXPECT_EQ(Access::CameraController(*scene.view).GetDragMode(), Controller::DragAlongX);
    EXPECT_EQ(Access::CameraController(*scene.view).GetAxisWidget()->GetCone(0)->getSubEntity(0)->getMaterialName(),
              "Highlight");
    const math::Vector3 moved = scene.Row(3);
    // 20 pixels of a 240-pixel-high view 60° high, 3 m away.
    EXPECT_NEAR(moved.x - start.x, 20.0f * 2.0f * 3.0f * std::tan(0.5236f) / TestHeight, 0.03f);
    EXPECT_NEAR(moved.y, start.y, 1e-3f);
    EXPECT_NEAR(moved.z, start.z, 1e-3f);
    scene.view->HandleMouseReleased(MB_Left);
    // Releasing ends the drag and restores the cone's material, and the object stays selected.
    EXPECT_EQ(Access::CameraController(*scene.view).GetDragMode(), Controller::DragNone);
    EXPECT_EQ(Access::CameraController(*scene.view).GetAxisWidget()->GetCone(0)->getSubEntity(0)->getMaterialName(),
              "Red");
    EXPECT_NE(Access::CameraController(*scene.view).GetSelectedOrientation(), nullptr) << "a drag is no click";
}

// The object's z axis points at the camera (a camera's frame): its ring is a circle on screen, and
// dragging along the circle turns the object about that axis.
TEST_F(OgreViewInteraction, DraggingARingTurnsTheObjectAboutItsAxis) {
    WidgetScene scene;
    ASSERT_TRUE(scene.view->HasView());
    const math::Vector3 axis = scene.Row(2);
    const math::Vector3 x0 = scene.Row(0);
    // The pixel picked lies on the middle of the ring's band.
    const float radius = 0.5f * (ogreimplementation::OgreAxisWidget::RingInnerRadius +
                                 ogreimplementation::OgreAxisWidget::RingOuterRadius);
    // Off the planes of the other two rings, which pass through the camera.
    const auto [x, y] = scene.Pixel(radius * Ogre::Vector3(1.0f, 0.0f, 1.0f).normalisedCopy());
    scene.view->HandleMouseMoved(x, y);
    scene.view->HandleMousePressed(MB_Left, x, y);
    // The test moves the mouse 10 pixels up, along the circle from a point on its right side.
    scene.view->HandleMouseMoved(x, y - 10);
    EXPECT_EQ(Access::CameraController(*scene.view).GetDragMode(), Controller::DragAboutZ);
    EXPECT_EQ(Access::CameraController(*scene.view).GetAxisWidget()->GetRing(2)->getSubEntity(0)->getMaterialName(),
              "Highlight");
    scene.view->HandleMouseReleased(MB_Left);
    // The turn leaves the z axis in place but changes the x axis by more than 0.05.
    ExpectNear(scene.Row(2), axis, 1e-3f);
    EXPECT_GT((scene.Row(0) - x0).Magnitude(), 0.05f);
}

struct LineCase {
    float x;
    float y;
    float left;
    float top;
};

TEST_F(OgreViewInteraction, TextLinesLieWhereTheirCoordinatesSay) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    // A display of its own next to the view's.
    ogreimplementation::OgreOSDObject display(800, 600);
    // left = (x + 1)/2 × 800 and top = (1 − y)/2 × 600, so (0, 0) maps to the centre and (−1, 1)
    // to the top-left corner.
    const LineCase cases[] = {{0.0f, 0.0f, 400.0f, 300.0f}, {-1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 800.0f, 600.0f}};
    int previous = 0;
    for (const LineCase& c : cases) {
        // With the arguments 32 and 2, the test expects a character height of 16 and the font
        // shown below.
        const int line = display.AddTextLine(c.x, c.y, 32.0f, 2);
        // Line numbers start at 1 on a new display and go up by one with each added line.
        EXPECT_EQ(line, previous + 1);
        previous = line;
        const Ogre::TextAreaOverlayElement* text = display.GetTextLine(line);
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->getLeft(), c.left);
        EXPECT_FLOAT_EQ(text->getTop(), c.top);
        EXPECT_FLOAT_EQ(text->getCharHeight(), 16.0f);
        EXPECT_EQ(text->getFont()->getName(), "StarWars");
    }
    // The caption is formatted in the printf manner from the format and the values after it.
    display.SetTextLine(1, "cloud %d at %.1f km", 3, 2.5);
    EXPECT_EQ(display.GetTextLine(1)->getCaption(), "cloud 3 at 2.5 km");
    // A null format leaves the previous caption in place.
    display.SetTextLine(1, nullptr);
    EXPECT_EQ(display.GetTextLine(1)->getCaption(), "cloud 3 at 2.5 km");

    // The cloud's line on the view's display, and ShowOSD.
    const ogreimplementation::OgreCloud* link = Access::CloudLink(*scene.view, scene.cloud.get());
    ASSERT_NE(link, nullptr);
    const ogreimplementation::OgreOSDObject* osd = Access::CameraController(*scene.view).GetOSD();
    ASSERT_NE(osd, nullptr);
    const Ogre::TextAreaOverlayElement* cloudLine = osd->GetTextLine(link->osdLine);
    ASSERT_NE(cloudLine, nullptr);
    // The cloud's line is left-aligned, starting at the centre of the view and three quarters of
    // the way down.
    EXPECT_FLOAT_EQ(cloudLine->getLeft(), TestWidth / 2.0f);
    EXPECT_FLOAT_EQ(cloudLine->getTop(), TestHeight * 0.75f);
    EXPECT_EQ(cloudLine->getAlignment(), Ogre::TextAreaOverlayElement::Left);
    // The display stays hidden until SetShowOSD(true), and it hides again with false.
    EXPECT_FALSE(osd->IsVisible());
    scene.view->SetShowOSD(true);
    EXPECT_TRUE(osd->IsVisible());
    scene.Step();
    // Each update writes the renderer's state blend into the cloud's line.
    char expected[64];
    // The expected caption formats the state blend as a double with %3g, matching what one update
    // writes.
    std::snprintf(expected, sizeof expected, "Realtime: %3g", static_cast<double>(link->renderer->GetStateBlend()));
    EXPECT_EQ(cloudLine->getCaption(), expected);
    scene.view->SetShowOSD(false);
    EXPECT_FALSE(osd->IsVisible());
}

} // namespace
} // namespace velk::visual::test
