// HDR display: the window's viewport renders through the compositor "HDR" (a float scene target,
// a bloom of its brightest parts and a tone map by the exposure), fed by the view's listener.
#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreSkyPresenter.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

namespace velk::visual::ogreimplementation {

namespace {

constexpr const char* HDRCompositorName = "HDR";

// The sky update that ChangedHDR runs sets HDR-dependent textures whose hooks could come back here.
bool changingHDR = false;

Ogre::Viewport* WindowViewport(const OgreView* view) {
    if (!view || !view->GetRenderWindow() || view->GetRenderWindow()->getNumViewports() == 0)
        return nullptr;
    return view->GetRenderWindow()->getViewport(0);
}

Ogre::CompositorInstance* FindHDRInstance(Ogre::Viewport* viewport) {
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    if (!viewport || !manager.hasCompositorChain(viewport))
        return nullptr;
    for (Ogre::CompositorInstance* instance : manager.getCompositorChain(viewport)->getCompositorInstances())
        if (instance->getCompositor()->getName() == HDRCompositorName)
            return instance;
    return nullptr;
}

} // namespace

Ogre::CompositorInstance* OgreViewNode::GetHDRCompositor() const { return FindHDRInstance(WindowViewport(GetView())); }

void OgreViewNode::ChangedHDR() {
    Ogre::Viewport* viewport = WindowViewport(GetView());
    if (!viewport || changingHDR)
        return;
    struct Guard {
        Guard() { changingHDR = true; }
        ~Guard() { changingHDR = false; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    } guard;
    Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
    if (!FindHDRInstance(viewport)) {
        Ogre::CompositorInstance* instance = manager.addCompositor(viewport, HDRCompositorName);
        if (instance) {
            m_HDRListener = std::make_unique<OgreHDRListener>();
            m_HDRListener->Attach(instance);
            m_HDRListener->InitBloomTaps(instance);
        }
    }
    if (m_HDRListener)
        m_HDRListener->SetViewportSize(viewport->getActualWidth(), viewport->getActualHeight());
    if (FindHDRInstance(viewport))
        manager.setCompositorEnabled(viewport, HDRCompositorName, m_HDR);
    if (sky::SkyInterface* sky = m_Sky.Get())
        m_SkyPresenter->Update(sky);
    m_SkyRebuild = true;
    Redraw();
}

} // namespace velk::visual::ogreimplementation
