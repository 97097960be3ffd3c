#include "visual/ogreimplementation/OgreViewFrameLoop.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreFrameListener.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/X11Window.h"
#include "visual/representation/RedrawInterface.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreException.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreTimer.h>

#include <optional>
#include <utility>

namespace velk::visual::ogreimplementation {

OgreViewFrameLoop::OgreViewFrameLoop(representation::RedrawInterface& owner, int left, int top, int width, int height,
                                     unsigned long parentWindow, unsigned long inputWindow)
    : m_Owner(owner), m_Left(left), m_Top(top), m_Width(width), m_Height(height), m_ParentWindow(parentWindow),
      m_InputWindow(inputWindow) {}

// The listener reads the view's window: it goes first.
OgreViewFrameLoop::~OgreViewFrameLoop() {
    m_FrameListener.reset();
    m_View.reset();
}

base::Result OgreViewFrameLoop::Start(const std::string& dataDirectory,
                                      graph::standardnodes::KeyboardInterface* keyboard,
                                      graph::standardnodes::MouseInterface* mouse, bool showFrameStats) {
    if (m_View)
        return {};
    const std::string directory = dataDirectory.empty() ? dataDirectory : dataDirectory + "/";
    std::optional<std::string> failure;
    try {
        constexpr bool NoVSync = true;
        m_View = std::make_shared<OgreView>(m_Left, m_Top, m_Width, m_Height, directory, NoVSync, m_ParentWindow);
        constexpr bool Buffered = true;
        m_FrameListener = std::make_unique<OgreFrameListener>(*m_View, keyboard, mouse, Buffered, Buffered,
                                                              m_InputWindow != 0 ? m_InputWindow : m_ParentWindow);
        Ogre::Root::getSingleton().addFrameListener(m_FrameListener.get());
        m_FrameListener->ShowDebugOverlay(showFrameStats);
    } catch (const Ogre::Exception& error) {
        // Only the description: the exception may come from a render system that the failed
        // start-up has already unloaded, and its full description reads that library's strings.
        failure = error.getDescription();
    }
    if (!failure)
        return {};
    m_FrameListener.reset();
    m_View.reset();
    // An engine that a failed start made (from a wrong data directory, say, without a render
    // system) would be found by every later start: unless other views use it, it goes, and the
    // next start begins afresh.
    OgreEngine::Shutdown();
    return base::Result::Failure(std::string(), std::move(*failure));
}

std::unique_lock<std::recursive_timed_mutex> OgreViewFrameLoop::LockFrame() {
    return std::unique_lock<std::recursive_timed_mutex>(m_FrameMutex, FrameLockTimeout);
}

void OgreViewFrameLoop::FinishFrame(bool alwaysDraw) {
    if (!m_View)
        return;
    Ogre::Timer& idleTimer = OgreEngine::GetIdleTimer();
    m_LastRenderSeconds = 0.0;
    if (alwaysDraw || m_RedrawRequested) {
        const auto start = std::chrono::steady_clock::now();
        m_View->RenderOneFrame();
        m_LastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_RedrawRequested = false;
    } else if (idleTimer.getMilliseconds() > IdlePollMilliseconds) {
        // Nothing to draw: poll input all the same, so keys reach the view without a redraw. A
        // view with its own window also handles that window's messages here, or it would not
        // notice a resize or a close until something else made it draw.
        if (m_View->GetPumpMessages())
            OgreBites::WindowEventUtilities::messagePump();
        m_FrameListener->frameStarted(Ogre::FrameEvent{0, 0});
        idleTimer.reset();
    }
    const Ogre::RenderWindow* window = m_View->GetRenderWindow();
    const int width = static_cast<int>(window->getWidth());
    const int height = static_cast<int>(window->getHeight());
    if (width != m_Width || height != m_Height)
        m_Owner.Resize(width, height);
}

void OgreViewFrameLoop::Resize(int width, int height) {
    m_Width = width;
    m_Height = height;
    if (!m_View)
        return;
    Ogre::RenderWindow* window = m_View->GetRenderWindow();
    if (m_View->GetPumpMessages()) {
        // The view's own top-level window: OGRE does not resize it, so it is resized here and OGRE
        // reads the new size back (and passes it to the viewport).
        void* display = nullptr;
        unsigned long handle = 0;
        window->getCustomAttribute("XDISPLAY", &display);
        window->getCustomAttribute("WINDOW", &handle);
        ResizeX11Window(display, handle, static_cast<unsigned>(width), static_cast<unsigned>(height));
        window->windowMovedOrResized();
    } else {
        // Inside a host window the host has resized the panel already; OGRE takes the size as
        // given. Asking OGRE to measure instead would read the host's size before it settled.
        window->resize(static_cast<unsigned>(width), static_cast<unsigned>(height));
        void* display = nullptr;
        window->getCustomAttribute("XDISPLAY", &display);
        SyncX11Display(display);
    }
    m_FrameListener->windowResized(window);
}

bool OgreViewFrameLoop::IsVisible() const { return m_View && m_View->GetRenderWindow()->isVisible(); }

} // namespace velk::visual::ogreimplementation
