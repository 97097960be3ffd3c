// The frame loop of a view: one view however often it is started, frames only on demand, the
// frame lock, and the window size kept in step with the host, for a view with its own window and
// for one inside a host window.
#include "ViewFixtures.h"
#include "X11Input.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreFrameListener.h"
#include "visual/ogreimplementation/OgreView.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;

void StartOrFail(LoopHost& host) {
    ASSERT_TRUE(host.loop.Start(OgreEngine::DefaultDataDirectory(), nullptr, nullptr, false));
}

// One time step as a view node runs it.
void Step(LoopHost& host, bool alwaysDraw) {
    auto frame = host.loop.LockFrame();
    ASSERT_TRUE(frame.owns_lock());
    host.loop.FinishFrame(alwaysDraw);
}

TEST(OgreViewFrameLoop, StartingTwiceMakesOneView) {
    LoopHost host;
    StartOrFail(host);
    const ogreimplementation::OgreView* view = host.loop.GetView();
    const int views = OgreEngine::GetViewCount();
    EXPECT_TRUE(host.loop.Start(OgreEngine::DefaultDataDirectory(), nullptr, nullptr, false));
    EXPECT_EQ(host.loop.GetView(), view);
    EXPECT_EQ(OgreEngine::GetViewCount(), views);
    EXPECT_TRUE(host.loop.IsVisible());
}

TEST(OgreViewFrameLoop, DrawsOnlyWhenAskedOrWhenDrawingAlways) {
    LoopHost host;
    StartOrFail(host);
    FrameCounter counter(host.loop.GetView()->GetRenderWindow());

    Step(host, false);
    EXPECT_EQ(counter.frames, 1) << "a new view draws its first frame";
    for (int step = 0; step < 10; ++step)
        Step(host, false);
    EXPECT_EQ(counter.frames, 1) << "nothing changed, nothing drawn";

    host.Redraw();
    for (int step = 0; step < 3; ++step)
        Step(host, false);
    EXPECT_EQ(counter.frames, 2) << "one request, one frame";

    for (int step = 0; step < 3; ++step)
        Step(host, true);
    EXPECT_EQ(counter.frames, 5);
    EXPECT_FALSE(host.loop.IsRedrawRequested());
}

// A cube-map render inside a frame takes the lock again on the same thread; another thread waits
// 5 s for it and then gives up.
TEST(OgreViewFrameLoop, TheFrameLockIsReenteredByItsOwnerAndRefusedToOthersAfterFiveSeconds) {
    LoopHost host;
    auto frame = host.loop.LockFrame();
    ASSERT_TRUE(frame.owns_lock());
    EXPECT_TRUE(host.loop.LockFrame().owns_lock());

    bool otherThreadGotIt = true;
    std::chrono::steady_clock::duration waited{};
    std::thread other([&] {
        const auto start = std::chrono::steady_clock::now();
        otherThreadGotIt = host.loop.LockFrame().owns_lock();
        waited = std::chrono::steady_clock::now() - start;
    });
    other.join();
    EXPECT_FALSE(otherThreadGotIt);
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
}

TEST(OgreViewFrameLoop, ResizeGivesTheWindowViewportAndMouseTheNewSize) {
    LoopHost host;
    StartOrFail(host);
    host.Resize(200, 150);
    Ogre::RenderWindow* window = host.loop.GetView()->GetRenderWindow();
    EXPECT_EQ(window->getWidth(), 200u);
    EXPECT_EQ(window->getHeight(), 150u);
    EXPECT_EQ(host.loop.GetView()->GetViewport()->getActualWidth(), 200);
    EXPECT_EQ(host.loop.GetView()->GetViewport()->getActualHeight(), 150);
    ASSERT_NE(host.loop.GetFrameListener()->GetMouse(), nullptr);
    EXPECT_EQ(host.loop.GetFrameListener()->GetMouse()->getMouseState().width, 200);
    EXPECT_EQ(host.loop.GetFrameListener()->GetMouse()->getMouseState().height, 150);

    host.Redraw();
    Step(host, false);
    Step(host, false);
    EXPECT_EQ(host.resizes.size(), 1u) << "the frames after a resize see the size they were given";
    EXPECT_EQ(ReadWindow(window).width, 200);
}

// The user drags the view's own window to a new size: the end of the next frame notices.
TEST(OgreViewFrameLoop, AWindowResizedBehindTheViewIsNoticedAtTheEndOfAFrame) {
    LoopHost host;
    StartOrFail(host);
    unsigned long handle = 0;
    host.loop.GetView()->GetRenderWindow()->getCustomAttribute("WINDOW", &handle);
    ResizeWindow(handle, 260, 180);
    // The X server hands the news to the view's connection in its own time: on a busy machine a
    // frame may pass before it arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (host.resizes.empty() && std::chrono::steady_clock::now() < deadline) {
        host.Redraw();
        Step(host, false);
    }
    ASSERT_EQ(host.resizes.size(), 1u);
    EXPECT_EQ(host.resizes[0], std::make_pair(260, 180));
    EXPECT_EQ(host.loop.GetWidth(), 260);
    EXPECT_EQ(host.loop.GetHeight(), 180);
}

// Inside a host window (the application's panel) the view pumps no messages and reads no devices;
// the host tells it its size. The view's window goes with the view, and the host may go at once.
TEST(OgreViewFrameLoop, AViewInsideAHostWindowFollowsTheSizeTheHostGives) {
    HostWindow panel(TestWidth, TestHeight);
    ASSERT_NE(panel.GetHandle(), 0u);
    auto owner = std::make_unique<LoopHost>(panel.GetHandle());
    LoopHost& host = *owner;
    StartOrFail(host);
    EXPECT_EQ(panel.CountChildren(), 1);
    EXPECT_FALSE(host.loop.GetView()->GetPumpMessages());
    EXPECT_EQ(host.loop.GetFrameListener()->GetKeyboard(), nullptr);
    EXPECT_EQ(host.loop.GetFrameListener()->GetMouse(), nullptr);

    {
        FrameCounter counter(host.loop.GetView()->GetRenderWindow());
        Step(host, false);
        EXPECT_EQ(counter.frames, 1);
    }

    panel.Resize(240, 160);
    host.Resize(240, 160);
    Step(host, false);
    Ogre::RenderWindow* window = host.loop.GetView()->GetRenderWindow();
    EXPECT_EQ(window->getWidth(), 240u);
    EXPECT_EQ(window->getHeight(), 160u);
    EXPECT_EQ(host.loop.GetView()->GetViewport()->getActualWidth(), 240);
    EXPECT_EQ(host.resizes.size(), 1u);

    owner.reset();
    EXPECT_EQ(panel.CountChildren(), 0);
}

} // namespace
} // namespace velk::visual::test
