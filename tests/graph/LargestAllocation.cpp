#include "graph/LargestAllocation.h"

#include <cstdlib>
#include <new>

// The replacement forwards to malloc/free, so it is transparent to the rest of the program (and to
// the sanitizers, which intercept malloc). The graph is single-threaded; so are these counters.
namespace {
bool g_Watching = false;
std::size_t g_Largest = 0;
} // namespace

void* operator new(std::size_t bytes) {
    if (g_Watching && bytes > g_Largest)
        g_Largest = bytes;
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace velk::testsupport {

LargestAllocation::LargestAllocation() {
    g_Largest = 0;
    g_Watching = true;
}

LargestAllocation::~LargestAllocation() { g_Watching = false; }

std::size_t LargestAllocation::Bytes() const { return g_Largest; }

} // namespace velk::testsupport
