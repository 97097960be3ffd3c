#include "ViewerScene.h"

#include "Commands.h"
#include "SettingsFile.h"

#include "clouds/CellularCloudNode.h"
#include "scene/CloudDocument.h"
#include "graph/camera/Camera.h"
#include "graph/meta/NodeVisitor.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <cmath>
#include <stdexcept>

namespace nephora::cli {

namespace {

using velk::base::SmartPtr;
using velk::visual::ogreimplementation::OgreViewNode;

// The application's idle step: 1/30 s.
constexpr float FrameSeconds = 0.033333335f;
constexpr float DegreesToRadians = 0.017453292f;

void ApplyTechnique(OgreViewNode& view, const std::string& technique) {
    if (technique.empty())
        return; // as the view settings say
    view.SetRealTimeClouds(technique == "realtime");
    if (technique != "realtime")
        view.SetCloudRaytrace(technique == "raytrace");
}

} // namespace

ViewerScene AssembleViewerScene(const ViewerSceneOptions& o) {
    ViewerScene scene;
    scene.root = new velk::graph::meta::Group;
    // A window of its own (parent 0), started at once; a failed start is the one line of the error.
    SmartPtr<OgreViewNode> owner(new OgreViewNode(OgreViewNode::WindowPlacement{.width = o.width, .height = o.height}));
    OgreViewNode* view = owner.get();
    scene.view = view;
    if (const velk::base::Result started = view->StartView(); !started)
        throw std::runtime_error("The 3D view could not start: " + started.Message());

    // The viewer reads the shader options a user saved but never writes them back.
    auto* shaderOptions = new velk::visual::representation::ShaderOptions;
    shaderOptions->SetFilePath("");
    view->AddChild(shaderOptions);

    scene.sky = new velk::sky::SkyNode;
    if (!o.skyFile.empty())
        LoadSettingsFile(scene.sky, o.skyFile, "sky");
    scene.sky->SetTimeMultiplier(0.0f);
    view->AddChild(scene.sky);
    scene.root->AddChild(scene.sky);

    // The viewer draws exactly what it is asked for: no clock-driven animation, every frame drawn.
    view->SetAnimatedClouds(false);
    view->ChangedAnimatedClouds();
    if (!o.viewFile.empty())
        LoadSettingsFile(view, o.viewFile, "view");
    view->SetAlwaysDraw(true);
    ApplyTechnique(*view, o.technique);

    scene.cloud = new velk::clouds::CellularCloudNode;
    if (!o.cloudFile.empty()) {
        ThrowOnFailure(nephora::scene::LoadCloudDocument(*scene.cloud, o.cloudFile));
    }
    view->AddChild(scene.cloud);
    scene.root->AddChild(view);

    scene.camera = new velk::graph::camera::Camera;
    scene.camera->SetPositionAsXYZ(0.0f, 0.0f, 0.0f);
    if (!o.cameraFile.empty())
        LoadSettingsFile(scene.camera, o.cameraFile, "camera");
    if (o.cameraFile.empty() || o.lookGiven) {
        // The sky's own azimuth convention (as `sky sun` reports it), elevation above the horizon.
        const float azimuth = o.lookAzimuth * DegreesToRadians;
        const float elevation = o.lookElevation * DegreesToRadians;
        const velk::math::Vector3 direction(-std::sin(azimuth) * std::cos(elevation),
                                            std::cos(azimuth) * std::cos(elevation), std::sin(elevation));
        // The camera's up must be at right angles to its direction: the world's up, tilted back.
        const velk::math::Vector3 up(std::sin(azimuth) * std::sin(elevation), -std::cos(azimuth) * std::sin(elevation),
                                     std::cos(elevation));
        scene.camera->LookInDirection(direction, up);
    }
    view->AddChild(scene.camera);
    return scene;
}

void RunViewerFrames(ViewerScene& scene, int frames) {
    OgreViewNode& view = *scene.view;
    velk::graph::meta::TimeStepVisitor step;
    step.SetTimeStep(FrameSeconds);
    for (int frame = 0; frame < frames; ++frame) {
        if (view.Getclouds_need_regen())
            view.RegenerateClouds();
        else if (view.Getclouds_need_relight())
            view.RelightClouds();
        if (view.CheckForRedraw())
            view.Redraw();
        scene.root->Accept(step);
    }
}

} // namespace nephora::cli
