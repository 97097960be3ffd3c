/*
 * Tests MemoryPool's allocation contract. Each test makes its own pool, allocates through the
 * plain, aligned and placement-new forms, and checks the blocks returned, the running byte total
 * and the lock under which allocations return null. Each block is handed back through the release
 * form that matches its allocation: DeAllocate, DeAllocateAligned, or operator delete with the
 * same pool and alignment.
 */
#include "base/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace velk::base {
namespace {

// Checks alignment on the numeric address; for example, address 4160 with alignment 64 leaves
// remainder 0, so it counts as aligned.
bool IsAlignedTo(const void* block, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

// Reads the global current-pool pointer before any test has changed it. A freshly made pool starts
// unlocked.
TEST(MemoryPool, CurrentPoolStartsAsTheDefaultPool) {
    EXPECT_EQ(CurrentMemoryPool, &DefaultMemoryPool);
    EXPECT_FALSE(MemoryPool().IsLocked());
}

TEST(MemoryPool, CountsRequestedBytesOfEveryAllocation) {
    MemoryPool pool;
    void* plain = pool.Allocate(10);
    void* aligned = pool.AllocateAligned(20, 64);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(aligned, nullptr);
    // The total is 10 + 20, the bytes requested; no alignment padding is added to it.
    EXPECT_EQ(pool.GetTotalBytesAllocated(), 30u);

    pool.DeAllocate(plain);
    pool.DeAllocateAligned(aligned);
    pool.Clear();
    // The total only grows, so releasing both blocks and calling Clear leave it at 30.
    EXPECT_EQ(pool.GetTotalBytesAllocated(), 30u) << "the total counts bytes handed out";
}

TEST(MemoryPool, AlignedBlocksAreAlignedAndUsableForAnySize) {
    const struct {
        std::size_t bytes;
        std::size_t alignment;
    } cases[] = {{1, 8}, {20, 64}, {100, 32}, {4096, 4096}, {4097, 16}};
    MemoryPool pool;
    // The sizes lie below, equal to and just above their alignment, including a 4096-byte
    // alignment.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes << " bytes aligned to " << c.alignment);
        void* block = pool.AllocateAligned(c.bytes, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAlignedTo(block, c.alignment));
        // Every requested byte is written, so a memory checker would catch a block shorter than
        // asked for.
        std::memset(block, 0xA5, c.bytes);
        pool.DeAllocateAligned(block);
    }
}

TEST(MemoryPool, RefusesEmptyRequestsAndInvalidAlignments) {
    MemoryPool pool;
    EXPECT_EQ(pool.Allocate(0), nullptr);
    EXPECT_EQ(pool.AllocateAligned(0, 16), nullptr);
    EXPECT_EQ(pool.AllocateAligned(16, 0), nullptr);
    // 24 is not a power of two, so it is refused like alignment 0. None of the refused requests
    // adds to the total.
    EXPECT_EQ(pool.AllocateAligned(16, 24), nullptr);
    EXPECT_EQ(pool.GetTotalBytesAllocated(), 0u);
}

TEST(MemoryPool, LockedPoolReturnsNullForEveryAllocationUntilUnlocked) {
    MemoryPool pool;
    pool.Lock();
    EXPECT_TRUE(pool.IsLocked());
    // The placement forms obey the same lock and yield null, which the checks below rely on,
    // rather than failing in some other way.
    float* array = new (pool) float[4];
    float* alignedArray = new (pool, 16) float[4];
    int* single = new (pool) int(7);
    double* alignedSingle = new (pool, 32) double(1.5);
    EXPECT_EQ(pool.Allocate(8), nullptr);
    EXPECT_EQ(pool.AllocateAligned(8, 8), nullptr);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(alignedArray, nullptr);
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(alignedSingle, nullptr);
    EXPECT_EQ(pool.GetTotalBytesAllocated(), 0u);
    pool.DeAllocate(array); // the refused (null) blocks may be handed back

    pool.Unlock();
    void* block = pool.Allocate(8);
    EXPECT_NE(block, nullptr);
    pool.DeAllocate(block);
}

TEST(MemoryPool, PlacementFormsAllocateFromTheGivenPool) {
    MemoryPool pool;
    float* array = new (pool) float[5]{1, 2, 3, 4, 5};
    double* alignedArray = new (pool, 64) double[3]{};
    int* single = new (pool) int(7);
    ASSERT_NE(array, nullptr);
    ASSERT_NE(alignedArray, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(array[4], 5.0f);
    EXPECT_TRUE(IsAlignedTo(alignedArray, 64));
    EXPECT_EQ(*single, 7);
    // This is the sum of element bytes, for example 5·4 + 3·8 + 4 = 48 where float and int take 4
    // bytes and double takes 8.
    EXPECT_EQ(pool.GetTotalBytesAllocated(), 5 * sizeof(float) + 3 * sizeof(double) + sizeof(int));

    // Each release names the same pool as its allocation, and the aligned release also names the
    // same alignment.
    operator delete[](array, pool);
    operator delete[](alignedArray, pool, 64);
    operator delete(single, pool);
}

} // namespace
} // namespace velk::base
