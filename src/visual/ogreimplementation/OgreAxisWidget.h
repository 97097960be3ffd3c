#pragma once

#include <array>
#include <string>

namespace Ogre {
class Entity;
class SceneManager;
class SceneNode;
} // namespace Ogre

namespace velk::visual::ogreimplementation {

// The three-axis widget that a selected object carries: for x, y and z a thin cylinder, a cone at
// its tip (the handle for moving along the axis, the only part a pick ray finds: query flag 2) and
// a flat ring around the axis (the handle for turning, found by its distance from the centre).
// Each axis is built along +z in a node of its own, which turns x (90° about +y) and y (90° about
// -x) into place. The parts draw over everything else (depth test off, render queue group 100).
//
// Meshes "Cone", "Cylinder", "Ring" and materials "Red", "Green", "Blue", "Transparent_Red",
// "Transparent_Green", "Transparent_Blue", "Highlight" are made once in the group "General" when
// no resource of the name exists yet (a material script may supply its own).
class OgreAxisWidget {
public:
    // Ring radii (widget units): a pick on the plane of a ring between them turns the object.
    static constexpr float RingInnerRadius = 0.65f;
    static constexpr float RingOuterRadius = 0.7f;

    static void CreateResources();
    // name, or name followed by 0, 1, 2, … : the first that neither the scene manager (entities,
    // scene nodes, movable objects) nor the material manager knows.
    static std::string UniqueName(Ogre::SceneManager* sceneManager, const std::string& name);

    // The widget node is a child of the scene manager's root at the origin, unturned.
    explicit OgreAxisWidget(Ogre::SceneManager* sceneManager);
    ~OgreAxisWidget();
    OgreAxisWidget(const OgreAxisWidget&) = delete;
    OgreAxisWidget& operator=(const OgreAxisWidget&) = delete;

    // Cones "Red", "Green", "Blue"; rings "Transparent_Red", "Transparent_Green", "Transparent_Blue".
    void ResetHighlight();

    Ogre::SceneNode* GetNode() const { return m_Node; }
    // axis 0, 1, 2 = x, y, z.
    Ogre::Entity* GetCone(int axis) const { return m_Cones[axis]; }
    Ogre::Entity* GetRing(int axis) const { return m_Rings[axis]; }
    Ogre::Entity* GetCylinder(int axis) const { return m_Cylinders[axis]; }

private:
    Ogre::SceneManager* m_SceneManager;
    Ogre::SceneNode* m_Node = nullptr;
    std::array<Ogre::SceneNode*, 3> m_AxisNodes{};
    std::array<Ogre::Entity*, 3> m_Cylinders{};
    std::array<Ogre::Entity*, 3> m_Cones{};
    std::array<Ogre::Entity*, 3> m_Rings{};
};

} // namespace velk::visual::ogreimplementation
