#pragma once

#include "graph/meta/MemoryInterface.h"

#include <cstddef>
#include <utility>

namespace velk::clouds {

// One large block (a bit plane of the automaton, a light grid) that remembers where it came from.
//
// The cloud asks its attached MemoryInterface for big blocks when it has one and falls back to the
// ordinary heap otherwise; the service can be attached or taken away between allocation and
// release. Giving a block back to anything but its source would corrupt one heap or the other, so
// the block keeps its source and always returns there. A MemoryInterface must therefore outlive the
// blocks it handed out.
class MemoryBlock {
public:
    MemoryBlock() = default;
    ~MemoryBlock() { Free(); }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    MemoryBlock(MemoryBlock&& other) noexcept { swap(other); }
    MemoryBlock& operator=(MemoryBlock&& other) noexcept {
        MemoryBlock(std::move(other)).swap(*this);
        return *this;
    }

    // Replaces the block by an uninitialised one of `bytes` bytes, from `memory` when given. A
    // service that answers null is passed over for the ordinary heap (which throws std::bad_alloc
    // when it has nothing either). Zero bytes leave no block.
    void Allocate(std::size_t bytes, graph::meta::MemoryInterface* memory);
    // Gives the block back to its source; nothing when there is none.
    void Free();

    bool IsAllocated() const { return m_Data != nullptr; }
    std::size_t Bytes() const { return m_Bytes; }
    template <class T> T* As() { return static_cast<T*>(m_Data); }
    template <class T> const T* As() const { return static_cast<const T*>(m_Data); }

    void swap(MemoryBlock& other) noexcept {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Bytes, other.m_Bytes);
        std::swap(m_Source, other.m_Source);
    }

private:
    void* m_Data = nullptr;
    std::size_t m_Bytes = 0;
    graph::meta::MemoryInterface* m_Source = nullptr; // null: the ordinary heap
};

} // namespace velk::clouds
