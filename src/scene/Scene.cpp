/*
 * Builds the scene graph, tears it down, and carries the document, settings and idle operations on
 * it. Assemble creates the nodes in a fixed order and loads each settings file through goOn, which
 * records the first failure and decides whether to continue. When assembly stops, Abandon drops
 * the root and clears the direct pointers. The other methods work through m_Root and the raw
 * pointers into the graph; NewDocument, GetCloudButtons and IdleStep return early when those are
 * null.
 */
#include "scene/Scene.h"

#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "graph/meta/NodeVisitor.h"
#include "scene/CloudDocument.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

namespace nephora::scene {

using velk::base::Result;
using velk::base::SmartPtr;
using velk::visual::ogreimplementation::OgreViewNode;

SettingsFiles SettingsFiles::InDirectory(const std::string& directory) {
    // Each path is the directory plus "/" and a fixed name: "work" gives "work/sky.xml",
    // "work/view.xml" and "work/camera.xml".
    return {directory + "/sky.xml", directory + "/view.xml", directory + "/camera.xml"};
}

Result Scene::Assemble(SmartPtr<OgreViewNode> view, const SceneSetup& setup) {
    // A default Result is success, and first is overwritten only while it is still success, so it
    // keeps the earliest failure.
    Result first;
    // Remembers the first failure; true when assembly goes on.
    const auto goOn = [&](Result result) {
        if (!result && first)
            first = result;
        // With stopAtFirstFailure false, a failure still returns true, so the node keeps its
        // defaults and assembly goes on.
        return result || !setup.stopAtFirstFailure;
    };
    const auto load = [&](velk::graph::meta::Node& node, const std::string& path) {
        // An empty path counts as success and leaves the node untouched.
        return path.empty() ? Result() : LoadSettings(node, path, setup.missingSettings);
    };

    // The root is created first, so that Abandon releasing m_Root is what lets go of every node
    // already added under it.
    m_Root = new velk::graph::meta::Group;
    m_View = view.get();
    m_View->AddChild(new velk::visual::representation::ShaderOptions);

    m_Sky = new velk::sky::SkyNode;
    const bool skyRead = goOn(load(*m_Sky, setup.settings.sky));
    // Set after the file is read so that any multiplier the file holds is overridden, and before
    // afterSkySettings so that the callback can still change it.
    m_Sky->SetTimeMultiplier(0.0f);
    if (skyRead && setup.afterSkySettings)
        setup.afterSkySettings(*m_Sky);
    m_View->AddChild(m_Sky);
    m_Root->AddChild(m_Sky);
    if (!skyRead)
        return Abandon(first);

    if (setup.beforeViewSettings)
        setup.beforeViewSettings(*m_View);
    if (!goOn(load(*m_View, setup.settings.view)))
        return Abandon(first);
    if (setup.afterViewSettings)
        setup.afterViewSettings(*m_View);

    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    // The document is read before the cloud joins the view; on an abandoned assembly, the local
    // SmartPtr is what releases the cloud.
    if (!setup.cloudDocument.empty() && !goOn(LoadCloudDocument(*cloud, setup.cloudDocument)))
        return Abandon(first);
    m_Cloud = cloud.get();
    m_View->AddChild(m_Cloud);
    m_Root->AddChild(m_View);

    // Held here until the view owns it: an abandoned assembly lets it go.
    SmartPtr<velk::graph::camera::Camera> camera(new velk::graph::camera::Camera);
    // The camera is placed at the origin before its settings are read, so a position in the file
    // overrides it.
    camera->SetPositionAsXYZ(0.0f, 0.0f, 0.0f);
    if (!goOn(load(*camera, setup.settings.camera)))
        return Abandon(first);
    m_Camera = camera.get();
    m_View->AddChild(m_Camera);
    return first;
}

Result Scene::Abandon(Result failure) {
    m_Root = nullptr;
    m_View = nullptr;
    m_Sky = nullptr;
    m_Cloud = nullptr;
    m_Camera = nullptr;
    return failure;
}

void Scene::NewDocument() {
    // Without a cloud, or with a cloud that has no parent, there is nowhere to put the
    // replacement, so nothing changes.
    if (!m_Cloud || m_Cloud->GetNumParents() == 0)
        return;
    velk::graph::meta::Group* parent = m_Cloud->GetParent(0);
    parent->RemoveChild(m_Cloud);
    m_Cloud = new velk::clouds::CellularCloudNode;
    parent->AddChild(m_Cloud);
}

Result Scene::OpenDocument(const std::string& path) {
    Result result = LoadCloudDocument(*m_Cloud, path);
    // The cloud is marked for recalculation only after a successful read, so a failed read leaves
    // it as it was.
    if (result)
        m_Cloud->SetRecalculate(true);
    return result;
}

Result Scene::SaveDocument(const std::string& path) const { return SaveCloudDocument(*m_Cloud, path); }

Result Scene::SaveSettings(const SettingsFiles& files) const {
    Result first;
    const auto save = [&](velk::graph::meta::Node* node, const std::string& path) {
        // A node that was never assembled, or an empty path, is skipped without counting as a
        // failure.
        if (!node || path.empty())
            return;
        Result result = scene::SaveSettings(*node, path);
        if (!result && first)
            first = result;
    };
    save(m_Sky, files.sky);
    save(m_Camera, files.camera);
    save(m_View, files.view);
    return first;
}

CloudButtons Scene::GetCloudButtons() const {
    if (!m_View)
        return {};
    return {m_View->Getclouds_need_regen(), m_View->Getclouds_need_relight(), m_View->Getclouds_need_render()};
}

bool Scene::IdleStep() {
    // Returns false when nothing is assembled, so idle events stop.
    if (!m_Root)
        return false;
    if (m_View && m_View->CheckForRedraw())
        m_View->Redraw();
    velk::graph::meta::TimeStepVisitor step;
    step.SetTimeStep(IdleStepSeconds);
    m_Root->Accept(step);
    // The return value comes from the view's AlwaysDraw, not from whether a redraw happened.
    return m_View && m_View->GetAlwaysDraw();
}

} // namespace nephora::scene
