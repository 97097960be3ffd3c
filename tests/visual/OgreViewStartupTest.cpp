// Starting the engine in a fresh process: from the saved configuration, without a dialog, and
// ending cleanly. Each of these runs in a process of its own (see CMakeLists.txt).
#include "ViewFixtures.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>

namespace velk::visual::test {
namespace {

using ogreimplementation::OgreEngine;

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
        EXPECT_EQ(window->getName(), "ogreView1");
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
    EXPECT_FALSE(host.loop.Start("/nonexistent/nephora-data", &input, &input, false));
    EXPECT_FALSE(host.loop.HasView());
    auto frame = host.loop.LockFrame();
    host.loop.FinishFrame(true);
    EXPECT_TRUE(host.resizes.empty());
}

} // namespace
} // namespace velk::visual::test
