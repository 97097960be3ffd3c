#pragma once

#include "base/SmartPtr.h"
#include "graph/meta/Group.h"

#include <string>

namespace velk {
namespace clouds {
class CellularCloudNode;
}
namespace graph::camera {
class Camera;
}
namespace sky {
class SkyNode;
}
namespace visual::ogreimplementation {
class OgreViewNode;
}
} // namespace velk

// The scene graph the application assembles around a 3D view (root; view node with
// "shader_options", sky, cloud and camera), for the commands that draw with the view.
namespace nephora::cli {

struct ViewerSceneOptions {
    std::string cloudFile;
    std::string skyFile;
    std::string viewFile;
    std::string cameraFile;
    int width = 400;
    int height = 300;
    std::string technique;
    float lookAzimuth = 0.0f;
    float lookElevation = 20.0f;
    bool lookGiven = false;
};

// Everything the view draws, in the application's order; the view node is owned by the root.
struct ViewerScene {
    velk::base::SmartPtr<velk::graph::meta::Group> root;
    velk::visual::ogreimplementation::OgreViewNode* view = nullptr;
    velk::sky::SkyNode* sky = nullptr;
    velk::clouds::CellularCloudNode* cloud = nullptr;
    velk::graph::camera::Camera* camera = nullptr;
};

// The view in a window of its own, started at once; a view that cannot start is an error with the
// engine's reason, an unreadable cloud document a UsageError.
ViewerScene AssembleViewerScene(const ViewerSceneOptions& options);

// The application's idle loop for a number of frames, with its cloud buttons pressed whenever they
// are enabled: the cloud is generated, and lit for the sky's sun, before it is drawn.
void RunViewerFrames(ViewerScene& scene, int frames);

} // namespace nephora::cli
