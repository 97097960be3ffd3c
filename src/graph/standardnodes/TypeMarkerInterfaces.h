#pragma once

#include <string>

namespace velk::graph::standardnodes {

// Interfaces the view looks for by run-time type. No class of the program implements them yet;
// they exist so that the view's trackers have something to look for.
class NameInterface {
public:
    virtual ~NameInterface() = default;
};
class RigidBodyInterface {
public:
    virtual ~RigidBodyInterface() = default;
};
class RigidBodyHierarchyInterface {
public:
    virtual ~RigidBodyHierarchyInterface() = default;
};
class ParticleSystemInterface {
public:
    virtual ~ParticleSystemInterface() = default;
};
// A world the view shows: its name (the mesh it is drawn from) also picks the sky, "space" being
// seen against the stars.
class WorldInterface {
public:
    virtual ~WorldInterface() = default;
    virtual std::string GetWorldName() const = 0;
};
class TextOSDInterface {
public:
    virtual ~TextOSDInterface() = default;
};

} // namespace velk::graph::standardnodes
