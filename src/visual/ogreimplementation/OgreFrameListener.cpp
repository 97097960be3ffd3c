/*
 * Connects one view's render loop to its input and its statistics overlay. The constructor finds
 * the debug overlay and its six text elements and shows it. Only when the view pumps its own
 * window does it also create OIS devices on that window and register for the window's events. Each
 * frameStarted captures the devices, which makes OIS call the key and mouse callbacks that forward
 * to the graph's handlers, and then writes the frame statistics into the overlay captions. The
 * destructor unhooks from the Root and the window utilities before destroying the devices.
 */
#include "visual/ogreimplementation/OgreFrameListener.h"

#include "graph/standardnodes/KeyboardInterface.h"
#include "graph/standardnodes/MouseInterface.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreException.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreTextAreaOverlayElement.h>
#include <ois/OISException.h>
#include <ois/OISInputManager.h>

#include <iostream>
#include <sstream>

namespace velk::visual::ogreimplementation {

namespace {

constexpr const char* DebugOverlayName = "Core/DebugOverlay";
// Indexed by StatisticsElement, so this order must match the enum's: element k of the
// constructor's loop fills m_Elements[k].
constexpr std::array<const char*, 6> StatisticsElementNames = {"Core/AverageFps", "Core/CurrFps", "Core/BestFps",
                                                               "Core/WorstFps",   "Core/NumTris", "Core/DebugText"};

Ogre::Overlay* FindDebugOverlay() {
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(DebugOverlayName);
    if (!overlay)
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, std::string("Could not find overlay ") + DebugOverlayName,
                    "showDebugOverlay");
    return overlay;
}

// Frame rates with six significant digits, as a stream writes a float by default.
template <class T> std::string Text(T value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

OgreFrameListener::OgreFrameListener(OgreView& view, graph::standardnodes::KeyboardInterface* keyboard,
                                     graph::standardnodes::MouseInterface* mouse, bool bufferedKeys, bool bufferedMouse,
                                     unsigned long windowHandle)
    : m_Window(view.GetRenderWindow()), m_Keyboard(keyboard), m_Mouse(mouse), m_OwnWindow(view.GetPumpMessages()) {
    // Looked up first, so a missing overlay throws before any input object exists and nothing
    // needs undoing.
    m_DebugOverlay = FindDebugOverlay();
    for (int element = 0; element < ElementCount; ++element) {
        m_Elements[element] = Ogre::OverlayManager::getSingleton().getOverlayElement(StatisticsElementNames[element]);
        // A font is made (glyphs rendered into its texture) when first drawn, and that first frame
        // shows no text: on a view that draws only on demand, the statistics would stay blank
        // until something else asks for a frame. So the fonts are made now.
        if (auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(m_Elements[element]))
            if (const Ogre::FontPtr& font = text->getFont())
                font->load();
    }
    ShowDebugOverlay(true);

    // m_OwnWindow is fixed here from GetPumpMessages. Inside a host window no OIS devices and no
    // window listener are made, so GetKeyboard and GetMouse stay null.
    if (m_OwnWindow) {
        CreateInput(bufferedKeys, bufferedMouse, windowHandle);
        OgreBites::WindowEventUtilities::addWindowEventListener(m_Window, this);
    }
}

OgreFrameListener::~OgreFrameListener() {
    // The Root may already be gone at teardown; only a living Root has a listener list to leave.
    if (Ogre::Root* root = Ogre::Root::getSingletonPtr())
        root->removeFrameListener(this);
    if (m_OwnWindow)
        OgreBites::WindowEventUtilities::removeWindowEventListener(m_Window, this);
    DestroyInput();
}

void OgreFrameListener::CreateInput(bool bufferedKeys, bool bufferedMouse, unsigned long windowHandle) {
    // A zero handle is replaced by the render window's own native handle, read through its
    // "WINDOW" attribute.
    if (windowHandle == 0)
        m_Window->getCustomAttribute("WINDOW", &windowHandle);
    // OIS's ParamList is a multimap, so both values inserted under one key are kept and both are
    // passed on.
    OIS::ParamList parameters;
    parameters.insert({"WINDOW", std::to_string(windowHandle)});
    parameters.insert({"w32_mouse", "DISCL_FOREGROUND"});
    parameters.insert({"w32_mouse", "DISCL_NONEXCLUSIVE"});
    parameters.insert({"w32_keyboard", "DISCL_FOREGROUND"});
    parameters.insert({"w32_keyboard", "DISCL_NONEXCLUSIVE"});
    // The X11 form of "non-exclusive": do not grab the pointer or the keyboard and leave the
    // pointer visible, so the rest of the desktop stays usable while the view runs.
    parameters.insert({"x11_mouse_grab", "false"});
    parameters.insert({"x11_mouse_hide", "false"});
    parameters.insert({"x11_keyboard_grab", "false"});
    try {
        m_InputManager = OIS::InputManager::createInputSystem(parameters);
        m_OisMouse = static_cast<OIS::Mouse*>(m_InputManager->createInputObject(OIS::OISMouse, bufferedMouse));
        m_OisKeyboard = static_cast<OIS::Keyboard*>(m_InputManager->createInputObject(OIS::OISKeyboard, bufferedKeys));
    } catch (const OIS::Exception& error) {
        std::cerr << "The 3D view runs without keyboard and mouse: " << error.eText << '\n';
        // Releases whatever was made before the failure and leaves all three pointers null;
        // capture and the callbacks then see no devices, and the view runs on.
        DestroyInput();
        return;
    }
    // Sets the mouse area to the window size before the first capture, because OIS clips absolute
    // positions to that area.
    windowResized(m_Window);
    m_OisKeyboard->setEventCallback(this);
    m_OisMouse->setEventCallback(this);
}

void OgreFrameListener::DestroyInput() {
    if (!m_InputManager)
        return;
    // Devices go before the input system that made them; the null checks cover a failure between
    // the two creations.
    if (m_OisMouse)
        m_InputManager->destroyInputObject(m_OisMouse);
    if (m_OisKeyboard)
        m_InputManager->destroyInputObject(m_OisKeyboard);
    OIS::InputManager::destroyInputSystem(m_InputManager);
    m_OisMouse = nullptr;
    m_OisKeyboard = nullptr;
    m_InputManager = nullptr;
}

bool OgreFrameListener::frameStarted(const Ogre::FrameEvent&) {
    // Capture reads the devices and, in buffered mode, calls keyPressed … mouseReleased from
    // inside this call.
    if (m_OisMouse)
        m_OisMouse->capture();
    if (m_OisKeyboard)
        m_OisKeyboard->capture();
    UpdateStatistics();
    return true;
}

void OgreFrameListener::UpdateStatistics() {
    const Ogre::RenderTarget::FrameStats& statistics = m_Window->getStatistics();
    m_Elements[AverageFps]->setCaption("Average FPS: " + Text(statistics.avgFPS));
    m_Elements[CurrentFps]->setCaption("Current FPS: " + Text(statistics.lastFPS));
    // For example, bestFPS 59.8 and bestFrameTime 16 give "Best FPS: 59.8 16 ms".
    m_Elements[BestFps]->setCaption("Best FPS: " + Text(statistics.bestFPS) + " " + Text(statistics.bestFrameTime) +
                                    " ms");
    m_Elements[WorstFps]->setCaption("Worst FPS: " + Text(statistics.worstFPS) + " " + Text(statistics.worstFrameTime) +
                                     " ms");
    m_Elements[TriangleCount]->setCaption("Triangle Count: " + Text(statistics.triangleCount));
    m_Elements[DebugText]->setCaption(m_DebugText);
}

bool OgreFrameListener::keyPressed(const OIS::KeyEvent& event) {
    if (event.key == OIS::KC_ESCAPE)
        return false;
    if (m_Keyboard)
        m_Keyboard->HandleKeyDown(event.text != 0 ? static_cast<int>(event.text) : static_cast<int>(event.key));
    return true;
}

bool OgreFrameListener::keyReleased(const OIS::KeyEvent& event) {
    if (m_Keyboard)
        m_Keyboard->HandleKeyUp(event.text != 0 ? static_cast<int>(event.text) : static_cast<int>(event.key));
    return true;
}

bool OgreFrameListener::mouseMoved(const OIS::MouseEvent& event) {
    if (!m_Mouse)
        return true;
    m_Mouse->HandleMouseMoved(event.state.X.abs, event.state.Y.abs);
    // Only the sign of the wheel step is kept: a step of +120 and a step of +1 both give 1.
    if (event.state.Z.rel != 0)
        m_Mouse->HandleMouseWheel(event.state.Z.rel < 0 ? -1 : 1);
    return true;
}

// The view node's handler takes the button first, then the position.
bool OgreFrameListener::mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button) {
    if (m_Mouse)
        m_Mouse->HandleMousePressed(button, event.state.X.abs, event.state.Y.abs);
    return true;
}

bool OgreFrameListener::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID button) {
    if (m_Mouse)
        m_Mouse->HandleMouseReleased(button);
    return true;
}

void OgreFrameListener::ShowDebugOverlay(bool show) {
    Ogre::Overlay* overlay = FindDebugOverlay();
    if (show)
        overlay->show();
    else
        overlay->hide();
}

bool OgreFrameListener::IsDebugOverlayVisible() const { return m_DebugOverlay->isVisible(); }

void OgreFrameListener::windowResized(Ogre::RenderWindow* window) {
    if (m_OisMouse) {
        // width and height are mutable members of OIS's MouseState, which is why they can be set
        // through this const reference.
        const OIS::MouseState& state = m_OisMouse->getMouseState();
        state.width = static_cast<int>(window->getWidth());
        state.height = static_cast<int>(window->getHeight());
    }
    // A hidden overlay is left hidden; it lays itself out when it is next shown.
    if (m_DebugOverlay->isVisible()) {
        m_DebugOverlay->hide();
        m_DebugOverlay->show();
    }
}

bool OgreFrameListener::windowClosing(Ogre::RenderWindow*) {
    // Only records the request; returning false tells the window utilities to keep the window
    // open.
    m_CloseRequested = true;
    return false;
}

} // namespace velk::visual::ogreimplementation
