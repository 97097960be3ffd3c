#pragma once

#include "../base/TemporaryDirectory.h"
#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "graph/meta/Group.h"
#include "graph/standardnodes/KeyboardInterface.h"
#include "graph/standardnodes/MouseInterface.h"
#include "graph/standardnodes/OrientationInterface.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreViewFrameLoop.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/RedrawInterface.h"
#include "visual/representation/ShaderOptions.h"

#include <OgreLog.h>
#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ogre {
class RenderWindow;
}

namespace velk::visual::test {

// Software rendering is pixel-bound: test windows stay small.
constexpr int TestWidth = 320;
constexpr int TestHeight = 240;

// What a view node does with the frame loop, reduced to the parts the loop needs: Resize is
// passed on to the loop (and counted), Redraw requests a frame.
class LoopHost : public representation::RedrawInterface {
public:
    explicit LoopHost(unsigned long parentWindow = 0, int width = TestWidth, int height = TestHeight)
        : loop(*this, 0, 0, width, height, parentWindow, 0) {}

    void Redraw() override { loop.Redraw(); }
    void Resize(int width, int height) override {
        resizes.emplace_back(width, height);
        loop.Resize(width, height);
    }

    ogreimplementation::OgreViewFrameLoop loop;
    std::vector<std::pair<int, int>> resizes;
};

// A suite that shares one started view (in a window of its own) among its tests.
class SharedViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { s_Host.reset(); }

    static inline std::unique_ptr<LoopHost> s_Host;
};

// A test in a fresh working directory of its own: shader options write their file there.
class FreshDirectoryTest : public ::testing::Test {
protected:
    FreshDirectoryTest() { std::filesystem::current_path(m_Directory.Path()); }

    base::tests::WorkingDirectoryRestorer m_Restorer;
    base::tests::TemporaryDirectory m_Directory;
};

// A view in a window of its own (test size) with a sky, shader options, a small cloud (32 × 32 × 8)
// and a camera below it.
struct WindowScene {
    static constexpr float FrameSeconds = 1.0f / 30;

    WindowScene();
    Ogre::RenderWindow* Window() const;
    // Time steps of the view (a frame each, drawn when the view wants).
    void Step(int steps = 1) const;

    base::SmartPtr<ogreimplementation::OgreViewNode> view;
    base::SmartPtr<sky::SkyNode> sky{new sky::SkyNode};
    base::SmartPtr<representation::ShaderOptions> options{new representation::ShaderOptions};
    base::SmartPtr<clouds::CellularCloudNode> cloud{new clouds::CellularCloudNode};
    base::SmartPtr<graph::camera::Camera> camera{new graph::camera::Camera};
};

// A group with a frame of its own (rows 0–2 the axes, row 3 the origin), for cameras inside
// moved and turned groups.
class FrameGroup : public graph::meta::Group, public graph::standardnodes::OrientationInterface {
public:
    FrameGroup() = default;
    explicit FrameGroup(std::initializer_list<float> values) { std::copy(values.begin(), values.end(), matrix); }
    const float* GetOrientationAsPermanentMatrix() override { return matrix; }
    const float* GetRotationAsQuaternion() override { return matrix; }
    const float* GetPosition() override { return matrix + 12; }
    void SetOrientationAsMatrix(const float*) override {}
    void SetPosition(const float*) override {}
    void SetPositionAsXYZ(float, float, float) override {}
    void Rotate(float, const float*) override {}
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Records the key and mouse calls a frame listener makes, one line each ("down 97", "wheel -1").
class InputRecorder : public graph::standardnodes::KeyboardInterface, public graph::standardnodes::MouseInterface {
public:
    void HandleKeyDown(int key) override { calls.push_back("down " + std::to_string(key)); }
    void HandleKeyUp(int key) override { calls.push_back("up " + std::to_string(key)); }
    void HandleMouseMoved(int x, int y) override {
        calls.push_back("moved " + std::to_string(x) + " " + std::to_string(y));
    }
    void HandleMouseWheel(int delta) override { calls.push_back("wheel " + std::to_string(delta)); }
    void HandleMousePressed(int first, int second, int third) override {
        calls.push_back("pressed " + std::to_string(first) + " " + std::to_string(second) + " " +
                        std::to_string(third));
    }
    void HandleMouseReleased(int button) override { calls.push_back("released " + std::to_string(button)); }

    std::vector<std::string> calls;
};

// Counts the frames actually drawn into one render target.
class FrameCounter : public Ogre::RenderTargetListener {
public:
    explicit FrameCounter(Ogre::RenderTarget* target);
    ~FrameCounter() override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { ++frames; }

    Ogre::RenderTarget* target;
    int frames = 0;
};

// Collects what the engine logs as an error while it exists: OGRE reports script, shader and
// texture problems only in its log.
class LogErrors : public Ogre::LogListener {
public:
    LogErrors();
    ~LogErrors() override;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                       bool&) override;

    std::vector<std::string> errors;
};

// The picture on screen: RGBA bytes, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // The brightest red, green or blue byte inside the rectangle.
    int Brightest(int left, int top, int right, int bottom) const;
};

// Loads the material and reports what is wrong with it (missing, no supported technique, a program
// that does not compile, a texture that does not load), or nothing.
std::string MaterialProblems(const std::string& name);

// Reads the last frame drawn into the window.
Picture ReadWindow(Ogre::RenderWindow* window);

} // namespace velk::visual::test
