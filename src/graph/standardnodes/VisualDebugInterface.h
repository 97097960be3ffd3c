#pragma once

namespace velk::graph::standardnodes {

// Line segments a node wants drawn for debugging (world coordinates, metres).
class VisualDebugInterface {
public:
    virtual ~VisualDebugInterface() = default;
    virtual unsigned GetNumLines() = 0;
    virtual void GetLine(unsigned index, float* start, float* end) = 0;
};

} // namespace velk::graph::standardnodes
