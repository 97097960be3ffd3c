/*
 * Builds a three-axis gizmo from Ogre objects. Each of x, y and z gets a cylinder shaft, a cone
 * tip and a flat ring. These sit under their own child scene node, turned so that the shared +z
 * meshes point along that axis. Meshes and materials are made once per resource group and reused
 * by later widgets, because each maker returns early when the resource exists. Only the cones
 * carry a query flag. ResetHighlight puts the axis colours back on cones and rings; the
 * "Highlight" material is created here but not assigned by this code.
 */
#include "visual/ogreimplementation/OgreAxisWidget.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <cmath>

namespace velk::visual::ogreimplementation {

namespace {

constexpr const char* Group = "General";
constexpr const char* AxisMaterials[3] = {"Red", "Green", "Blue"};
constexpr const char* RingMaterials[3] = {"Transparent_Red", "Transparent_Green", "Transparent_Blue"};
constexpr const char* ConeNames[3] = {"xcone", "ycone", "zcone"};
constexpr const char* RingNames[3] = {"xring", "yring", "zring"};
// Group 100 is drawn after Ogre's main queue (50), so together with the always-pass depth test the
// widget is painted over the scene.
constexpr Ogre::uint16 WidgetRenderQueue = 100;
constexpr Ogre::uint32 ConeQueryFlag = 2;

// A surface of revolution about +z between two rings of `segments` vertices: at z = start with
// radius r0 and at z = start + length with radius r1. Normals lean towards +z by the slope of the
// side. A flat ring (length 0) is drawn with both windings, so that it shows from either side.
void MakeRevolvedMesh(const char* name, int segments, float start, float length, float r0, float r1) {
    // Names are shared across the group, so a second widget reuses the mesh the first one made.
    if (Ogre::MeshManager::getSingleton().resourceExists(name, Group))
        return;
    Ogre::ManualObject shape(name);
    shape.begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST, Group);
    // For the cone, r0=0.05, r1=0 and length=0.2 give atan2(0.05, 0.2) ≈ 0.245 rad, so the normals
    // lean about 14° towards +z. For the cylinder, equal radii give 0 and purely radial normals.
    // For a flat ring, length 0 gives ±π/2, so the normals point along ±z.
    const float tilt = std::atan2(r0 - r1, length);
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? r0 : r1;
        const float z = ring == 0 ? start : start + length;
        for (int segment = 0; segment < segments; ++segment) {
            const float around = Ogre::Math::TWO_PI * static_cast<float>(segment) / static_cast<float>(segments);
            shape.position(radius * std::cos(around), radius * std::sin(around), z);
            shape.normal(std::cos(around) * std::cos(tilt), std::sin(around) * std::cos(tilt), std::sin(tilt));
            shape.colour(Ogre::ColourValue::White);
        }
    }
    // The modulo wraps segment + 1 back to the first vertex of its ring and closes the surface.
    // With 16 segments, segment 15 joins vertex 15 to 0 and vertex 31 to 16.
    const auto index = [segments](int ring, int segment) {
        return static_cast<Ogre::uint32>(ring * segments + segment % segments);
    };
    for (int segment = 0; segment < segments; ++segment) {
        const Ogre::uint32 a0 = index(0, segment), a1 = index(0, segment + 1);
        const Ogre::uint32 b0 = index(1, segment), b1 = index(1, segment + 1);
        shape.triangle(a0, a1, b1);
        shape.triangle(a0, b1, b0);
        if (length == 0.0f) {
            shape.triangle(a0, b1, a1);
            shape.triangle(a0, b0, b1);
        }
    }
    shape.end();
    // The ManualObject is a local used only to build the geometry. The mesh resource created from
    // it stays after it is destroyed.
    shape.convertToMesh(name, Group);
}

// Only the first pass of the first technique is edited.
Ogre::Pass* FirstPass(const Ogre::MaterialPtr& material) { return material->getTechnique(0)->getPass(0); }

void MakeAxisMaterial(const char* name, const Ogre::ColourValue& colour) {
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists(name, Group))
        return;
    Ogre::Pass* pass = FirstPass(materials.create(name, Group));
    pass->setLightingEnabled(true);
    pass->setSelfIllumination(colour);
    // With a black diffuse, the colour comes from self-illumination alone, so lights do not shade
    // the axes. Diffuse alpha 1 keeps them opaque under the blending below.
    pass->setDiffuse(0.0f, 0.0f, 0.0f, 1.0f);
    // The depth test always passes and the bias is large, so the widget is not hidden inside scene
    // geometry.
    pass->setDepthFunction(Ogre::CMPF_ALWAYS_PASS);
    pass->setDepthBias(10000.0f, 0.0f);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
}

// A clone of `source` with its own self-illumination (when given) and diffuse colour.
void MakeClonedMaterial(const char* name, const char* source, const Ogre::ColourValue* selfIllumination,
                        const Ogre::ColourValue& diffuse) {
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists(name, Group))
        return;
    const Ogre::MaterialPtr original = materials.getByName(source, Group);
    // The source must already exist. CreateResources makes Red, Green and Blue before cloning
    // them. If the source is missing, the clone is not created and nothing reports it.
    if (!original)
        return;
    Ogre::Pass* pass = FirstPass(original->clone(name));
    if (selfIllumination)
        pass->setSelfIllumination(*selfIllumination);
    pass->setDiffuse(diffuse);
}

Ogre::Entity* MakePart(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node, const std::string& name,
                       const char* mesh, Ogre::uint32 queryFlags) {
    // Entity names must be unique within a scene manager. All three cylinders ask for "cylinder",
    // so the later ones get numbered names.
    Ogre::Entity* entity = sceneManager->createEntity(OgreAxisWidget::UniqueName(sceneManager, name), mesh, Group);
    entity->setQueryFlags(queryFlags);
    entity->setVisibilityFlags(1);
    entity->setRenderQueueGroup(WidgetRenderQueue);
    node->attachObject(entity);
    return entity;
}

} // namespace

void OgreAxisWidget::CreateResources() {
    MakeRevolvedMesh("Cone", 16, 0.8f, 0.2f, 0.05f, 0.0f);
    MakeRevolvedMesh("Cylinder", 8, 0.0f, 0.8f, 0.005f, 0.005f);
    MakeRevolvedMesh("Ring", 32, 0.0f, 0.0f, RingOuterRadius, RingInnerRadius);
    const Ogre::ColourValue colours[3] = {Ogre::ColourValue(1, 0, 0), Ogre::ColourValue(0, 1, 0),
                                          Ogre::ColourValue(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
        MakeAxisMaterial(AxisMaterials[axis], colours[axis]);
    for (int axis = 0; axis < 3; ++axis)
        MakeClonedMaterial(RingMaterials[axis], AxisMaterials[axis], nullptr,
                           Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.5f));
    const Ogre::ColourValue highlight(1.0f, 1.0f, 0.5f);
    // Highlight starts from Blue, takes pale yellow (1, 1, 0.5) as its self-illumination and uses
    // alpha 0.7.
    MakeClonedMaterial("Highlight", "Blue", &highlight, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.7f));
}

std::string OgreAxisWidget::UniqueName(Ogre::SceneManager* sceneManager, const std::string& name) {
    const auto known = [sceneManager](const std::string& candidate) {
        return sceneManager->hasEntity(candidate) || sceneManager->hasSceneNode(candidate) ||
               sceneManager->hasManualObject(candidate) || sceneManager->hasLight(candidate) ||
               sceneManager->hasBillboardSet(candidate) ||
               Ogre::MaterialManager::getSingleton().resourceExists(candidate, Group);
    };
    std::string candidate = name;
    // Each suffix is added to the original name, not to the previous candidate. If "cylinder" and
    // "cylinder0" are taken, the result is "cylinder1".
    for (unsigned number = 0; known(candidate); ++number)
        candidate = name + std::to_string(number);
    return candidate;
}

OgreAxisWidget::OgreAxisWidget(Ogre::SceneManager* sceneManager) : m_SceneManager(sceneManager) {
    CreateResources();
    m_Node = sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // 90° about +Y turns +z into +x, and 90° about -X turns +z into +y. The identity leaves +z as
    // the z axis.
    const Ogre::Quaternion turns[3] = {Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y),
                                       Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::NEGATIVE_UNIT_X),
                                       Ogre::Quaternion::IDENTITY};
    for (int axis = 0; axis < 3; ++axis) {
        Ogre::SceneNode* node = m_Node->createChildSceneNode(Ogre::Vector3::ZERO, turns[axis]);
        m_AxisNodes[axis] = node;
        // Cylinders and rings get query flag 0, so a query mask can match only the cones.
        m_Cones[axis] = MakePart(sceneManager, node, ConeNames[axis], "Cone", ConeQueryFlag);
        m_Cylinders[axis] = MakePart(sceneManager, node, "cylinder", "Cylinder", 0);
        m_Rings[axis] = MakePart(sceneManager, node, RingNames[axis], "Ring", 0);
        // The cylinders keep their axis colour for good, because ResetHighlight changes only cones
        // and rings.
        m_Cylinders[axis]->setMaterialName(AxisMaterials[axis], Group);
    }
    // This gives cones and rings their first colours; until now they use the mesh's
    // BaseWhiteNoLighting material.
    ResetHighlight();
}

OgreAxisWidget::~OgreAxisWidget() {
    // Entities are detached and destroyed before their nodes, and the axis nodes before their
    // parent m_Node. The shared meshes and materials are left in place.
    for (int axis = 0; axis < 3; ++axis)
        for (Ogre::Entity* entity : {m_Cones[axis], m_Cylinders[axis], m_Rings[axis]}) {
            m_AxisNodes[axis]->detachObject(entity);
            m_SceneManager->destroyEntity(entity);
        }
    for (Ogre::SceneNode* node : m_AxisNodes)
        m_SceneManager->destroySceneNode(node);
    m_SceneManager->destroySceneNode(m_Node);
}

void OgreAxisWidget::ResetHighlight() {
    for (int axis = 0; axis < 3; ++axis) {
        m_Cones[axis]->setMaterialName(AxisMaterials[axis], Group);
        m_Rings[axis]->setMaterialName(RingMaterials[axis], Group);
    }
}

} // namespace velk::visual::ogreimplementation
