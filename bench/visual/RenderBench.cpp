// The 3D view's speed: frames of the viewer scene (sky, the fair-weather cumulus preset, a camera
// looking 30° up) for each cloud technique in windows of 800 × 600 and 400 × 300, and the part of
// a frame spent in the view's own per-frame work (trackers, cloud updates, geometry) rather than in
// the engine's rendering. Software rendering should be bound by pixels: a frame of four times the
// pixels should take about that much longer, and the view's own work should be a small share. Each
// technique is also held against its fill limit: the same frame with the cloud drawn as nothing but
// its texture reads.
// Needs a display (run-bench starts a virtual one).

#include "Ratios.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "math/Angles.h"
#include "scene/Scene.h"
#include "visual/ogreimplementation/OgreCloudObject.h"
#include "visual/ogreimplementation/OgreEngine.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/ogreimplementation/OgreViewNodeTestAccess.h"
#include "visual/representation/ShaderOptions.h"

#include <benchmark/benchmark.h>

#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRectangle2D.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using velk::base::SmartPtr;
using velk::visual::ogreimplementation::OgreViewNode;

constexpr float LookElevationRadians = velk::math::DegreesToRadians(30.0f);
// Frames to wait for the cloud to be generated, lit and built before giving up, and frames drawn
// after that so that the first drawing's one-off costs (program compilation, uploads) stay out.
constexpr int WarmUpFrameLimit = 500;
constexpr int SettleFrames = 3;
// The width of run-bench's virtual screen.
constexpr int ScreenWidth = 1600;
// The cube export: faces of the window's size, to compare with frames of the same scene.
constexpr int CubeSize = 1024;

enum class Measure { Frame, OurCode };

// The application's scene in a window of its own: root; view with shader options, sky, cloud and
// camera.
struct Scene {
    nephora::scene::Scene graph;
    OgreViewNode* view = nullptr;
    std::string technique; // as last applied; empty before the first
};

std::string PresetPath() {
    return velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory() +
           "/Cloud Presets/Fair Weather Cumulus.cloud.xml";
}

// Null (with the reason in `error`) when the view cannot start or the preset cannot be read.
Scene* MakeScene(int left, int width, int height, std::string& error) {
    SmartPtr<OgreViewNode> view(new OgreViewNode(OgreViewNode::WindowPlacement{left, 0, width, height}));
    if (const velk::base::Result started = view->StartView(); !started) {
        error = "the 3D view could not start: " + started.Message();
        return nullptr;
    }
    nephora::scene::SceneSetup setup;
    setup.cloudDocument = PresetPath();
    setup.stopAtFirstFailure = true;
    setup.beforeViewSettings = [](OgreViewNode& view) {
        view.GetShaderOptions()->SetFilePath(""); // read the user's shader options, never write them
        view.SetAnimatedClouds(false);
        view.ChangedAnimatedClouds();
    };
    setup.afterViewSettings = [](OgreViewNode& view) { view.SetAlwaysDraw(true); };
    auto scene = std::make_unique<Scene>();
    if (const velk::base::Result assembled = scene->graph.Assemble(view, setup); !assembled) {
        error = assembled.Message();
        return nullptr;
    }
    scene->view = view.get();

    // Looking north, 30° above the horizon; the camera's up at right angles to that.
    const float c = std::cos(LookElevationRadians);
    const float s = std::sin(LookElevationRadians);
    scene->graph.GetCamera()->LookInDirection(velk::math::Vector3(0.0f, c, s), velk::math::Vector3(0.0f, -s, c));
    return scene.release();
}

std::map<std::pair<int, int>, Scene*>& Scenes() {
    static std::map<std::pair<int, int>, Scene*> scenes;
    return scenes;
}

// The views go before the engine's own shutdown at exit, which was registered when the first view
// started the engine and so runs after this.
void DestroyScenes() {
    for (auto& [size, scene] : Scenes())
        delete scene;
    Scenes().clear();
}

// The scene of that window size, made on first use and kept while the benchmarks use that size
// (the engine lives for the process). It is the only view: another view's window slows the
// software rasteriser's blending of slices in this one by half again or more, which the program,
// with its one view, never meets.
Scene* SceneFor(int width, int height, std::string& error) {
    auto& scenes = Scenes();
    if (const auto found = scenes.find({width, height}); found != scenes.end())
        return found->second;
    for (auto& [size, scene] : scenes)
        delete scene;
    scenes.clear();
    static_assert(800 <= ScreenWidth && CubeSize <= ScreenWidth, "every window fits the virtual screen");
    Scene* scene = MakeScene(0, width, height, error);
    if (!scene)
        return nullptr;
    static const bool destroyAtExit = (std::atexit(DestroyScenes), true);
    (void)destroyAtExit;
    scenes[{width, height}] = scene;
    return scene;
}

// The engine renders every active window in a frame: only this scene's window stays active.
void MakeOnlyActive(const Scene& current) {
    for (const auto& [size, scene] : Scenes())
        scene->view->GetView()->GetRenderWindow()->setActive(scene == &current);
}

void Step(Scene& scene) { scene.graph.IdleStep(); }

// Switches the technique as the view's settings do, then draws frames with the cloud buttons
// pressed whenever they are enabled until the cloud object is rebuilt. False when it never is.
bool Prepare(Scene& scene, const std::string& technique) {
    OgreViewNode& view = *scene.view;
    if (scene.technique != technique) {
        view.SetRealTimeClouds(technique == "realtime");
        if (technique != "realtime")
            view.SetCloudRaytrace(technique == "raytrace");
        scene.technique = technique;
    }
    int frame = 0;
    for (; frame < WarmUpFrameLimit; ++frame) {
        const nephora::scene::CloudButtons enabled = scene.graph.GetCloudButtons();
        if (enabled.recalculateClouds)
            view.RegenerateClouds();
        else if (enabled.relightClouds)
            view.RelightClouds();
        else if (!view.Getclouds_need_rebuild())
            break;
        Step(scene);
    }
    for (int settle = 0; settle < SettleFrames; ++settle)
        Step(scene);
    return frame < WarmUpFrameLimit;
}

// The scene of that window size, the only active one, with the technique's cloud built; null (the
// benchmark skipped with the reason) when it cannot be had.
Scene* PreparedScene(benchmark::State& state, int width, int height, const std::string& technique) {
    std::string error;
    Scene* scene = SceneFor(width, height, error);
    if (!scene) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    MakeOnlyActive(*scene);
    if (!Prepare(*scene, technique)) {
        state.SkipWithError("the cloud was never rebuilt");
        return nullptr;
    }
    return scene;
}

// One iteration is one frame: one idle step of the application's loop. OurCode counts the frame
// less the engine's rendering inside it.
void TimeFrames(benchmark::State& state, Scene& scene, Measure measure) {
    const auto& loop = velk::visual::ogreimplementation::OgreViewNodeTestAccess::FrameLoop(*scene.view);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Step(scene);
        const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(measure == Measure::Frame ? frame : frame - loop.GetLastRenderSeconds());
    }
}

// Frames of the technique's scene in a window of that size.
void RenderFrames(benchmark::State& state, const std::string& technique, int width, int height, Measure measure) {
    Scene* scene = PreparedScene(state, width, height, technique);
    if (!scene)
        return;
    TimeFrames(state, *scene, measure);
}

// Frames of the slice technique right after a cube export (six faces of CubeSize², as the Export
// pane writes them) in the same view: whatever the export changes must be put back, so these cost
// what the frames before it cost.
void FramesAfterExport(benchmark::State& state) {
    Scene* scene = PreparedScene(state, 800, 600, "slice");
    if (!scene)
        return;
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "nephora-after-export-bench";
    std::filesystem::create_directories(directory);
    OgreViewNode& view = *scene->view;
    view.SetSkyTextureSize(CubeSize);
    const velk::base::Result written =
        view.SaveCloudTexture((directory / "cube.tga").string(), true, false, 1.0f, false);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    if (!written) {
        state.SkipWithError(written.Message().c_str());
        return;
    }
    for (int settle = 0; settle < SettleFrames; ++settle)
        Step(*scene);
    TimeFrames(state, *scene, Measure::Frame);
}

// One iteration is the export of a six-face LDR cube map of CubeSize² faces (SaveCloudTexture),
// timed per frame drawn (each face is the mean of the view's export samples), in the scene whose
// frames it is compared with.
void ExportCube(benchmark::State& state) {
    Scene* scene = PreparedScene(state, CubeSize, CubeSize, "raytrace");
    if (!scene)
        return;
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "nephora-cube-bench";
    std::filesystem::create_directories(directory);
    OgreViewNode& view = *scene->view;
    view.SetSkyTextureSize(CubeSize);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const velk::base::Result written =
            view.SaveCloudTexture((directory / "cube.tga").string(), true, false, 1.0f, false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!written) {
            state.SkipWithError(written.Message().c_str());
            break;
        }
        state.SetIterationTime(seconds / (6.0 * view.GetExportSamples()));
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

// The fill limit of a technique: what its frame would cost if drawing the clouds were nothing but
// their 3D-texture reads. The cloud is hidden and one full-screen quad takes its place, whose
// fragment program makes, at every pixel, as many reads of the cloud's own textures as the
// technique's programs make at most: per shell or march step a noise read and one volume read (two
// for the realtime technique, which blends two states).
struct FillLimitQuad {
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::SceneNode* node = nullptr;
    std::unique_ptr<Ogre::Rectangle2D> quad;
    Ogre::String materialName;
    Ogre::String programName;

    FillLimitQuad(Ogre::SceneManager* manager, const velk::visual::ogreimplementation::OgreCloudObject& cloud,
                  const std::string& technique)
        : sceneManager(manager), materialName("fill_limit_" + technique), programName("fillLimitFP_" + technique) {
        const unsigned steps =
            cloud.IsRaytrace() ? std::min(cloud.GetLayerCount(), cloud.MaxRaytraceSteps) : cloud.GetLayerCount();
        const Ogre::String source = "#version 330\n"
                                    "#extension GL_ARB_shading_language_420pack : require\n"
                                    "#define STEPS " +
                                    std::to_string(steps) + "\n#define VOLUME_READS " +
                                    (technique == "realtime" ? "2" : "1") + "\n" + R"(
layout(binding = 0) uniform sampler3D volume;
layout(binding = 1) uniform sampler3D noise;
in vec2 uv;
out vec4 fragColour;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < STEPS; ++i) {
        vec3 position = vec3(uv, (float(i) + 0.5) / float(STEPS));
        vec3 offset = texture(noise, position * 4.0).xyz * 0.02;
        sum += texture(volume, position + offset);
#if VOLUME_READS > 1
        sum += texture(volume, position - offset);
#endif
    }
    fragColour = vec4(sum.rgb / float(STEPS), 1.0);
}
)";
        const Ogre::String group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
        Ogre::HighLevelGpuProgramPtr program = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
            programName, group, "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
        program->setSource(source);
        program->load();

        const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(materialName, group);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setLightingEnabled(false);
        pass->setDepthCheckEnabled(false);
        pass->setDepthWriteEnabled(false);
        pass->setCullingMode(Ogre::CULL_NONE);
        pass->setVertexProgram("hdrQuadVP");
        pass->setFragmentProgram(programName);
        const Ogre::String volume = cloud.IsRaytrace() ? cloud.GetRaytraceTextureName() : cloud.GetVolumeTextureName();
        pass->createTextureUnitState()->setTextureName(volume, Ogre::TEX_TYPE_3D);
        pass->createTextureUnitState()->setTextureName(cloud.Noise3DTextureName, Ogre::TEX_TYPE_3D);
        material->load();

        quad = std::make_unique<Ogre::Rectangle2D>(true);
        quad->setCorners(-1.0f, 1.0f, 1.0f, -1.0f);
        quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
        quad->setMaterial(material);
        quad->setRenderQueueGroup(cloud.RenderQueueGroup);
        node = sceneManager->getRootSceneNode()->createChildSceneNode();
        node->attachObject(quad.get());
    }
    ~FillLimitQuad() {
        node->detachAllObjects();
        sceneManager->destroySceneNode(node);
        quad.reset();
        Ogre::MaterialManager::getSingleton().remove(materialName,
                                                     Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        Ogre::HighLevelGpuProgramManager::getSingleton().remove(
            programName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    }
    FillLimitQuad(const FillLimitQuad&) = delete;
    FillLimitQuad& operator=(const FillLimitQuad&) = delete;
};

// Frames of the technique's scene drawn as before the per-pixel jitter: every pixel samples the
// middle of its slab or march step (the cloud's programs rebuilt without it, and with it again
// afterwards).
void UnjitteredFrames(benchmark::State& state, const std::string& technique) {
    Scene* scene = PreparedScene(state, 800, 600, technique);
    if (!scene)
        return;
    using velk::visual::ogreimplementation::OgreViewNodeTestAccess;
    const auto* link = OgreViewNodeTestAccess::CloudLink(*scene->view, scene->graph.GetCloud());
    if (!link || !link->object) {
        state.SkipWithError("the view shows no cloud");
        return;
    }
    const auto rebuild = [&](bool jitter) {
        link->object->SetJitter(jitter);
        link->object->InvalidateGeometry();
        for (int settle = 0; settle < SettleFrames; ++settle)
            Step(*scene);
    };
    rebuild(false);
    TimeFrames(state, *scene, Measure::Frame);
    rebuild(true);
}

// One iteration is a screenshot of the raytrace scene (800 × 600) averaged from `samples` frames.
void ExportScreenshot(benchmark::State& state, unsigned samples) {
    Scene* scene = PreparedScene(state, 800, 600, "raytrace");
    if (!scene)
        return;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "nephora-samples-bench.png";
    OgreViewNode& view = *scene->view;
    view.SetExportSamples(samples);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const velk::base::Result written = view.Screenshot(file.string(), false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!written) {
            state.SkipWithError(written.Message().c_str());
            break;
        }
    }
    view.SetExportSamples(OgreViewNode::DefaultExportSamples);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Frames of the technique's scene with its cloud replaced by the fill-limit quad.
void FillLimitFrames(benchmark::State& state, const std::string& technique) {
    Scene* scene = PreparedScene(state, 800, 600, technique);
    if (!scene)
        return;
    using velk::visual::ogreimplementation::OgreViewNodeTestAccess;
    const auto* link = OgreViewNodeTestAccess::CloudLink(*scene->view, scene->graph.GetCloud());
    if (!link || !link->object || !link->sceneNode) {
        state.SkipWithError("the view shows no cloud");
        return;
    }
    FillLimitQuad quad(scene->view->GetView()->GetMainSceneManager(), *link->object, technique);
    link->sceneNode->setVisible(false);
    for (int settle = 0; settle < SettleFrames; ++settle)
        Step(*scene);
    TimeFrames(state, *scene, Measure::Frame);
    link->sceneNode->setVisible(true);
}

// Frames per measurement: two or three seconds of the larger window on a busy two-core machine
// with software rendering (slices draw slowest there, every shell over the whole window). Google
// Benchmark appends the fixed iteration count and the manual timing to the names the ratios use.
const bool Registered = [] {
    const std::pair<const char*, int> techniques[] = {{"slice", 6}, {"raytrace", 8}, {"realtime", 10}};
    for (const auto& [technique, frames] : techniques) {
        const auto add = [&](const std::string& what, int width, int height, Measure measure) {
            const std::string name = std::string("render/") + technique + "/" + what;
            benchmark::RegisterBenchmark(name.c_str(), RenderFrames, std::string(technique), width, height, measure)
                ->UseManualTime()
                ->Iterations(frames)
                ->Unit(benchmark::kMillisecond);
            return name + "/iterations:" + std::to_string(frames) + "/manual_time";
        };
        const std::string large = add("800x600/frame", 800, 600, Measure::Frame);
        const std::string ourCode = add("800x600/our_code", 800, 600, Measure::OurCode);
        if (std::string(technique) == "slice") {
            benchmark::RegisterBenchmark("render/slice/800x600/after_export", FramesAfterExport)
                ->UseManualTime()
                ->Iterations(frames)
                ->Unit(benchmark::kMillisecond);
            nephora::bench::RegisterRatio(
                {"frame_after_export_vs_before",
                 "render/slice/800x600/after_export/iterations:" + std::to_string(frames) + "/manual_time", large,
                 "<=", 1.05});
        }
        const std::string unjittered = std::string("render/") + technique + "/800x600/unjittered";
        benchmark::RegisterBenchmark(unjittered.c_str(), UnjitteredFrames, std::string(technique))
            ->UseManualTime()
            ->Iterations(frames)
            ->Unit(benchmark::kMillisecond);
        nephora::bench::RegisterRatio({std::string(technique) + "_jittered_vs_before", large,
                                       unjittered + "/iterations:" + std::to_string(frames) + "/manual_time",
                                       "<=", 1.2});
        const std::string fillLimit = std::string("render/") + technique + "/800x600/fill_limit";
        benchmark::RegisterBenchmark(fillLimit.c_str(), FillLimitFrames, std::string(technique))
            ->UseManualTime()
            ->Iterations(frames)
            ->Unit(benchmark::kMillisecond);
        nephora::bench::RegisterRatio({std::string(technique) + "_vs_fill_limit", large,
                                       fillLimit + "/iterations:" + std::to_string(frames) + "/manual_time",
                                       "<=", 2.0});
        const std::string small = add("400x300/frame", 400, 300, Measure::Frame);
        nephora::bench::RegisterRatio({std::string(technique) + "_pixel_scaling", large, small, ">=", 3.0});
        nephora::bench::RegisterRatio({std::string(technique) + "_cpu_share", ourCode, large, "<=", 0.1});
    }
    nephora::bench::RegisterRatio({"slice_vs_raytrace", "render/slice/800x600/frame/iterations:6/manual_time",
                                   "render/raytrace/800x600/frame/iterations:8/manual_time", "<=", 1.0});
    return true;
}();

// An export of N averaged frames costs no more than the N frames it draws (a tenth for the sums).
const bool SamplesRegistered = [] {
    constexpr unsigned Samples = 8;
    constexpr int Exports = 3;
    const auto add = [](unsigned samples) {
        const std::string name = "export_screenshot/samples:" + std::to_string(samples);
        benchmark::RegisterBenchmark(name.c_str(), ExportScreenshot, samples)
            ->UseManualTime()
            ->Iterations(Exports)
            ->Unit(benchmark::kMillisecond);
        return name + "/iterations:" + std::to_string(Exports) + "/manual_time";
    };
    const std::string one = add(1);
    const std::string many = add(Samples);
    return nephora::bench::RegisterRatio(
        {"export_samples_" + std::to_string(Samples) + "_vs_1", many, one, "<=", 1.1 * Samples});
}();

const bool CubeRegistered = [] {
    constexpr int Exports = 2;
    constexpr int Frames = 4;
    benchmark::RegisterBenchmark("cube_export_1024/per_face_frame", ExportCube)
        ->UseManualTime()
        ->Iterations(Exports)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cube_export_1024/frame", RenderFrames, std::string("raytrace"), CubeSize, CubeSize,
                                 Measure::Frame)
        ->UseManualTime()
        ->Iterations(Frames)
        ->Unit(benchmark::kMillisecond);
    return nephora::bench::RegisterRatio(
        {"cube_vs_frames", "cube_export_1024/per_face_frame/iterations:" + std::to_string(Exports) + "/manual_time",
         "cube_export_1024/frame/iterations:" + std::to_string(Frames) + "/manual_time", "<=", 1.5});
}();

// Frames of the still slice view while it refines itself (each frame blended into the mean of
// the frames before), against the same frames drawn by an "HDR" compositor without the mean (the
// tone map reading the scene, as before the refinement). The compositor is changed for good: these
// run last.
void RefiningFrames(benchmark::State& state, bool refining) {
    Scene* scene = PreparedScene(state, 800, 600, "slice");
    if (!scene)
        return;
    OgreViewNode& view = *scene->view;
    if (refining) {
        view.SetExportSamples(OgreViewNode::MaxExportSamples);
    } else {
        using velk::visual::ogreimplementation::OgreViewNodeTestAccess;
        Ogre::CompositorInstance* instance = OgreViewNodeTestAccess::HDRCompositor(view);
        if (!instance) {
            state.SkipWithError("the view has no HDR compositor");
            return;
        }
        Ogre::CompositionTechnique* technique = instance->getCompositor()->getTechnique(0);
        const auto& targets = technique->getTargetPasses();
        for (std::size_t t = 0; t < targets.size(); ++t)
            if (targets[t]->getOutputName() == "rt_mean") {
                technique->removeTargetPass(t);
                break;
            }
        for (Ogre::CompositionTargetPass* target : technique->getTargetPasses())
            for (Ogre::CompositionPass* pass : target->getPasses())
                if (pass->getType() == Ogre::CompositionPass::PT_RENDERQUAD && pass->getInput(0).name == "rt_mean")
                    pass->setInput(0, "rt_scene");
        instance->getChain()->_markDirty();
    }
    for (int settle = 0; settle < SettleFrames; ++settle)
        Step(*scene);
    TimeFrames(state, *scene, Measure::Frame);
}

const bool RefiningRegistered = [] {
    constexpr int Frames = 8;
    for (const bool refining : {true, false})
        benchmark::RegisterBenchmark(refining ? "view/refining_frame" : "view/plain_frame", RefiningFrames, refining)
            ->UseManualTime()
            ->Iterations(Frames)
            ->Unit(benchmark::kMillisecond);
    const std::string suffix = "/iterations:" + std::to_string(Frames) + "/manual_time";
    return nephora::bench::RegisterRatio(
        {"view_refining_frame_vs_plain", "view/refining_frame" + suffix, "view/plain_frame" + suffix, "<=", 1.1});
}();

} // namespace
