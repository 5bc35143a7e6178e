#include "platform/core/SmallPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DW_POOL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DW_POOL_SANITIZED 1
#endif

namespace dw::pool {
namespace {

constexpr size_t kGrain = 8;
constexpr size_t kClasses = kLargest / kGrain;
constexpr size_t kPage = 64 * 1024;
// Pages come from the global allocator this many at a time: an aligned block costs the allocator
// up to its alignment again beside it, and some of that stays resident, so once a slab rather
// than once a page.
constexpr size_t kSlabPages = 16;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Block sizes are multiples of 8; a request aligned to 16 is rounded to a multiple of 16, so that
// every block of its class is aligned to 16 too (pages start 64 KiB-aligned).
size_t Rounded(size_t size, size_t align) {
    return RoundUp(size == 0 ? 1 : size, align < kGrain ? kGrain : align);
}

bool Pooled(size_t size, size_t align) {
#if defined(DW_POOL_SANITIZED)
    (void)size;
    (void)align;
    return false;
#else
    return align <= 16 && Rounded(size, align) <= kLargest;
#endif
}

size_t ClassOf(size_t size, size_t align) { return Rounded(size, align) / kGrain - 1; }

uintptr_t PageOf(const void* block) {
    return reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kPage - 1);
}

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* bump = nullptr;  // the unused end of the newest page of this class
    char* end = nullptr;
};

// Never freed: objects held by statics may give their blocks back after every other static is
// gone.
struct State {
    std::mutex lock;
    SizeClass classes[kClasses];
    std::unordered_map<uintptr_t, uint32_t> pageClass;  // page start to the class it holds
    std::vector<char*> sparePages;                      // of the slabs, holding no class
    std::map<uintptr_t, uint32_t> slabs;                // slab start to its spare pages
    size_t live = 0;
};

State& TheState() {
    static auto* state = new State;
    return *state;
}

std::map<uintptr_t, uint32_t>::iterator SlabOf(State& s, const void* page) {
    return std::prev(s.slabs.upper_bound(reinterpret_cast<uintptr_t>(page)));
}

char* NewPage(State& s, size_t cls) {
    if (s.sparePages.empty()) {
        char* slab = static_cast<char*>(::operator new(kPage * kSlabPages, std::align_val_t(kPage)));
        s.slabs.emplace(reinterpret_cast<uintptr_t>(slab), static_cast<uint32_t>(kSlabPages));
        // Last first, so that pages are handed out in the order they lie in.
        for (size_t i = kSlabPages; i-- > 0;) s.sparePages.push_back(slab + i * kPage);
    }
    char* page = s.sparePages.back();
    s.sparePages.pop_back();
    --SlabOf(s, page)->second;
    s.pageClass.emplace(reinterpret_cast<uintptr_t>(page), static_cast<uint32_t>(cls));
    return page;
}

// A page that holds no block any more: spare for any class, and its slab goes back to the global
// allocator once all of the slab's pages are spare.
void RetirePage(State& s, uintptr_t page) {
    s.pageClass.erase(page);
    s.sparePages.push_back(reinterpret_cast<char*>(page));
    auto slab = SlabOf(s, reinterpret_cast<void*>(page));
    if (++slab->second < kSlabPages) return;
    const uintptr_t from = slab->first, to = from + kPage * kSlabPages;
    std::erase_if(s.sparePages, [&](char* p) {
        const auto at = reinterpret_cast<uintptr_t>(p);
        return at >= from && at < to;
    });
    ::operator delete(reinterpret_cast<void*>(from), std::align_val_t(kPage));
    s.slabs.erase(slab);
}

void* Take(State& s, size_t cls) {
    SizeClass& c = s.classes[cls];
    ++s.live;
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const size_t block = (cls + 1) * kGrain;
    if (!c.bump || static_cast<size_t>(c.end - c.bump) < block) {
        char* page = NewPage(s, cls);
        c.bump = page;
        c.end = page + kPage;
    }
    void* out = c.bump;
    c.bump += block;
    return out;
}

void Give(State& s, void* block, size_t cls) {
    SizeClass& c = s.classes[cls];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
    --s.live;
}

}  // namespace

void* Allocate(size_t size, size_t align) {
    if (!Pooled(size, align)) {
        if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(size, std::align_val_t(align));
        return ::operator new(size);
    }
    State& s = TheState();
    std::lock_guard guard(s.lock);
    return Take(s, ClassOf(size, align));
}

void Free(void* block, size_t size, size_t align) noexcept {
    if (!block) return;
    if (!Pooled(size, align)) {
        // The unsized forms: clang declares the sized ones only with -fsized-deallocation.
        if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(block, std::align_val_t(align));
        else
            ::operator delete(block);
        return;
    }
    State& s = TheState();
    std::lock_guard guard(s.lock);
    Give(s, block, ClassOf(size, align));
}

void* AllocateUnsized(size_t size, size_t align) {
    if (align < alignof(void*)) align = alignof(void*);
    if (!Pooled(size, align)) return std::aligned_alloc(align, RoundUp(size == 0 ? 1 : size, align));
    State& s = TheState();
    std::lock_guard guard(s.lock);
    return Take(s, ClassOf(size, align));
}

void FreeUnsized(void* block) noexcept {
    if (!block) return;
#if !defined(DW_POOL_SANITIZED)
    State& s = TheState();
    {
        std::lock_guard guard(s.lock);
        if (auto it = s.pageClass.find(PageOf(block)); it != s.pageClass.end()) {
            Give(s, block, it->second);
            return;
        }
    }
#endif
    std::free(block);
}

size_t Trim() {
    if (!Pooling()) return 0;
    State& s = TheState();
    std::lock_guard guard(s.lock);
    std::unordered_map<uintptr_t, size_t> freeIn;
    size_t released = 0;
    for (size_t cls = 0; cls < kClasses; ++cls) {
        SizeClass& c = s.classes[cls];
        if (!c.free) continue;
        const size_t block = (cls + 1) * kGrain;
        freeIn.clear();
        for (FreeBlock* b = c.free; b; b = b->next) ++freeIn[PageOf(b)];
        const uintptr_t newest = c.end ? reinterpret_cast<uintptr_t>(c.end) - kPage : 0;
        auto wholly = [&](uintptr_t page, size_t n) {
            const size_t carved =
                page == newest ? static_cast<size_t>(c.bump - reinterpret_cast<char*>(page)) / block
                               : kPage / block;
            return n == carved;
        };
        bool any = false;
        for (const auto& [page, n] : freeIn) any = any || wholly(page, n);
        if (!any) continue;
        // Unlink the blocks of the wholly free pages, keeping the others in their order.
        FreeBlock** link = &c.free;
        while (FreeBlock* b = *link) {
            const uintptr_t page = PageOf(b);
            if (wholly(page, freeIn[page])) *link = b->next;
            else link = &b->next;
        }
        for (const auto& [page, n] : freeIn) {
            if (!wholly(page, n)) continue;
            if (page == newest) c.bump = c.end = nullptr;
            RetirePage(s, page);
            released += kPage;
        }
    }
    return released;
}

bool Pooling() {
#if defined(DW_POOL_SANITIZED)
    return false;
#else
    return true;
#endif
}

size_t PageBytes() {
    State& s = TheState();
    std::lock_guard guard(s.lock);
    return s.pageClass.size() * kPage;
}

size_t LiveBlocks() {
    State& s = TheState();
    std::lock_guard guard(s.lock);
    return s.live;
}

}  // namespace dw::pool
