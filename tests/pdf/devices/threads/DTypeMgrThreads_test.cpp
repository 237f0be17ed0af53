/*
 * Stresses the font cache with four threads that each run 40 rounds of load, matrix lookup and
 * release over three shared keys. Results are judged only after the joins: no load may fail, no
 * key may keep a reference, and clearing the cache must drop every key. The test is skipped when
 * no sans face can be found.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pdf/devices/DTypeMgr.h"

namespace {

// Devices on several threads load, share and release the same fonts at once; every load is
// matched by a release, so the cache ends empty.
TEST(DTypeMgrThreads, DevicesLoadAndReleaseSharedFontsAtOnce) {
    DTypeMgr application;
    DTypeMgr* manager = DTypeMgr::Instance();
    if (manager->GetSubstitute(DTypeMgr::kSansRegular).path.empty())
        GTEST_SKIP() << "fontconfig finds no sans face";
    const std::vector<std::string> keys = {"7:1:threads", "7:2:threads", "7:3:threads"};
    const std::uint32_t flags[] = {0, DTypeMgr::kSerif, DTypeMgr::kForceBold};
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so the counters need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                DTypeMgr::FontRequest request;
                // The index picks key and flags together, so a key has the same flags in every
                // thread. Threads 0 and 3 walk the keys in step.
                const std::size_t k = static_cast<std::size_t>(i + t) % keys.size();
                request.key = keys[k];
                request.flags = flags[k];
                if (DTypeMgr::Instance()->GetFont(request) < 0)
                    ++failures[static_cast<std::size_t>(t)];
                DTypeMgr::Instance()->GetFontMatrix(request);
                DTypeMgr::Instance()->ReleaseFont(request.key);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    for (const std::string& key : keys) EXPECT_LE(manager->GetReferenceCount(key), 0) << key;
    manager->RemoveAllFonts();
    for (const std::string& key : keys) EXPECT_EQ(manager->GetReferenceCount(key), -1) << key;
}

}  // namespace
