#pragma once

namespace velk::graph::meta {

// An allocator for large blocks. Users fall back to ordinary allocation when they hold none.
class MemoryInterface {
public:
    virtual ~MemoryInterface() = default;
    virtual void* Allocate(unsigned bytes) = 0;
    virtual void DeAllocate(void* block) = 0;
};

} // namespace velk::graph::meta
