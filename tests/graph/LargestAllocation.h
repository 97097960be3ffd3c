#pragma once

#include <cstddef>

// Watches the global operator new of the test program: while a LargestAllocation is alive it
// remembers the largest single request. Stream readers are handed untrusted lengths; this is how
// the tests see that a stored length of 4 GiB did not turn into a 4 GiB buffer.
namespace velk::testsupport {

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    std::size_t Bytes() const; // the largest request since construction
};

} // namespace velk::testsupport
