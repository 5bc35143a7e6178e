#pragma once
// Storage for the many small, long-lived blocks a horde is made of (scene objects, components,
// their physics proxies, routine frames, Bullet's collision objects and tree nodes). General
// purpose allocators put a header before each block and round it up; here a block of a size class
// sits in a page of blocks of that class with nothing around it, so 10,000 zombies cost what
// their objects hold. Freed blocks are kept for the next block of their class.
//
// Blocks up to kLargest bytes come from the pool, larger ones from the global allocator. Under
// AddressSanitizer every block comes from the global allocator, so that a use after free or a
// leak of one of these objects is still reported.
#include <cstddef>

namespace dw::pool {

inline constexpr size_t kLargest = 512;

// A block of at least `size` bytes aligned to `align` (a power of two).
void* Allocate(size_t size, size_t align = alignof(std::max_align_t));
// Gives back a block from Allocate with the same size and alignment.
void Free(void* block, size_t size, size_t align = alignof(std::max_align_t)) noexcept;
// For callers that give a block back without its size (Bullet's aligned allocation hooks): the
// block's class is found from its page, and a large block comes from aligned_alloc.
void* AllocateUnsized(size_t size, size_t align);
void FreeUnsized(void* block) noexcept;

// Takes the pages none of whose blocks is in use out of their classes, for any class to use, and
// gives the slabs of pages (a megabyte each) all of whose pages are so back to the global
// allocator; returns the bytes of the pages. Freed blocks are otherwise kept for reuse (a horde's
// spawn leaves some behind: the tree nodes of colliders that then start to move, say).
size_t Trim();

// False under AddressSanitizer, where every block comes from the global allocator.
bool Pooling();

// Bytes of the pages that hold a class's blocks (for the benchmarks' accounting and the tests).
size_t PageBytes();
// Blocks handed out and not yet given back.
size_t LiveBlocks();

// A standard allocator over the pool, for a container every zombie has one of (the list of an
// object's components).
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) noexcept { Free(p, n * sizeof(T), alignof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const { return true; }
};

}  // namespace dw::pool

// Class-level allocation through the pool, for a class whose objects a horde has many of. The
// sized delete of a class with a virtual destructor receives its object's dynamic size.
// Blocks go in 8-byte steps: an object whose size is not a multiple of 16 needs no more than 8,
// and one whose size is gets a block of exactly that size, which the pages keep aligned to 16.
#define DW_POOLED_ALLOCATION                                                                 \
    static void* operator new(std::size_t size) { return ::dw::pool::Allocate(size, 8); }    \
    static void* operator new(std::size_t size, std::align_val_t align) {                    \
        return ::dw::pool::Allocate(size, static_cast<std::size_t>(align));                  \
    }                                                                                        \
    static void operator delete(void* p, std::size_t size) noexcept {                        \
        ::dw::pool::Free(p, size, 8);                                                        \
    }                                                                                        \
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept { \
        ::dw::pool::Free(p, size, static_cast<std::size_t>(align));                          \
    }
