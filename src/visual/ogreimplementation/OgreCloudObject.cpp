// Placeholder bodies; the cloud renderer replaces them.
#include "visual/ogreimplementation/OgreCloudObject.h"

namespace velk::visual::ogreimplementation {

OgreCloudObject::OgreCloudObject(const Ogre::String& name) : Ogre::ManualObject(name) {}
OgreCloudObject::~OgreCloudObject() = default;
void OgreCloudObject::InvalidateTextures() {}
void OgreCloudObject::InvalidateGeometry() {}
void OgreCloudObject::MakeTextures(clouds::CloudInterface*, graph::standardnodes::ShowProgressInterface*,
                                   graph::meta::Node*) {}
void OgreCloudObject::BuildGeometry(const math::Vector3&, clouds::CloudInterface*, bool, bool, bool, unsigned, float) {}
void OgreCloudObject::UpdateForView(const math::Vector3&, const math::Quaternion&, clouds::CloudInterface*,
                                    sky::SkyInterface*, float, float, float) {}
void OgreCloudObject::AdvanceTime(clouds::CloudInterface*, sky::SkyInterface*, float, bool) {}
void OgreCloudObject::Set2DNoise(bool noise2D) { m_Noise2D = noise2D; }
void OgreCloudObject::UpdateLightResponse(clouds::CloudInterface*) {}

} // namespace velk::visual::ogreimplementation
