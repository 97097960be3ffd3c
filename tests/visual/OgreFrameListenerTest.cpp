// The frame listener: key and mouse events reach the view node's handlers in the designed form,
// the statistics overlay is filled and drawn only when shown, and in a window of its own the view
// reads the keyboard itself, even while it draws nothing.
#include "ViewFixtures.h"
#include "X11Input.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreFrameListener.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreException.h>
#include <OgreRenderWindow.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <thread>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;
using ogreimplementation::OgreFrameListener;

class FrameListener : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Host.loop.Start(OgreEngine::DefaultDataDirectory(), &m_Input, &m_Input, false));
        m_Listener = m_Host.loop.GetFrameListener();
    }

    void Step(bool alwaysDraw = false) {
        auto frame = m_Host.loop.LockFrame();
        m_Host.loop.FinishFrame(alwaysDraw);
    }

    static std::string Caption(const char* element) {
        return Ogre::OverlayManager::getSingleton().getOverlayElement(element)->getCaption().asUTF8();
    }

    InputRecorder m_Input;
    LoopHost m_Host;
    OgreFrameListener* m_Listener = nullptr;
};

TEST_F(FrameListener, KeysReachTheKeyboardHandlerAsTextOrAsKeyCode) {
    struct Case {
        OIS::KeyCode key;
        unsigned text;
        bool pressAnswer;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {OIS::KC_A, 'a', true, {"down 97", "up 97"}}, {OIS::KC_A, 'A', true, {"down 65", "up 65"}},
        {OIS::KC_F1, 0, true, {"down 59", "up 59"}},  {OIS::KC_UP, 0, true, {"down 200", "up 200"}},
        {OIS::KC_ESCAPE, 27, false, {"up 27"}},
    };
    for (const Case& c : cases) {
        m_Input.calls.clear();
        const OIS::KeyEvent event(nullptr, c.key, c.text);
        EXPECT_EQ(m_Listener->keyPressed(event), c.pressAnswer) << c.key;
        m_Listener->keyReleased(event);
        EXPECT_EQ(m_Input.calls, c.calls) << c.key;
    }
}

TEST_F(FrameListener, MouseEventsReachTheMouseHandlerWithAbsolutePositionsAndWheelSteps) {
    OIS::MouseState state;
    state.X.abs = 10;
    state.Y.abs = 20;
    const OIS::MouseEvent event(nullptr, state);
    m_Listener->mouseMoved(event);
    state.Z.rel = -120;
    m_Listener->mouseMoved(event);
    state.Z.rel = 240;
    m_Listener->mouseMoved(event);
    state.X.abs = 30;
    state.Y.abs = 40;
    m_Listener->mousePressed(event, OIS::MB_Right);
    m_Listener->mouseReleased(event, OIS::MB_Middle);
    EXPECT_EQ(m_Input.calls, (std::vector<std::string>{"moved 10 20", "moved 10 20", "wheel -1", "moved 10 20",
                                                       "wheel 1", "pressed 1 30 40", "released 2"}));
}

TEST_F(FrameListener, StatisticsCaptionsDescribeTheLastFrames) {
    m_Host.Redraw();
    Step();
    const std::string number = "[0-9.e+-]+";
    EXPECT_TRUE(std::regex_match(Caption("Core/AverageFps"), std::regex("Average FPS: " + number)))
        << Caption("Core/AverageFps");
    EXPECT_TRUE(std::regex_match(Caption("Core/CurrFps"), std::regex("Current FPS: " + number)));
    EXPECT_TRUE(std::regex_match(Caption("Core/BestFps"), std::regex("Best FPS: " + number + " [0-9]+ ms")))
        << Caption("Core/BestFps");
    EXPECT_TRUE(std::regex_match(Caption("Core/WorstFps"), std::regex("Worst FPS: " + number + " [0-9]+ ms")));
    EXPECT_TRUE(std::regex_match(Caption("Core/NumTris"), std::regex("Triangle Count: [0-9]+")));
    EXPECT_EQ(Caption("Core/DebugText"), "");
}

// The view's background is black and its scene empty: whatever is bright in the lower left corner
// is the statistics panel's text.
TEST_F(FrameListener, TheStatisticsOverlayIsDrawnOnlyWhenShown) {
    Ogre::RenderWindow* window = m_Host.loop.GetView()->GetRenderWindow();
    const auto statisticsCorner = [&] {
        m_Host.Redraw();
        Step();
        return ReadWindow(window).Brightest(0, TestHeight - 100, 240, TestHeight);
    };
    m_Listener->ShowDebugOverlay(true);
    EXPECT_TRUE(m_Listener->IsDebugOverlayVisible());
    EXPECT_GT(statisticsCorner(), 150);
    m_Listener->ShowDebugOverlay(false);
    EXPECT_FALSE(m_Listener->IsDebugOverlayVisible());
    EXPECT_EQ(statisticsCorner(), 0);
}

// With AlwaysDraw off and nothing to draw, the loop still polls the devices about every 50 ms.
TEST_F(FrameListener, AKeyTypedIntoTheViewsOwnWindowArrivesWithoutADrawnFrame) {
    ASSERT_NE(m_Listener->GetKeyboard(), nullptr);
    Step();
    FrameCounter counter(m_Host.loop.GetView()->GetRenderWindow());
    unsigned long window = 0;
    m_Host.loop.GetView()->GetRenderWindow()->getCustomAttribute("WINDOW", &window);
    ASSERT_TRUE(SendKeyStroke(window, 0x61 /* XK_a */));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto keyCalls = [&] {
        return std::count_if(m_Input.calls.begin(), m_Input.calls.end(),
                             [](const std::string& call) { return !call.starts_with("moved"); });
    };
    while (keyCalls() < 2 && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // OIS gives a released key no text, so the release arrives as the key code.
    std::vector<std::string> keys;
    for (const std::string& call : m_Input.calls)
        if (call.starts_with("down") || call.starts_with("up"))
            keys.push_back(call);
    EXPECT_EQ(keys, (std::vector<std::string>{"down 97", "up " + std::to_string(OIS::KC_A)}));
    EXPECT_EQ(counter.frames, 0);
}

// The overlay is part of the resources; without it the listener cannot be made, and asking an
// existing one to show it fails with OGRE's item-identity error.
TEST(FrameListenerWithoutOverlay, ShowingAMissingStatisticsOverlayFailsAndANewViewDoesNotStart) {
    InputRecorder input;
    LoopHost first;
    ASSERT_TRUE(first.loop.Start(OgreEngine::DefaultDataDirectory(), &input, &input, false));
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    overlays.destroy("Core/DebugOverlay");
    // The overlay belongs to the engine, which outlives this test: it is put back (its elements
    // are still there) for the views of the tests that follow in this process.
    struct RestoreOverlay {
        ~RestoreOverlay() {
            Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
            Ogre::Overlay* overlay = overlays.create("Core/DebugOverlay");
            overlay->setZOrder(500);
            overlay->add2D(static_cast<Ogre::OverlayContainer*>(overlays.getOverlayElement("Core/StatPanel")));
        }
    } restoreAtEnd;
    try {
        first.loop.GetFrameListener()->ShowDebugOverlay(true);
        ADD_FAILURE() << "no exception";
    } catch (const Ogre::ItemIdentityException& error) {
        EXPECT_EQ(error.getDescription(), "Could not find overlay Core/DebugOverlay");
        EXPECT_EQ(error.getSource(), "showDebugOverlay");
    }
    LoopHost second;
    EXPECT_FALSE(second.loop.Start(OgreEngine::DefaultDataDirectory(), &input, &input, false));
    EXPECT_FALSE(second.loop.HasView());
}

} // namespace
} // namespace velk::visual::test
