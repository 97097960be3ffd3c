#include "visual/ogreimplementation/OgreViewManualResourceLoader.h"

#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"

#include <OgreTexture.h>

namespace velk::visual::ogreimplementation {

void OgreViewManualResourceLoader::loadResource(Ogre::Resource* resource) {
    // A manual resource's load calls only its loader: without new storage the next frame would
    // lock a texture that has no buffer.
    if (auto* texture = dynamic_cast<Ogre::Texture*>(resource))
        texture->createInternalResources();
    if (m_View)
        m_View->SetTexturesLost(true);
    else
        OgreEngine::MarkTexturesLostInAllViews();
}

} // namespace velk::visual::ogreimplementation
