// Starting the engine in a fresh process: from the saved configuration, without a dialog, and
// ending cleanly. Each of these runs in a process of its own (see CMakeLists.txt).
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;
using ogreimplementation::OgreViewNode;

constexpr const char* MissingDataDirectory = "/nonexistent/nephora-data";

TEST(ViewStartup, StartsFromTheSavedConfigurationAndShutsDownInOrder) {
    ASSERT_EQ(OgreEngine::GetRoot(), nullptr);
    {
        InputRecorder input;
        LoopHost host;
        ASSERT_TRUE(host.loop.Start(OgreEngine::DefaultDataDirectory(), &input, &input, false));

        Ogre::Root* root = OgreEngine::GetRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getRenderSystem()->getName(), "OpenGL Rendering Subsystem");
        EXPECT_EQ(root->getRenderSystem()->getConfigOptions().at("VSync").currentValue, "No");
        Ogre::RenderWindow* window = host.loop.GetView()->GetRenderWindow();
        // Views are numbered in the order the process makes them.
        EXPECT_EQ(host.loop.GetView()->GetNumber(), OgreEngine::GetViewCount());
        EXPECT_EQ(window->getName(), "ogreView" + std::to_string(OgreEngine::GetViewCount()));
        EXPECT_EQ(window->getWidth(), unsigned(TestWidth));
        EXPECT_EQ(window->getHeight(), unsigned(TestHeight));

        FrameCounter counter(window);
        auto frame = host.loop.LockFrame();
        host.loop.FinishFrame(false);
        EXPECT_EQ(counter.frames, 1);
        EXPECT_FALSE(OgreEngine::Shutdown()) << "a living view keeps the engine";
    }
    EXPECT_TRUE(OgreEngine::Shutdown());
    EXPECT_EQ(OgreEngine::GetRoot(), nullptr);
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
}

TEST(ViewStartupFailure, AMissingDataDirectoryLeavesTheLoopWithoutAView) {
    InputRecorder input;
    LoopHost host;
    EXPECT_FALSE(host.loop.Start(MissingDataDirectory, &input, &input, false));
    EXPECT_FALSE(host.loop.HasView());
    auto frame = host.loop.LockFrame();
    host.loop.FinishFrame(true);
    EXPECT_TRUE(host.resizes.empty());

    // The failed start leaves no engine behind: a start with the right data in the same process
    // finds its render system.
    EXPECT_EQ(OgreEngine::GetRoot(), nullptr);
    LoopHost second;
    EXPECT_TRUE(second.loop.Start(OgreEngine::DefaultDataDirectory(), &input, &input, false));
    EXPECT_TRUE(second.loop.HasView());
}

// The result of a start that fails carries the engine's reason (a file of the missing data
// directory, or no display at all) and nothing is printed; the designed action still reports it on
// standard error.
TEST(ViewStartupFailure, AViewThatCannotStartSaysWhyInItsResultAndPrintsNothing) {
    base::SmartPtr<OgreViewNode> view(
        new OgreViewNode(OgreViewNode::WindowPlacement{.width = TestWidth, .height = TestHeight}));
    EXPECT_FALSE(view->HasView()) << "a placed view starts when asked";
    view->SetDataDirectory(MissingDataDirectory);

    ::testing::internal::CaptureStderr();
    const base::Result started = view->StartView();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(started.Succeeded());
    const std::string& reason = started.GetReason();
    EXPECT_TRUE(reason.find(MissingDataDirectory) != std::string::npos || reason.find("X display") != std::string::npos)
        << reason;
    EXPECT_FALSE(view->HasView());

    ::testing::internal::CaptureStderr();
    view->DoActionStartView();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "The 3D view could not start: " + started.Message() + "\n");
}

} // namespace
} // namespace velk::visual::test
