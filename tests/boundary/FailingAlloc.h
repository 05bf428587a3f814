#pragma once
// Allocation failures on demand: this test program replaces the global operator new, which then
// throws std::bad_alloc for the allocations a TFailAllocations in scope selects (on this thread
// only). The libraries the program loads allocate through the same operator.

#include <cstddef>

class TFailAllocations {
public:
    // Lets `skip` allocations through, then fails `count` of them (every one with count < 0);
    // only allocations of at least `minSize` bytes count.
    explicit TFailAllocations(int skip = 0, int count = -1, size_t minSize = 0);
    ~TFailAllocations();
    TFailAllocations(const TFailAllocations&) = delete;
    TFailAllocations& operator=(const TFailAllocations&) = delete;

    // How many allocations were failed so far.
    static int Failed();
};
