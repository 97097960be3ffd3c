#include "graph/LargestAllocation.h"

#include <cstdlib>
#include <new>

// Every non-aligned form of the global operator new and delete is replaced, all on malloc/free,
// so that any pairing of them stays consistent (the sanitizers check that pairing). The aligned
// forms keep the library's own pair. The graph is single-threaded; so are these counters.
namespace {

bool g_Watching = false;
std::size_t g_Largest = 0;

void* Allocate(std::size_t bytes) noexcept {
    if (g_Watching && bytes > g_Largest)
        g_Largest = bytes;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void* AllocateOrThrow(std::size_t bytes) {
    if (void* block = Allocate(bytes))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t bytes) { return AllocateOrThrow(bytes); }
void* operator new[](std::size_t bytes) { return AllocateOrThrow(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace velk::testsupport {

LargestAllocation::LargestAllocation() {
    g_Largest = 0;
    g_Watching = true;
}

LargestAllocation::~LargestAllocation() { g_Watching = false; }

std::size_t LargestAllocation::Bytes() const { return g_Largest; }

} // namespace velk::testsupport
