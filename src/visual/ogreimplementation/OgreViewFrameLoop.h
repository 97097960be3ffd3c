#pragma once

#include "base/Result.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace velk::graph::standardnodes {
class KeyboardInterface;
class MouseInterface;
} // namespace velk::graph::standardnodes

namespace velk::visual::representation {
class RedrawInterface;
}

namespace velk::visual::ogreimplementation {

class OgreFrameListener;
class OgreView;

// The frame machinery that a view node runs its time steps on: the view and its frame listener,
// the frame mutex, the redraw request, and the window geometry and handles. A time step is
//
//     auto frame = loop.LockFrame();
//     if (!frame.owns_lock()) return false;   // another frame or a cube-map render holds the view
//     … the node's own per-frame work …
//     loop.FinishFrame(alwaysDraw);
//
// FinishFrame renders only on demand: when the view draws every frame, or once after each
// Redraw. Between renderings it still polls input (and, for a view with its own window, window
// messages) about 20 times a second, and it notices when the render window's size changed.
class OgreViewFrameLoop {
public:
    static constexpr std::chrono::milliseconds FrameLockTimeout{5000};
    static constexpr unsigned long IdlePollMilliseconds = 50;

    // owner hears Resize when the render window's size is found changed at the end of a frame.
    // A parent window handle of 0 gives the view a top-level window of its own; an input window
    // handle of 0 means input comes from the parent window.
    OgreViewFrameLoop(representation::RedrawInterface& owner, int left, int top, int width, int height,
                      unsigned long parentWindow, unsigned long inputWindow);
    ~OgreViewFrameLoop();
    OgreViewFrameLoop(const OgreViewFrameLoop&) = delete;
    OgreViewFrameLoop& operator=(const OgreViewFrameLoop&) = delete;

    // Starts the view once: the engine objects (OgreView, in the data directory, which may be
    // empty for the working directory) and the frame listener, registered with the Root, with the
    // statistics overlay shown or not. Later calls succeed at once. An engine that cannot start
    // leaves the loop without a view; the failure carries the engine's reason, and nothing is
    // printed.
    base::Result Start(const std::string& dataDirectory, graph::standardnodes::KeyboardInterface* keyboard,
                       graph::standardnodes::MouseInterface* mouse, bool showFrameStats);
    bool HasView() const { return m_View != nullptr; }
    OgreView* GetView() const { return m_View.get(); }
    const std::shared_ptr<OgreView>& GetSharedView() const { return m_View; }
    OgreFrameListener* GetFrameListener() const { return m_FrameListener.get(); }

    // Waits up to FrameLockTimeout for the view. The owning thread may lock again (a cube-map
    // render inside a frame).
    std::unique_lock<std::recursive_timed_mutex> LockFrame();
    void FinishFrame(bool alwaysDraw);

    void Redraw() { m_RedrawRequested = true; }
    bool IsRedrawRequested() const { return m_RedrawRequested; }
    // Seconds the engine spent rendering in the last FinishFrame (0 when it drew nothing): the
    // rest of a frame is the view's own per-frame work.
    double GetLastRenderSeconds() const { return m_LastRenderSeconds; }
    // Stores the new client size (pixels), resizes the render window and lets the frame listener
    // follow it.
    void Resize(int width, int height);
    // False without a render window.
    bool IsVisible() const;

    int GetLeft() const { return m_Left; }
    int GetTop() const { return m_Top; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    unsigned long GetParentWindow() const { return m_ParentWindow; }
    unsigned long GetInputWindow() const { return m_InputWindow; }

private:
    representation::RedrawInterface& m_Owner;
    std::shared_ptr<OgreView> m_View;
    std::unique_ptr<OgreFrameListener> m_FrameListener;
    std::recursive_timed_mutex m_FrameMutex;
    bool m_RedrawRequested = true;
    double m_LastRenderSeconds = 0.0;
    int m_Left;
    int m_Top;
    int m_Width;
    int m_Height;
    unsigned long m_ParentWindow;
    unsigned long m_InputWindow;
};

} // namespace velk::visual::ogreimplementation
