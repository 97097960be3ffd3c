/*
 * Turns the view's key, wheel and mouse events into camera flight and object manipulation. Key and
 * button handlers only set fields of m_ViewControls and the held flags; HandleViewControls, once
 * per frame, smooths those fields into speeds and turns and writes the current camera's pose. A
 * left release close to its press runs PickObject, which casts a ray against entities with query
 * flag 1 and climbs their scene nodes to a registered graph node that has an orientation link. A
 * left drag with a selection runs PickWidget at the press point, then moves or turns the selected
 * orientation on each move. Start creates the display and the widget; before it, ShowOSD returns
 * false and the widget calls return without doing anything.
 */
#include "visual/ogreimplementation/OgreCameraController.h"

#include "geometry/VelkOrientation.h"
#include "math/Matrix4x4.h"
#include "visual/ogreimplementation/OgreAxisWidget.h"
#include "visual/ogreimplementation/OgreOSDObject.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velk::visual::ogreimplementation {

namespace {

// Mouse buttons as OIS numbers them.
constexpr int LeftButton = 0;
constexpr int RightButton = 1;
constexpr int MiddleButton = 2;
// A left click picks unless the mouse went this far (pixels, |dx| + |dy|) since the press.
constexpr int ClickTolerance = 3;
// Query flags: objects that can be picked, and the widget's cones.
constexpr Ogre::uint32 ObjectQueryMask = 1;
constexpr Ogre::uint32 WidgetQueryMask = 2;
// A drag along an axis follows the mouse only while the closest point stays within this distance
// of the object (in widget units).
constexpr float AxisDragReachSquared = 100.0f;
// A full window width of mouse travel turns the camera by this much (radians); a full height
// pitches it by PitchPerWindow.
constexpr float YawPerWindow = -3.14f;
// Example: with smoothing off, moving the mouse up by a quarter of the window height gives a pitch
// input of 0.25, which turns the camera by 0.25 × 1.57 ≈ 0.39 rad in the next step.
constexpr float PitchPerWindow = 1.57f;
// Where PlaceAxisWidget parks the widget node while nothing is selected.
const Ogre::Vector3 OutOfSight(1e23f, 1e23f, 1e23f);

math::Vector3 ToVector(const Ogre::Vector3& v) { return {v.x, v.y, v.z}; }

struct Ray {
    math::Vector3 origin;
    math::Vector3 direction;
};

// The camera ray through the viewport fraction (x, y), converted to math vectors so that
// ClosestApproach and Intercept can take it.
Ray CameraRay(const OgreView& view, float x, float y) {
    const Ogre::Ray ray = view.GetCamera()->getCameraToViewportRay(x, y);
    return {ToVector(ray.getOrigin()), ToVector(ray.getDirection())};
}

// The entities a ray through the view point (x, y) (0 to 1 across the viewport) meets among those
// with a query flag in mask, nearest first.
std::vector<Ogre::Entity*> EntitiesOnRay(const OgreView& view, float x, float y, Ogre::uint32 mask) {
    // The view's query is shared, so its ray, masks and sorting are set again on every call rather
    // than carried over from an earlier use.
    Ogre::RaySceneQuery* query = view.GetRaySceneQuery();
    query->setRay(view.GetCamera()->getCameraToViewportRay(x, y));
    query->setQueryMask(mask);
    query->setQueryTypeMask(Ogre::SceneManager::ENTITY_TYPE_MASK);
    query->setSortByDistance(true);
    std::vector<Ogre::Entity*> entities;
    for (const Ogre::RaySceneQueryResultEntry& entry : query->execute())
        if (auto* entity = dynamic_cast<Ogre::Entity*>(entry.movable))
            entities.push_back(entity);
    return entities;
}

math::Vector3 Position(graph::standardnodes::OrientationInterface& orientation) {
    return math::Vector3(orientation.GetPosition());
}

math::Vector3 Axis(graph::standardnodes::OrientationInterface& orientation, int axis) {
    // Row `axis` of the 4 × 4 permanent matrix starts at float 4 × axis, and its first three
    // floats are that axis' direction. For example, axis 1 reads floats 4, 5 and 6, matching how
    // PlaceAxisWidget reads the same matrix.
    return math::Vector3(orientation.GetOrientationAsPermanentMatrix() + 4 * axis);
}

} // namespace

// Holds the view node by reference, so the view node must outlive its controller.
OgreCameraController::OgreCameraController(OgreViewNode& view) : m_View(view) {}

OgreCameraController::~OgreCameraController() = default;

// ---------------------------------------------------------------------------------------------
// Start

void OgreCameraController::Start() {
    m_OSD = std::make_shared<OgreOSDObject>(m_View.m_Loop.GetWidth(), m_View.m_Loop.GetHeight());
    // Calling Start again makes a new display and widget in place of the earlier ones.
    MakeAxisWidget();
}

Ogre::SceneNode* OgreCameraController::MakeAxisWidget() {
    m_AxisWidget = std::make_shared<OgreAxisWidget>(m_View.GetView()->GetMainSceneManager());
    return m_AxisWidget->GetNode();
}

void OgreCameraController::ResetWidgetHighlight() {
    if (m_AxisWidget)
        m_AxisWidget->ResetHighlight();
}

graph::standardnodes::OrientationInterface* OgreCameraController::GetSelectedOrientation() const {
    // The link can exist while its orientation is null; that also reads as no selection.
    return m_SelectedOrientation ? m_SelectedOrientation->orientation : nullptr;
}

// Compares pointers only. It must run before the link is freed, so that m_SelectedOrientation
// never points at a link that is gone.
void OgreCameraController::ForgetOrientation(const OgreOrientation* link) {
    if (m_SelectedOrientation == link)
        m_SelectedOrientation = nullptr;
}

void OgreCameraController::PlaceAxisWidget() {
    if (!m_AxisWidget)
        return;
    Ogre::SceneNode* node = m_AxisWidget->GetNode();
    graph::standardnodes::OrientationInterface* selected = GetSelectedOrientation();
    if (!selected) {
        node->setPosition(OutOfSight);
        return;
    }
    // Frame rows are the axes (row vectors); OGRE's rotation matrices have them as columns.
    const float* m = selected->GetOrientationAsPermanentMatrix();
    // Ogre::Matrix3 takes its entries row by row. Passing m[0], m[4], m[8] as its first row puts
    // the frame's x axis (m[0..2]) into column 0. For example, an x axis of (0, 1, 0) becomes
    // column 0 = (0, 1, 0).
    const Ogre::Matrix3 rotation(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    node->setOrientation(Ogre::Quaternion(rotation));
    // The translation is the fourth row of the matrix.
    node->setPosition(m[12], m[13], m[14]);
}

// ---------------------------------------------------------------------------------------------
// Keys

void OgreCameraController::HandleKeyDown(int key) {
    // Either shift key makes each wheel notch count ten times. Only right shift also raises the
    // key speed factor to 50.
    if (key == KeyLeftShift || key == KeyRightShift)
        m_ShiftHeld = true;
    switch (key) {
    case KeyRightShift:
        m_ViewControls.speedFactor = 50.0f;
        break;
    case KeyUpArrow:
        m_ViewControls.keyUp = 1.0f;
        break;
    case KeyDownArrow:
        m_ViewControls.keyDown = 1.0f;
        break;
    case KeyLeftArrow:
        m_ViewControls.keyLeft = 1.0f;
        break;
    case KeyRightArrow:
        m_ViewControls.keyRight = 1.0f;
        break;
    case KeyPageUp:
        m_ViewControls.keyPageUp = 1.0f;
        break;
    case KeyPageDown:
        m_ViewControls.keyPageDown = 1.0f;
        break;
    default:
        break;
    }
}

void OgreCameraController::HandleKeyUp(int key) {
    if (key == KeyLeftShift || key == KeyRightShift)
        m_ShiftHeld = false;
    switch (key) {
    case KeyRightShift:
        m_ViewControls.speedFactor = 1.0f;
        break;
    case KeyUpArrow:
        m_ViewControls.keyUp = 0.0f;
        break;
    case KeyDownArrow:
        m_ViewControls.keyDown = 0.0f;
        break;
    case KeyLeftArrow:
        m_ViewControls.keyLeft = 0.0f;
        break;
    case KeyRightArrow:
        m_ViewControls.keyRight = 0.0f;
        break;
    case KeyPageUp:
        m_ViewControls.keyPageUp = 0.0f;
        break;
    case KeyPageDown:
        m_ViewControls.keyPageDown = 0.0f;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void OgreCameraController::HandleMouseWheel(int delta) {
    // The impulse replaces any earlier one and is used up at the next control step. Example: delta
    // 2 with shift held and a multiplier of 0.5 gives 2 × 10 × 0.5 = 10. The step then scales
    // forwardSpeed by the multiplier once more.
    const float steps = m_ShiftHeld ? 10.0f * static_cast<float>(delta) : static_cast<float>(delta);
    m_ViewControls.wheelImpulse = m_ViewControls.motionMultiplier * steps;
}

void OgreCameraController::HandleMousePressed(int button, int x, int y) {
    m_PressX = x;
    m_PressY = y;
    if (button == LeftButton)
        m_LeftHeld = true;
    else if (button == RightButton)
        m_RightHeld = true;
    else if (button == MiddleButton)
        m_MiddleHeld = true;
    // The range check keeps the shift width below 32; shifting by 32 or more is undefined.
    if (button >= 0 && button < 32)
        m_ButtonMask |= 1u << button;
}

void OgreCameraController::HandleMouseReleased(int button) {
    if (button >= 0 && button < 32)
        m_ButtonMask &= ~(1u << button);
    if (button == RightButton)
        m_RightHeld = false;
    else if (button == MiddleButton)
        m_MiddleHeld = false;
    else if (button == LeftButton) {
        m_LeftHeld = false;
        // Ending the drag makes the next left drag pick its handle afresh.
        m_DragMode = DragNone;
        ResetWidgetHighlight();
        // Release carries no coordinates, so the test uses the last moved position. Example: a
        // press at (100, 100) and a release after moving to (101, 101) gives 2 < 3, which picks.
        // Moving to (101, 102) gives 3, which does not pick.
        if (std::abs(m_MouseX - m_PressX) + std::abs(m_MouseY - m_PressY) < ClickTolerance)
            PickObject(m_MouseX, m_MouseY);
    }
}

void OgreCameraController::HandleMouseMoved(int x, int y) {
    const float width = static_cast<float>(m_View.m_Loop.GetWidth());
    const float height = static_cast<float>(m_View.m_Loop.GetHeight());
    if (m_RightHeld) {
        m_ViewControls.yawInput = static_cast<float>(x - m_MouseX) / width;
        // Window y grows downward, so moving the mouse up gives a positive pitch input.
        m_ViewControls.pitchInput = -static_cast<float>(y - m_MouseY) / height;
    }
    OgreView* view = m_View.GetView();
    graph::standardnodes::OrientationInterface* selected = GetSelectedOrientation();
    if (m_LeftHeld && selected && view) {
        // The handle is picked at the press point on the first move, not at the press itself.
        // While nothing is hit, every later move tries again.
        if (m_DragMode == DragNone)
            PickWidget(m_PressX, m_PressY);
        if (m_DragMode != DragNone) {
            const Ogre::RenderWindow* window = view->GetRenderWindow();
            // Two rays, through the new and the previous mouse point. Each move applies only the
            // step between them.
            const Ray now = CameraRay(*view, static_cast<float>(x) / static_cast<float>(window->getWidth()),
                                      static_cast<float>(y) / static_cast<float>(window->getHeight()));
            const Ray before =
                CameraRay(*view, static_cast<float>(m_MouseX) / width, static_cast<float>(m_MouseY) / height);
            const math::Vector3 position = Position(*selected);
            // X modes have bits 1 or 8, and Y modes have bits 2 or 16. For example, DragAboutY
            // (16) fails the first test and passes the second, giving axis 1.
            const int axisIndex = m_DragMode & (DragAlongX | DragAboutX)   ? 0
                                  : m_DragMode & (DragAlongY | DragAboutY) ? 1
                                                                           : 2;
            const math::Vector3 axis = Axis(*selected, axisIndex);
            if (m_DragMode & (DragAlongX | DragAlongY | DragAlongZ)) {
                float alongNow = 0.0f, alongBefore = 0.0f, onRay = 0.0f;
                math::ClosestApproach(alongNow, onRay, position, axis, now.origin, now.direction);
                math::ClosestApproach(alongBefore, onRay, position, axis, before.origin, before.direction);
                // Beyond a reach of 10, a ray almost parallel to the axis would throw the object
                // far away, so that move is ignored. Example: along values of 2.0 before and 2.5
                // now move the object 0.5 along the axis.
                if (alongNow * alongNow < AxisDragReachSquared) {
                    const math::Vector3 moved = position + (alongNow - alongBefore) * axis;
                    selected->SetPosition(moved);
                }
            } else {
                math::Vector3 hitNow = position;
                math::Vector3 hitBefore = position;
                // Each ray's hit on the plane through the object across the axis; PickWidget finds
                // rings the same way.
                math::Intercept(hitNow, position, axis, now.origin, now.direction);
                math::Intercept(hitBefore, position, axis, before.origin, before.direction);
                math::Vector3 f = hitNow - position;
                math::Vector3 g = hitBefore - position;
                f.Unit();
                g.Unit();
                // Rounding can carry the product of two unit vectors just past ±1, where asin
                // would return NaN.
                const float sine = std::clamp(-((f ^ g) * axis), -1.0f, 1.0f);
                selected->Rotate(std::asin(sine), axis);
            }
            // The pose changed, and the view may draw only on demand.
            m_View.Redraw();
        }
    }
    if (m_MiddleHeld) {
        m_ViewControls.strafeXInput = static_cast<float>(x - m_MouseX) / width;
        m_ViewControls.strafeYInput = -static_cast<float>(y - m_MouseY) / height;
    }
    // Every handler measures from this point, and the release click test reads it.
    m_MouseX = x;
    m_MouseY = y;
}

// ---------------------------------------------------------------------------------------------
// The control step

void OgreCameraController::HandleViewControls(float dt) {
    ViewControlState& c = m_ViewControls;
    // Smoothing runs only when the view draws every frame.
    c.smoothing = m_View.GetAlwaysDraw();
    c.motionMultiplier = m_View.GetMotionSpeedMultiplier();
    const float speed = c.motionMultiplier * c.speedFactor;

    const float forward = speed * (c.keyUp - c.keyDown) + c.wheelImpulse;
    const float strafeX = c.strafeXInput - speed * (c.keyRight - c.keyLeft);
    const float strafeY = c.strafeYInput - speed * (c.keyPageUp - c.keyPageDown);
    // Smoothing moves each output a share of the way to its target that grows with the frame time.
    const float share = c.smoothing ? 1.0f - 1.0f / (c.smoothingRate * dt + 1.0f) : 1.0f;
    // Example: with a share of 0.5, a forward speed of 0 approaches a target of 1 as 0.5, then
    // 0.75, then 0.875.
    const auto approach = [share](float& output, float target) { output = share * target + (1.0f - share) * output; };
    approach(c.forwardSpeed, forward);
    approach(c.yaw, c.yawInput);
    approach(c.pitch, c.pitchInput);
    approach(c.strafeX, strafeX);
    approach(c.strafeY, strafeY);

    if (c.wheelImpulse != 0.0f || c.yawInput != 0.0f || c.pitchInput != 0.0f || c.strafeXInput != 0.0f ||
        c.strafeYInput != 0.0f) {
        // Wheel and mouse inputs act once: cleared here, their outputs decay to zero unless new
        // input arrives. Key values persist while the keys are held.
        c.wheelImpulse = c.yawInput = c.pitchInput = c.strafeXInput = c.strafeYInput = 0.0f;
        m_View.Redraw();
    }

    const CameraLink* current = m_View.m_CurrentCamera;
    // Without a camera, the step still smooths and consumes the inputs, but moves nothing.
    if (!current || !current->orientation)
        return;
    graph::standardnodes::OrientationInterface* camera = current->orientation;
    geometry::VelkOrientation frame;
    frame.Define(math::Matrix4x4(camera->GetOrientationAsPermanentMatrix()));
    bool moved = false;
    if (m_View.GetKeyboardCameraControl() && c.forwardSpeed != 0.0f) {
        // The camera looks along −z, so forward travel subtracts Tz. The wheel also reaches the
        // camera only through this branch.
        frame.SetPosition(frame.GetPosition() - c.forwardSpeed * c.motionMultiplier * frame.Tz());
        moved = true;
    }
    frame.LocalRotate(c.pitch * PitchPerWindow, math::Vector3(1.0f, 0.0f, 0.0f));
    // Pitch turns about the camera's own x axis and yaw about world z, so yawing never tilts the
    // vertical.
    frame.Rotate(c.yaw * YawPerWindow, math::Vector3(0.0f, 0.0f, 1.0f));
    moved = moved || c.pitch != 0.0f || c.yaw != 0.0f;
    if (m_View.GetKeyboardCameraControl()) {
        if (c.strafeX != 0.0f) {
            // Example: the right arrow makes strafeX negative, which moves the camera along +Tx. A
            // mouse drag to the right makes it positive, which moves the camera the other way.
            frame.SetPosition(frame.GetPosition() - c.strafeX * frame.Tx());
            moved = true;
        }
        if (c.strafeY != 0.0f) {
            frame.SetPosition(frame.GetPosition() - c.strafeY * frame.Ty());
            moved = true;
        }
    }
    // The pose is written back on every step, even when nothing changed.
    camera->SetOrientationAsMatrix(frame.GetMatrix().GetValues());
    // A camera moved by held keys must be drawn even when the view draws only on demand.
    if (moved)
        m_View.Redraw();
}

// ---------------------------------------------------------------------------------------------
// Picking

void OgreCameraController::PickObject(int x, int y) {
    OgreView* view = m_View.GetView();
    // The selection is cleared first, so a click that hits nothing deselects.
    m_SelectedOrientation = nullptr;
    m_DragMode = DragNone;
    if (!view)
        return;
    const float width = static_cast<float>(m_View.m_Loop.GetWidth());
    const float height = static_cast<float>(m_View.m_Loop.GetHeight());
    graph::meta::Node* found = nullptr;
    for (Ogre::Entity* entity :
         EntitiesOnRay(*view, static_cast<float>(x) / width, static_cast<float>(y) / height, ObjectQueryMask)) {
        // Later matches overwrite earlier ones, so the outermost registered ancestor wins. The
        // loop stops at the nearest entity that has one.
        for (const Ogre::SceneNode* node = entity->getParentSceneNode(); node; node = node->getParentSceneNode())
            if (const auto shown = m_SceneNodeMap.find(node); shown != m_SceneNodeMap.end())
                found = shown->second;
        if (found)
            break;
    }
    // A node counts only if it has an orientation link with a non-null orientation; otherwise the
    // selection stays empty.
    if (found)
        if (OgreOrientation* link = m_View.m_Orientations.GetLink(found); link && link->orientation)
            m_SelectedOrientation = link;
    m_View.Redraw();
}

void OgreCameraController::PickWidget(int x, int y) {
    OgreView* view = m_View.GetView();
    m_DragMode = DragNone;
    if (!view)
        return;
    const float sx = static_cast<float>(x) / static_cast<float>(m_View.m_Loop.GetWidth());
    const float sy = static_cast<float>(y) / static_cast<float>(m_View.m_Loop.GetHeight());
    // Every cone on the ray turns to Highlight, and the mode comes from the first letter of its
    // name. A later, farther hit with such a letter overwrites an earlier one.
    for (Ogre::Entity* entity : EntitiesOnRay(*view, sx, sy, WidgetQueryMask)) {
        entity->setMaterialName("Highlight");
        const char first = entity->getName().empty() ? '\0' : entity->getName()[0];
        if (first == 'x')
            m_DragMode = DragAlongX;
        else if (first == 'y')
            m_DragMode = DragAlongY;
        else if (first == 'z')
            m_DragMode = DragAlongZ;
    }
    graph::standardnodes::OrientationInterface* selected = GetSelectedOrientation();
    // Rings are tried only when no cone was hit and there is a selection and a widget.
    if (m_DragMode != DragNone || !selected || !m_AxisWidget)
        return;
    const Ray ray = CameraRay(*view, sx, sy);
    const math::Vector3 position = Position(*selected);
    const unsigned char turns[3] = {DragAboutX, DragAboutY, DragAboutZ};
    for (int axis = 0; axis < 3; ++axis) {
        math::Vector3 hit = position;
        math::Intercept(hit, position, Axis(*selected, axis), ray.origin, ray.direction);
        const float distance = (hit - position).Magnitude();
        // Example: a hit 0.68 from the centre lies between 0.65 and 0.7 and starts a turn; one at
        // 0.6 does not. Axes are tried in x, y, z order, and the first match wins.
        if (distance > OgreAxisWidget::RingInnerRadius && distance < OgreAxisWidget::RingOuterRadius) {
            m_DragMode = turns[axis];
            m_AxisWidget->GetRing(axis)->setMaterialName("Highlight");
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// On-screen display

bool OgreCameraController::ShowOSD(bool visible) {
    if (!m_OSD)
        return false;
    m_OSD->Show(visible);
    return true;
}

void OgreCameraController::AddCloudTextLine(OgreCloud& link) {
    // A negative osdLine marks a cloud without a line; once it is set, later calls leave it, so
    // each cloud gets one line.
    if (m_OSD && link.osdLine < 0)
        link.osdLine = m_OSD->AddTextLine(0.0f, -0.5f, 32.0f, OgreOSDObject::Left);
}

} // namespace velk::visual::ogreimplementation
