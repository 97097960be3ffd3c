#pragma once

#include <cstddef>

namespace velk::base {

// A simple allocator for general-size numeric arrays. It hands blocks straight to the C library,
// counts the bytes it has handed out, and while locked refuses every allocation (returns null).
class MemoryPool {
public:
    // Null for 0 bytes or while locked; otherwise a block from malloc.
    void* Allocate(std::size_t bytes);
    // Null for 0 bytes, while locked, or when alignment is not a power of two; otherwise a block
    // from std::aligned_alloc, whose size is rounded up to a multiple of the alignment.
    void* AllocateAligned(std::size_t bytes, std::size_t alignment);

    // Free a block from Allocate or AllocateAligned respectively; null is ignored.
    void DeAllocate(void* block);
    void DeAllocateAligned(void* block);

    void Lock();
    void Unlock();
    bool IsLocked() const;

    // The pool keeps no blocks of its own, so there is nothing to release.
    void Clear();

    // Bytes requested by every successful allocation so far; freeing does not lower it.
    std::size_t GetTotalBytesAllocated() const;

private:
    bool m_Locked = false;
    std::size_t m_TotalBytesAllocated = 0;
};

extern MemoryPool DefaultMemoryPool;
// The pool in use; initially DefaultMemoryPool.
extern MemoryPool* CurrentMemoryPool;

} // namespace velk::base

// Placement forms that allocate from a pool: new (pool) float[n], new (pool, 16) float[n]. They
// are noexcept, so a refused allocation makes the new-expression give null instead of
// constructing into it. Arrays are for trivially destructible elements; free them with the
// matching form, e.g. operator delete[](p, pool) or operator delete[](p, pool, 16).
void* operator new(std::size_t bytes, velk::base::MemoryPool& pool) noexcept;
void* operator new[](std::size_t bytes, velk::base::MemoryPool& pool) noexcept;
void* operator new(std::size_t bytes, velk::base::MemoryPool& pool, std::size_t alignment) noexcept;
void* operator new[](std::size_t bytes, velk::base::MemoryPool& pool, std::size_t alignment) noexcept;
void operator delete(void* block, velk::base::MemoryPool& pool) noexcept;
void operator delete[](void* block, velk::base::MemoryPool& pool) noexcept;
void operator delete(void* block, velk::base::MemoryPool& pool, std::size_t alignment) noexcept;
void operator delete[](void* block, velk::base::MemoryPool& pool, std::size_t alignment) noexcept;
