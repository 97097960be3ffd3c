#pragma once

#include "base/Result.h"
#include "base/SmartPtr.h"
#include "graph/meta/Group.h"
#include "scene/SettingsFile.h"

#include <functional>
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

namespace nephora::scene {

// The settings files of a working directory: "sky.xml", "view.xml" and "camera.xml". An empty path
// leaves that node with its defaults (and is never written).
struct SettingsFiles {
    std::string sky;
    std::string view;
    std::string camera;

    static SettingsFiles InDirectory(const std::string& directory);
};

// What to assemble the scene from.
struct SceneSetup {
    SettingsFiles settings;
    MissingSettings missingSettings = MissingSettings::KeepDefaults;
    // The application goes on past a settings file it cannot use (the node keeps its defaults);
    // the command line stops at the first one.
    bool stopAtFirstFailure = false;
    // A cloud document read into the cloud before it joins the view, so that the cloud is
    // generated once, from the document; empty: a default cloud.
    std::string cloudDocument;
    // Called with the sky just after its settings file is read, before the sky joins the view, for
    // callers that change the date, time or place on top of the file.
    std::function<void(velk::sky::SkyNode&)> afterSkySettings;
    // Called with the view node just before and just after its settings file is read, for callers
    // that want other values than the stored ones (the application sets its own afterwards).
    std::function<void(velk::visual::ogreimplementation::OgreViewNode&)> beforeViewSettings;
    std::function<void(velk::visual::ogreimplementation::OgreViewNode&)> afterViewSettings;
};

// The enabled state of the three cloud buttons, from the view's work flags: "Recalculate Clouds"
// (clouds_need_regen), "Relight Clouds" (clouds_need_relight), "Render Cubemap" (clouds_need_render).
struct CloudButtons {
    bool recalculateClouds = false;
    bool relightClouds = false;
    bool renderCubeMap = false;
};

// The scene graph of the application and of the command line's view, without any window toolkit:
//
//   root
//   ├── sky node                      (the sky has two parents)
//   └── view node
//       ├── "shader_options"
//       ├── sky node
//       ├── cloud node                (the document)
//       └── camera                    (placed at the origin)
//
// It assembles the graph around a view node, reads and writes the cloud document and the settings
// files, and runs the application's idle step. The root owns the graph; the other pointers are
// direct pointers into it.
class Scene {
public:
    // The time step of one idle event: 1/30 s.
    static constexpr float IdleStepSeconds = 0.033333335f;

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Assembles the graph around the view node (started in its window or not), in the application's
    // order: the root; "shader_options" under the view; the sky, read from its settings file, its
    // time multiplier set to 0 whatever the file said, added to the view and then to the root; the
    // view's settings; the cloud, added to the view; the view, added to the root; the camera, placed
    // at the origin, read from its settings file and added to the view. A file that cannot be used
    // leaves its node with the defaults; the result is the first such failure (success when there
    // was none). With stopAtFirstFailure, assembly ends there and the scene stays empty.
    velk::base::Result Assemble(velk::base::SmartPtr<velk::visual::ogreimplementation::OgreViewNode> view,
                                const SceneSetup& setup);

    velk::graph::meta::Group* GetRoot() const { return m_Root.get(); }
    velk::visual::ogreimplementation::OgreViewNode* GetView() const { return m_View; }
    velk::sky::SkyNode* GetSky() const { return m_Sky; }
    velk::clouds::CellularCloudNode* GetCloud() const { return m_Cloud; }
    velk::graph::camera::Camera* GetCamera() const { return m_Camera; }

    // --- The document ---
    // New: a default cloud takes the place of the current one, under the current one's first parent.
    void NewDocument();
    // Reads a cloud document into the cloud by the path's extension and marks the cloud for
    // recalculation. A failure leaves the cloud as it was.
    velk::base::Result OpenDocument(const std::string& path);
    velk::base::Result SaveDocument(const std::string& path) const;

    // Writes the sky, the camera and the view to their settings files, in that order (at shutdown).
    // Every file is attempted; the result is the first failure.
    velk::base::Result SaveSettings(const SettingsFiles& files) const;

    // --- The idle loop ---
    CloudButtons GetCloudButtons() const;
    // One idle event: redraws the view when the sky or its lighting changed, then sends one time
    // step of IdleStepSeconds through the graph. True when the view wants idle events to go on
    // (AlwaysDraw).
    bool IdleStep();

private:
    // Lets go of a half-assembled graph; returns the failure that ended assembly.
    velk::base::Result Abandon(velk::base::Result failure);

    velk::base::SmartPtr<velk::graph::meta::Group> m_Root;
    velk::visual::ogreimplementation::OgreViewNode* m_View = nullptr;
    velk::sky::SkyNode* m_Sky = nullptr;
    velk::clouds::CellularCloudNode* m_Cloud = nullptr;
    velk::graph::camera::Camera* m_Camera = nullptr;
};

} // namespace nephora::scene
