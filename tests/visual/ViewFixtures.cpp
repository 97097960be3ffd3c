/*
 * Helpers that view tests build on: a frame loop started once and shared by a whole suite, a scene
 * of a view with its nodes advanced in fixed time steps, listeners that count drawn frames or
 * collect logged errors while they live, and readers of material state and window pixels.
 * FrameCounter and LogErrors register themselves in their constructors and unregister in their
 * destructors, so the render target and the log manager have to outlive them. ReadWindow fills a
 * Picture whose byte layout matches what Picture::At indexes.
 */
#include "ViewFixtures.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

namespace velk::visual::test {

// Starts the one loop the suite's tests share; TearDownTestSuite destroys it again, so s_Host is
// usable only between the two.
void SharedViewTest::SetUpTestSuite() {
    s_Host = std::make_unique<LoopHost>();
    ASSERT_TRUE(s_Host->loop.Start(ogreimplementation::OgreEngine::DefaultDataDirectory(), nullptr, nullptr, false));
}

// The cloud's grid is sized to 32 × 32 × 8 before it joins the view; the four nodes are added as
// children of the view in this order.
WindowScene::WindowScene() : view(new ogreimplementation::OgreViewNode(0, 0, TestWidth, TestHeight, 0, 0)) {
    cloud->SetGridWidth(32);
    cloud->SetGridLength(32);
    cloud->SetGridHeight(8);
    view->AddChild(sky.get());
    view->AddChild(options.get());
    view->AddChild(cloud.get());
    view->AddChild(camera.get());
}

Ogre::RenderWindow* WindowScene::Window() const { return view->GetView()->GetRenderWindow(); }

// Each step advances the view by FrameSeconds, so Step(30) moves it on by one second of view time.
void WindowScene::Step(int steps) const {
    for (int step = 0; step < steps; ++step)
        view->TimeStep(FrameSeconds);
}

FrameCounter::FrameCounter(Ogre::RenderTarget* target) : target(target) { target->addListener(this); }

FrameCounter::~FrameCounter() { target->removeListener(this); }

LogErrors::LogErrors() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }

LogErrors::~LogErrors() { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }

// A message counts as an error when it is logged as critical or contains "rror", which matches
// both "Error" and "error" anywhere in the text.
void LogErrors::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                              bool&) {
    if (level == Ogre::LML_CRITICAL || message.find("rror") != std::string::npos)
        errors.push_back(message);
}

// Covers the half-open rectangle [left, right) × [top, bottom) and ignores alpha; an empty
// rectangle gives 0.
int Picture::Brightest(int left, int top, int right, int bottom) const {
    int brightest = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            brightest = std::max({brightest, int(At(x, y)[0]), int(At(x, y)[1]), int(At(x, y)[2])});
    return brightest;
}

// An empty result means no problem was found; problems are joined with "; ", and only the first
// supported technique is inspected.
std::string MaterialProblems(const std::string& name) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
    if (!material)
        return "missing";
    // Loading decides which techniques are supported, so the check below needs it first.
    material->load();
    if (material->getSupportedTechniques().empty())
        return "no supported technique: " + material->getUnsupportedTechniquesExplanation();
    std::string problems;
    for (Ogre::Pass* pass : material->getSupportedTechniques()[0]->getPasses()) {
        for (auto type : {Ogre::GPT_VERTEX_PROGRAM, Ogre::GPT_FRAGMENT_PROGRAM}) {
            if (!pass->hasGpuProgram(type))
                continue;
            const Ogre::GpuProgramPtr& program = pass->getGpuProgram(type);
            // A program is reported when it failed to compile or is not supported on this render
            // system.
            if (program->hasCompileError() || !program->isSupported())
                problems += program->getName() + " does not compile; ";
        }
        for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
            if (unit->isTextureLoadFailing())
                problems += "texture " + unit->getTextureName() + " does not load; ";
    }
    return problems;
}

// The buffer holds four bytes per pixel, e.g. 320 × 240 gives 307200 bytes, laid out as RGBA in
// the order At expects.
Picture ReadWindow(Ogre::RenderWindow* window) {
    Picture picture;
    picture.width = static_cast<int>(window->getWidth());
    picture.height = static_cast<int>(window->getHeight());
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    const Ogre::PixelBox box(picture.width, picture.height, 1, Ogre::PF_BYTE_RGBA, picture.rgba.data());
    // As OGRE takes a screenshot of a window: from the buffer drawn into, which keeps the last
    // frame after the swap here. (The front buffer of a window of Xvfb reads back black.)
    window->copyContentsToMemory(Ogre::Box(0, 0, picture.width, picture.height), box);
    return picture;
}

} // namespace velk::visual::test
