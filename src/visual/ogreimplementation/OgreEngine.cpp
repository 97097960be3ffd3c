#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/X11Window.h"

#include "visual/ogreimplementation/OgreEnumerationValues.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewManualResourceLoader.h"

#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreTimer.h>
#include <Overlay/OgreOverlaySystem.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace velk::visual::ogreimplementation {

namespace {

struct EngineState {
    // Owned here rather than by the Root so that the log does not also go to standard error:
    // at the most detailed level every start writes hundreds of lines.
    std::unique_ptr<Ogre::LogManager> logManager;
    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::OverlaySystem> overlaySystem;
    Ogre::RenderWindow* contextWindow = nullptr;
    int viewCount = 0;
    std::unique_ptr<Ogre::Timer> idleTimer;
    std::set<OgreView*> liveViews;
    std::vector<std::unique_ptr<OgreViewManualResourceLoader>> retiredLoaders;
};

EngineState& State() {
    static EngineState state;
    return state;
}

constexpr int MostDetailedLogging = 3;

// At process exit whatever the program left running is shut down in the safe order. This must
// run before the static data of the plug-ins goes (the image codec's codec list, for one): exit
// handlers run in the reverse order of their registration, so it is registered after each Root
// has loaded the plug-ins; the handlers after the first find nothing left to do.
// Views still alive then (a program that leaked them) hold engine objects: the engine is left to
// the operating system rather than destroyed under them, or later, after the plug-ins' data.
void ShutdownAtExit() {
    if (OgreEngine::Shutdown())
        return;
    EngineState& state = State();
    (void)state.overlaySystem.release();
    (void)state.root.release();
    (void)state.logManager.release();
    for (auto& loader : state.retiredLoaders)
        (void)loader.release();
}

} // namespace

std::string OgreEngine::DefaultDataDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "data";
    return (program.parent_path().parent_path() / "data").lexically_normal().string();
}

Ogre::Root& OgreEngine::StartRoot(const std::string& dataDirectory) {
    EngineState& state = State();
    if (state.root)
        return *state.root;
    if (!Ogre::LogManager::getSingletonPtr()) {
        state.logManager = std::make_unique<Ogre::LogManager>();
        state.logManager->createLog(dataDirectory + "Ogre.log", true, false);
        state.logManager->setLogDetail(LoggingLevelFromOgre14(MostDetailedLogging));
    }
    // Without a display the render system fails inside the Root's construction, which unloads it
    // again while its exception is in flight: the exception's destructor then lies in a library
    // that is gone. Refuse here instead, with an exception of our own.
    if (!CanOpenX11Display())
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "cannot open the X display (is DISPLAY set?)",
                    "OgreEngine::StartRoot");
    state.root = std::make_unique<Ogre::Root>(dataDirectory + "plugins.cfg", dataDirectory + "ogre.cfg",
                                              dataDirectory + "Ogre.log");
    // The overlay system registers the overlay and font script loaders: it must exist before the
    // resource groups are initialised.
    state.overlaySystem = std::make_unique<Ogre::OverlaySystem>();
    // Once per Root: a Root made again after a shutdown loads the plug-ins again, and their static
    // data is registered for exit anew, after any earlier registration of ours.
    std::atexit(ShutdownAtExit);
    return *state.root;
}

Ogre::Root* OgreEngine::GetRoot() { return State().root.get(); }

void OgreEngine::EnsureContextWindow() {
    EngineState& state = State();
    if (state.contextWindow || !state.root)
        return;
    Ogre::NameValuePairList parameters;
    parameters["vsync"] = "false";
    state.contextWindow = state.root->createRenderWindow("NephoraContext", 1, 1, false, &parameters);
    state.contextWindow->setHidden(true);
    state.contextWindow->setAutoUpdated(false);
}

Ogre::OverlaySystem* OgreEngine::GetOverlaySystem() { return State().overlaySystem.get(); }

int OgreEngine::CountView() { return ++State().viewCount; }

int OgreEngine::GetViewCount() { return State().viewCount; }

Ogre::Timer& OgreEngine::GetIdleTimer() {
    EngineState& state = State();
    if (!state.idleTimer)
        state.idleTimer = std::make_unique<Ogre::Timer>();
    return *state.idleTimer;
}

void OgreEngine::RegisterView(OgreView* view) { State().liveViews.insert(view); }

void OgreEngine::UnregisterView(OgreView* view) { State().liveViews.erase(view); }

int OgreEngine::GetLiveViewCount() { return static_cast<int>(State().liveViews.size()); }

void OgreEngine::MarkTexturesLostInAllViews() {
    for (OgreView* view : State().liveViews)
        view->SetTexturesLost(true);
}

void OgreEngine::RetireLoader(OgreViewManualResourceLoader* loader) { State().retiredLoaders.emplace_back(loader); }

bool OgreEngine::Shutdown() {
    EngineState& state = State();
    if (!state.liveViews.empty())
        return false;
    state.overlaySystem.reset();
    state.contextWindow = nullptr;
    state.root.reset();
    // The Root has removed every texture that named a retired loader.
    state.retiredLoaders.clear();
    state.logManager.reset();
    return true;
}

} // namespace velk::visual::ogreimplementation
