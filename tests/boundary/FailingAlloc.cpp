/*
 * Replaces the global operators new and delete with ones over malloc and free that can be told to
 * fail. A TFailAllocations object arms a record kept per thread, ShouldFail consults it on each
 * allocation and counts down, and the destructor disarms it. There is one record per thread, so a
 * nested object overwrites the outer one's settings, and its end disarms both.
 */
#include "FailingAlloc.h"

#include <cstdlib>
#include <new>

namespace {

struct TArm {
    bool On = false;
    int Skip = 0, Count = 0, Failed = 0;
    size_t MinSize = 0;
};

thread_local TArm gArm;

bool ShouldFail(size_t size) {
    TArm& a = gArm;
    // Allocations below the minimum size use up neither the skips nor the failures.
    if (!a.On || size < a.MinSize) return false;
    if (a.Skip > 0) {
        --a.Skip;
        return false;
    }
    // With a count of 1 the first selected allocation fails and the later ones pass; a negative
    // count is never lowered, so it does not run out.
    if (a.Count == 0) return false;
    if (a.Count > 0) --a.Count;
    ++a.Failed;
    return true;
}

void* Allocate(size_t size) {
    if (ShouldFail(size)) throw std::bad_alloc();
    // malloc(0) may return null, but operator new must return a pointer, hence at least one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t align) {
    if (ShouldFail(size)) throw std::bad_alloc();
    size_t a = static_cast<size_t>(align);
    // The size is rounded up to a multiple of the alignment: 100 bytes aligned to 64 become 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

} // namespace

TFailAllocations::TFailAllocations(int skip, int count, size_t minSize) { gArm = TArm{true, skip, count, 0, minSize}; }

// Failed stays as it was, so it can be read after the scope ends, until the next arming resets it.
TFailAllocations::~TFailAllocations() { gArm.On = false; }

int TFailAllocations::Failed() { return gArm.Failed; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// malloc and aligned_alloc memory both go back through free, so the forms of delete below need no
// distinction.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
