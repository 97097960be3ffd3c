#pragma once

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
class WorldInterface {
public:
    virtual ~WorldInterface() = default;
};
class TextOSDInterface {
public:
    virtual ~TextOSDInterface() = default;
};

} // namespace velk::graph::standardnodes
