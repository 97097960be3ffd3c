#pragma once

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreFrameListener.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <array>
#include <string>

namespace Ogre {
class Overlay;
class OverlayElement;
class RenderWindow;
} // namespace Ogre

namespace OIS {
class InputManager;
}

namespace velk::graph::standardnodes {
class KeyboardInterface;
class MouseInterface;
} // namespace velk::graph::standardnodes

namespace velk::visual::ogreimplementation {

class OgreView;

// Once per frame: polls the keyboard and mouse and fills the statistics overlay
// "Core/DebugOverlay". Key and mouse events reach the view node's keyboard and mouse handlers
// through keyPressed … mouseReleased.
//
// OIS reads the devices only when the view owns its top-level window: inside a host window it
// would fight the window toolkit for the same events. There the host translates its own events
// into OIS key codes and calls the same functions.
class OgreFrameListener : public Ogre::FrameListener,
                          public OIS::KeyListener,
                          public OIS::MouseListener,
                          public OgreBites::WindowEventListener {
public:
    // windowHandle is the window OIS reads; 0 means the render window itself. Throws
    // Ogre::Exception (item not found) when the statistics overlay is missing.
    OgreFrameListener(OgreView& view, graph::standardnodes::KeyboardInterface* keyboard,
                      graph::standardnodes::MouseInterface* mouse, bool bufferedKeys, bool bufferedMouse,
                      unsigned long windowHandle);
    ~OgreFrameListener() override;
    OgreFrameListener(const OgreFrameListener&) = delete;
    OgreFrameListener& operator=(const OgreFrameListener&) = delete;

    bool frameStarted(const Ogre::FrameEvent& event) override;

    // Escape is not passed on (and answers false). A key is passed on as its text character, or
    // as its OIS key code when it has no text.
    bool keyPressed(const OIS::KeyEvent& event) override;
    bool keyReleased(const OIS::KeyEvent& event) override;
    // Positions are absolute pixels in the window; the wheel is passed on as -1 or +1.
    bool mouseMoved(const OIS::MouseEvent& event) override;
    bool mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button) override;
    bool mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button) override;

    // Throws Ogre::Exception (item not found) when "Core/DebugOverlay" does not exist.
    void ShowDebugOverlay(bool show);
    bool IsDebugOverlayVisible() const;

    // The render window changed size: the mouse area follows it, and a visible statistics overlay
    // lays itself out anew.
    void windowResized(Ogre::RenderWindow* window) override;
    // The user closed the view's own window. The window stays (the program decides when the
    // view ends); IsCloseRequested tells it.
    bool windowClosing(Ogre::RenderWindow* window) override;
    bool IsCloseRequested() const { return m_CloseRequested; }

    OIS::Keyboard* GetKeyboard() const { return m_OisKeyboard; }
    OIS::Mouse* GetMouse() const { return m_OisMouse; }
    const std::string& GetDebugText() const { return m_DebugText; }

private:
    void CreateInput(bool bufferedKeys, bool bufferedMouse, unsigned long windowHandle);
    void DestroyInput();
    void UpdateStatistics();

    enum StatisticsElement { AverageFps, CurrentFps, BestFps, WorstFps, TriangleCount, DebugText, ElementCount };

    Ogre::RenderWindow* m_Window;
    graph::standardnodes::KeyboardInterface* m_Keyboard;
    graph::standardnodes::MouseInterface* m_Mouse;
    OIS::InputManager* m_InputManager = nullptr;
    OIS::Mouse* m_OisMouse = nullptr;
    OIS::Keyboard* m_OisKeyboard = nullptr;
    std::string m_DebugText;
    bool m_OwnWindow;
    bool m_CloseRequested = false;
    Ogre::Overlay* m_DebugOverlay = nullptr;
    std::array<Ogre::OverlayElement*, ElementCount> m_Elements{};
};

} // namespace velk::visual::ogreimplementation
