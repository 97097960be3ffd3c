#pragma once

#include <string>

namespace Ogre {
class OverlaySystem;
class RenderWindow;
class Root;
class Timer;
} // namespace Ogre

namespace velk::visual::ogreimplementation {

class OgreView;
class OgreViewManualResourceLoader;

// The engine state that lives once per process: the OGRE Root (created by the first view, reused
// by every later one and kept until the process ends), the overlay system, the view counter that
// numbers engine objects, the timer of the idle input poll, and the register of living views.
//
// Shutdown releases the overlay system and then the Root; it runs by itself when the process
// exits, after the caller has released every view and every OGRE resource pointer.
class OgreEngine {
public:
    // The folder the program's run-time data is installed in: "data" beside the folder of the
    // running program (the build mirrors this as <build>/data next to <build>/bin). No trailing
    // separator.
    static std::string DefaultDataDirectory();

    // Creates the Root with the engine files of the data directory d (d + "plugins.cfg",
    // d + "ogre.cfg", log d + "Ogre.log", most detailed logging) and the overlay system, unless
    // they exist. d is empty or ends in a separator.
    static Ogre::Root& StartRoot(const std::string& dataDirectory);
    static Ogre::Root* GetRoot();
    // A hidden 1 x 1 window made right after the engine is initialised, before any view's window.
    // Its GL context is the one every later window shares and the one OGRE falls back to; tied to
    // a view's window instead, that context would go with the first view, and OGRE would then
    // upload textures with no context at all. It lives until shutdown.
    static void EnsureContextWindow();
    static Ogre::OverlaySystem* GetOverlaySystem();

    // Counts a new view and returns its number n (1 for the first view of the process).
    static int CountView();
    static int GetViewCount();

    static Ogre::Timer& GetIdleTimer();

    static void RegisterView(OgreView* view);
    static void UnregisterView(OgreView* view);
    static int GetLiveViewCount();
    // Sets the textures-lost flag of every living view.
    static void MarkTexturesLostInAllViews();
    // Keeps a loader whose view is gone until shutdown: the shared textures still name it.
    static void RetireLoader(OgreViewManualResourceLoader* loader);

    // Destroys the overlay system and the Root. Refused (false) while a view is alive.
    static bool Shutdown();
};

} // namespace velk::visual::ogreimplementation
