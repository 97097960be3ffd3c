#pragma once

#include <OgreResource.h>

namespace velk::visual::ogreimplementation {

class OgreView;

// The loader of every texture that a view creates by hand. Such a texture has no file to reload
// from, so when OGRE reloads it the loader only gives it fresh (empty) storage and tells the view;
// the view's next frame fills the contents again.
class OgreViewManualResourceLoader : public Ogre::ManualResourceLoader {
public:
    explicit OgreViewManualResourceLoader(OgreView* view) : m_View(view) {}

    void loadResource(Ogre::Resource* resource) override;

    // The view is going away while textures that name this loader live on; from now on a reload
    // is told to every living view instead.
    void DetachFromView() { m_View = nullptr; }
    OgreView* GetView() const { return m_View; }

private:
    OgreView* m_View;
};

} // namespace velk::visual::ogreimplementation
