/*
 * Abstract source of a memory usage figure, given in bytes as an unsigned value.
 */
#pragma once

namespace velk::graph::standardnodes {

class MemoryUsageInterface {
public:
    virtual ~MemoryUsageInterface() = default;
    virtual unsigned GetMemoryUsage() const = 0; // bytes
};

} // namespace velk::graph::standardnodes
