/*
 * Hands out blocks from malloc or std::aligned_alloc and counts the requested bytes, unless the
 * pool is locked. The global placement new/delete forms route through a given pool and give null
 * on refusal. One shared pool is the default current pool.
 */
#include "base/MemoryPool.h"

#include <bit>
#include <cstdlib>
#include <limits>

namespace velk::base {

MemoryPool DefaultMemoryPool;
// Starts at the default pool; code that switches pools assigns this pointer.
MemoryPool* CurrentMemoryPool = &DefaultMemoryPool;

void* MemoryPool::Allocate(std::size_t bytes) {
    // Both zero-byte requests and locked pools give null.
    if (bytes == 0 || m_Locked) {
        return nullptr;
    }
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        m_TotalBytesAllocated += bytes;
    }
    return block;
}

void* MemoryPool::AllocateAligned(std::size_t bytes, std::size_t alignment) {
    // Rejects alignments that are not powers of two, and sizes whose rounding up would overflow
    // size_t.
    if (bytes == 0 || m_Locked || !std::has_single_bit(alignment) ||
        bytes > std::numeric_limits<std::size_t>::max() - (alignment - 1)) {
        return nullptr;
    }
    // std::aligned_alloc requires the size to be a multiple of the alignment.
    const std::size_t roundedBytes = (bytes + alignment - 1) / alignment * alignment;
    void* block = std::aligned_alloc(alignment, roundedBytes);
    if (block != nullptr) {
        // The count grows by the requested 20, not the rounded 32.
        m_TotalBytesAllocated += bytes;
    }
    return block;
}

// std::free ignores null, which covers the null blocks a locked pool hands out.
void MemoryPool::DeAllocate(void* block) { std::free(block); }

// Blocks from std::aligned_alloc are released with std::free as well.
void MemoryPool::DeAllocateAligned(void* block) { std::free(block); }

void MemoryPool::Lock() { m_Locked = true; }

void MemoryPool::Unlock() { m_Locked = false; }

bool MemoryPool::IsLocked() const { return m_Locked; }

// No blocks are tracked, so there is nothing to release.
void MemoryPool::Clear() {}

std::size_t MemoryPool::GetTotalBytesAllocated() const { return m_TotalBytesAllocated; }

} // namespace velk::base

// Being noexcept, a null return makes the new-expression yield null without constructing.
void* operator new(std::size_t bytes, velk::base::MemoryPool& pool) noexcept { return pool.Allocate(bytes); }

void* operator new[](std::size_t bytes, velk::base::MemoryPool& pool) noexcept { return pool.Allocate(bytes); }

void* operator new(std::size_t bytes, velk::base::MemoryPool& pool, std::size_t alignment) noexcept {
    return pool.AllocateAligned(bytes, alignment);
}

void* operator new[](std::size_t bytes, velk::base::MemoryPool& pool, std::size_t alignment) noexcept {
    return pool.AllocateAligned(bytes, alignment);
}

// These forms are also what a placement new-expression calls by itself when a constructor throws.
void operator delete(void* block, velk::base::MemoryPool& pool) noexcept { pool.DeAllocate(block); }

void operator delete[](void* block, velk::base::MemoryPool& pool) noexcept { pool.DeAllocate(block); }

// The alignment argument only selects this overload; the block is freed with std::free.
void operator delete(void* block, velk::base::MemoryPool& pool, std::size_t) noexcept { pool.DeAllocateAligned(block); }

void operator delete[](void* block, velk::base::MemoryPool& pool, std::size_t) noexcept {
    pool.DeAllocateAligned(block);
}
