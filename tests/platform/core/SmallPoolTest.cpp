#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/SmallPool.h"

namespace {

namespace pool = dw::pool;

bool Aligned(const void* p, size_t align) { return reinterpret_cast<uintptr_t>(p) % align == 0; }

TEST(SmallPoolTest, BlocksAreAlignedDistinctAndWholeForEverySize) {
    struct Case {
        size_t size, align;
    };
    const Case cases[] = {{1, 1}, {8, 8}, {13, 8}, {24, 16}, {56, 16}, {184, 8}, {376, 16},
                          {512, 8}, {513, 8}, {2000, 16}, {64, 64}};
    for (const Case& c : cases) {
        std::vector<void*> blocks;
        std::set<void*> distinct;
        for (int i = 0; i < 300; ++i) {
            void* p = pool::Allocate(c.size, c.align);
            ASSERT_TRUE(Aligned(p, c.align)) << c.size << " aligned to " << c.align;
            std::memset(p, i & 0xff, c.size);
            blocks.push_back(p);
            distinct.insert(p);
        }
        EXPECT_EQ(distinct.size(), blocks.size()) << c.size;
        // No block overlaps the next: each still holds what was written into it.
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[c.size - 1], i & 0xff) << c.size;
        for (void* p : blocks) pool::Free(p, c.size, c.align);
    }
}

TEST(SmallPoolTest, AFreedBlockServesTheNextOfItsClassAndUnsizedFreeFindsItsClass) {
    if (!pool::Pooling()) GTEST_SKIP() << "every block comes from the global allocator here";
    const size_t live = pool::LiveBlocks();
    void* a = pool::Allocate(100);
    pool::Free(a, 100);
    EXPECT_EQ(pool::Allocate(97), a);  // the same class of 104 bytes
    pool::Free(a, 97);
    void* u = pool::AllocateUnsized(48, 16);
    EXPECT_TRUE(Aligned(u, 16));
    pool::FreeUnsized(u);
    EXPECT_EQ(pool::AllocateUnsized(41, 16), u);
    pool::FreeUnsized(u);
    void* large = pool::AllocateUnsized(4096, 16);  // beyond the pool: from aligned_alloc
    EXPECT_TRUE(Aligned(large, 16));
    pool::FreeUnsized(large);
    EXPECT_EQ(pool::LiveBlocks(), live);
}

TEST(SmallPoolTest, TrimGivesBackWhollyFreePagesOnlyAndTheClassGoesOn) {
    if (!pool::Pooling()) GTEST_SKIP() << "every block comes from the global allocator here";
    // A class nothing else uses: 488 bytes, 134 blocks to a page.
    constexpr size_t kSize = 488;
    pool::Trim();
    const size_t pagesBefore = pool::PageBytes();
    std::vector<void*> blocks;
    for (int i = 0; i < 600; ++i) blocks.push_back(pool::Allocate(kSize));
    const size_t grown = pool::PageBytes() - pagesBefore;
    ASSERT_GE(grown, 600 * kSize);
    // Keep one block of the first page and one of the newest; free the rest.
    void* first = blocks.front();
    void* last = blocks.back();
    for (void* p : blocks)
        if (p != first && p != last) pool::Free(p, kSize);
    const size_t released = pool::Trim();
    EXPECT_GT(released, 0u);
    EXPECT_LT(released, grown);  // the two pages with a live block stay
    EXPECT_EQ(pool::PageBytes(), pagesBefore + grown - released);
    // The class still hands out blocks, and a wholly freed newest page goes too.
    std::vector<void*> again;
    for (int i = 0; i < 300; ++i) again.push_back(pool::Allocate(kSize));
    for (void* p : again) pool::Free(p, kSize);
    pool::Free(first, kSize);
    pool::Free(last, kSize);
    pool::Trim();
    EXPECT_EQ(pool::PageBytes(), pagesBefore);
}

// Pages come in slabs; a horde's worth of pages freed and trimmed serves the next horde, and the
// pages handed out again are whole (none of a slab given back is handed out).
TEST(SmallPoolTest, TrimmedPagesServeTheNextRoundWhole) {
    if (!pool::Pooling()) GTEST_SKIP() << "every block comes from the global allocator here";
    constexpr size_t kSize = 504;  // a class nothing else uses
    constexpr int kBlocks = 4000;  // about two megabytes: more than one slab
    pool::Trim();
    const size_t pagesBefore = pool::PageBytes();
    for (int round = 1; round <= 3; ++round) {
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(pool::Allocate(kSize));
            std::memset(blocks.back(), round, kSize);
        }
        const size_t grown = pool::PageBytes() - pagesBefore;
        EXPECT_GE(grown, kBlocks * kSize);
        for (void* p : blocks) {
            EXPECT_EQ(static_cast<unsigned char*>(p)[kSize - 1], round);
            pool::Free(p, kSize);
        }
        EXPECT_EQ(pool::Trim(), grown) << round;
        EXPECT_EQ(pool::PageBytes(), pagesBefore) << round;
    }
}

struct alignas(16) Wide {
    DW_POOLED_ALLOCATION
    char bytes[48];
};
struct Narrow {
    DW_POOLED_ALLOCATION
    char bytes[456];  // a size nothing else has: its class starts empty
};

TEST(SmallPoolTest, PooledClassesGetBlocksOfTheirOwnSizeAndAlignment) {
    std::vector<std::unique_ptr<Wide>> wide;
    for (int i = 0; i < 100; ++i) {
        wide.push_back(std::make_unique<Wide>());
        EXPECT_TRUE(Aligned(wide.back().get(), 16));
    }
    if (!pool::Pooling()) GTEST_SKIP() << "every block comes from the global allocator here";
    // Blocks in 8-byte steps, not rounded up to 16: two fresh ones lie 456 bytes apart.
    auto a = std::make_unique<Narrow>();
    auto b = std::make_unique<Narrow>();
    EXPECT_EQ(reinterpret_cast<char*>(b.get()) - reinterpret_cast<char*>(a.get()), 456);
}

TEST(SmallPoolTest, BulletsCollisionObjectsComeFromThePool) {
    if (!pool::Pooling()) GTEST_SKIP() << "every block comes from the global allocator here";
    const size_t live = pool::LiveBlocks();
    auto obj = std::make_unique<btCollisionObject>();
    EXPECT_TRUE(Aligned(obj.get(), 16));
    EXPECT_EQ(pool::LiveBlocks(), live + 1);
    obj.reset();
    EXPECT_EQ(pool::LiveBlocks(), live);
}

}  // namespace
