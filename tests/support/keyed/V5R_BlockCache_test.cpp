#include "support/keyed/V5R_BlockCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

V5R_BlockCache::Block MakeBlock(std::size_t index, std::size_t size) {
    auto block = std::make_shared<V5R_KeyedBlock>();
    block->bytes.assign(size, static_cast<char>('A' + index % 26));
    block->first = static_cast<std::uint32_t>(index);
    return block;
}

TEST(V5R_BlockCache, HoldsAtMostItsBudgetDroppingTheLeastRecentlyUsed) {
    const std::size_t footprint = MakeBlock(0, 4000)->Footprint();
    V5R_BlockCache cache(3 * footprint);
    for (std::size_t i = 0; i < 3; ++i) cache.Put(i, MakeBlock(i, 4000));
    EXPECT_EQ(cache.Bytes(), 3 * footprint);
    const V5R_BlockCache::Block held = cache.Get(0);  // block 1 is now the least recently used
    cache.Put(3, MakeBlock(3, 4000));
    EXPECT_EQ(cache.Bytes(), 3 * footprint);
    EXPECT_EQ(cache.Get(1), nullptr);
    for (std::size_t i : {0, 2, 3}) {
        ASSERT_NE(cache.Get(i), nullptr) << i;
        EXPECT_EQ(cache.Get(i)->first, i);
    }
    // A block larger than the whole budget is not kept; a dropped block stays valid for its holder.
    cache.Put(4, MakeBlock(4, 4 * footprint));
    EXPECT_EQ(cache.Get(4), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(std::string(held->bytes.begin(), held->bytes.end()), std::string(4000, 'A'));
}

TEST(V5R_BlockCache, ServesSeveralThreadsAtOnce) {
    const std::size_t footprint = MakeBlock(0, 1000)->Footprint();
    V5R_BlockCache cache(20 * footprint);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, &wrong, t] {
            for (std::size_t n = 0; n < 2000; ++n) {
                const std::size_t index = (n * 7 + static_cast<std::size_t>(t)) % 50;
                V5R_BlockCache::Block block = cache.Get(index);
                if (!block) {
                    cache.Put(index, MakeBlock(index, 1000));
                } else if (block->first != index) {
                    ++wrong[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_LE(cache.Bytes(), 20 * footprint);
}

}  // namespace
