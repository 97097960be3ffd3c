#pragma once

#include "visual/ogreimplementation/OgreCameraController.h"
#include "visual/ogreimplementation/OgreImageExporter.h"
#include "visual/ogreimplementation/OgreOSDObject.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <OgreTextAreaOverlayElement.h>

#include <string>

namespace velk::visual::ogreimplementation {

// The one way into a view node's inner state, for tests and benchmarks only: its frame loop, its
// collaborators, links and flags that the program itself never looks at from outside.
class OgreViewNodeTestAccess {
public:
    static OgreViewFrameLoop& FrameLoop(OgreViewNode& view) { return view.m_Loop; }
    static OgreCameraController& CameraController(const OgreViewNode& view) { return *view.m_CameraController; }
    static OgreImageExporter& ImageExporter(const OgreViewNode& view) { return *view.m_ImageExporter; }
    static OgreLensFlare* LensFlare(const OgreViewNode& view) { return view.m_LensFlare.get(); }
    static OgreHDRListener* HDRListener(const OgreViewNode& view) { return view.m_HDRListener.get(); }
    // The on-screen display's line that counts the frames of a refining view.
    static std::string RefiningText(const OgreViewNode& view) {
        const OgreOSDObject* osd = view.m_CameraController->GetOSD();
        const Ogre::TextAreaOverlayElement* line = osd ? osd->GetTextLine(view.m_RefiningLine) : nullptr;
        return line ? line->getCaption().asUTF8() : std::string();
    }
    // The window's "HDR" compositor instance; none before the view's window exists.
    static Ogre::CompositorInstance* HDRCompositor(const OgreViewNode& view) { return view.GetHDRCompositor(); }
    static const OgreCloud* CloudLink(const OgreViewNode& view, const graph::meta::Node* cloud) {
        return view.m_Clouds.GetLink(cloud);
    }
    static const CameraLink* CurrentCamera(const OgreViewNode& view) { return view.m_CurrentCamera; }
    static const std::string& StashPath(const OgreViewNode& view) { return view.m_StashPath; }
    // Set while the blue-sky cube map and the fast sky must be remade by the next cloud update.
    static bool IsSkyRebuildPending(const OgreViewNode& view) { return view.m_SkyRebuild; }
};

} // namespace velk::visual::ogreimplementation
