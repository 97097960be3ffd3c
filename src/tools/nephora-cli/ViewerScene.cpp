#include "ViewerScene.h"

#include "Commands.h"

#include "graph/camera/Camera.h"
#include "math/Angles.h"
#include "math/Vector3.h"
#include "sky/SkyInterface.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <cmath>
#include <stdexcept>

namespace nephora::cli {

namespace {

using velk::visual::ogreimplementation::OgreViewNode;

void ApplyTechnique(OgreViewNode& view, const std::string& technique) {
    if (technique.empty())
        return; // as the view settings say
    view.SetRealTimeClouds(technique == "realtime");
    if (technique != "realtime")
        view.SetCloudRaytrace(technique == "raytrace");
}

// The camera looking toward an azimuth in the sky's own convention (as `sky sun` reports it) and
// an elevation above the horizon, both in degrees.
void LookToward(velk::graph::camera::Camera& camera, float azimuthDegrees, float elevationDegrees) {
    const float azimuth = velk::math::DegreesToRadians(azimuthDegrees);
    const float elevation = velk::math::DegreesToRadians(elevationDegrees);
    const velk::sky::float4 d = velk::sky::DirectionFromSunAngles(azimuth, elevation);
    const velk::math::Vector3 direction(d.x, d.y, d.z);
    // The camera's up must be at right angles to its direction: the world's up, tilted back.
    const velk::math::Vector3 up(std::sin(azimuth) * std::sin(elevation), std::cos(azimuth) * std::sin(elevation),
                                 std::cos(elevation));
    camera.LookInDirection(direction, up);
}

} // namespace

std::unique_ptr<scene::Scene> AssembleViewerScene(const ViewerSceneOptions& o) {
    velk::base::SmartPtr<OgreViewNode> view(
        new OgreViewNode(OgreViewNode::WindowPlacement{.width = o.width, .height = o.height}));
    if (const velk::base::Result started = view->StartView(); !started)
        throw std::runtime_error("The 3D view could not start: " + started.Message());

    scene::SceneSetup setup;
    setup.settings = {o.skyFile, o.viewFile, o.cameraFile};
    setup.missingSettings = scene::MissingSettings::Refuse;
    setup.stopAtFirstFailure = true;
    setup.cloudDocument = o.cloudFile;
    setup.beforeViewSettings = [](OgreViewNode& view) {
        view.GetShaderOptions()->SetFilePath("");
        view.SetAnimatedClouds(false);
        view.ChangedAnimatedClouds();
    };
    setup.afterViewSettings = [&o](OgreViewNode& view) {
        view.SetAlwaysDraw(true);
        ApplyTechnique(view, o.technique);
    };
    auto scene = std::make_unique<scene::Scene>();
    ThrowOnFailure(scene->Assemble(view, setup));
    if (o.cameraFile.empty() || o.lookGiven)
        LookToward(*scene->GetCamera(), o.lookAzimuth, o.lookElevation);
    return scene;
}

void RunViewerFrames(scene::Scene& scene, int frames) {
    OgreViewNode& view = *scene.GetView();
    for (int frame = 0; frame < frames; ++frame) {
        const scene::CloudButtons enabled = scene.GetCloudButtons();
        if (enabled.recalculateClouds)
            view.RegenerateClouds();
        else if (enabled.relightClouds)
            view.RelightClouds();
        scene.IdleStep();
    }
}

} // namespace nephora::cli
