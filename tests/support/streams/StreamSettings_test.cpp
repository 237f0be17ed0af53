#include "support/streams/StreamSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "support/online/V5R_CacheMgr.h"

namespace {

// A reader holding a reference to the key while the application sets another would read
// freed memory: the key is handed out as a copy.
static_assert(std::is_same_v<decltype(v5r::GetCipherKey()), std::string>);

// The application sets these at start-up and when a catalogue opens while background page
// readers may be reading them; every read sees one of the values set, whole.
TEST(StreamSettings, AreSetAndReadFromManyThreadsAtOnce) {
    const std::string savedKey = v5r::GetCipherKey();
    V5R_CacheMgr_for_Windows first;
    V5R_CacheMgr_for_Windows second;
    const std::vector<std::string> keys{std::string(200, 'a'), std::string(3000, 'b'), "c"};
    std::atomic<bool> stop{false};
    std::atomic<int> foreign{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::string key = v5r::GetCipherKey();
                V5R_CacheMgr* cache = v5r::GetStreamCacheMgr();
                const bool known =
                    key == savedKey || key == keys[0] || key == keys[1] || key == keys[2];
                if (!known || (cache != nullptr && cache != &first && cache != &second)) {
                    ++foreign;
                }
            }
        });
    }
    for (int round = 0; round < 3000; ++round) {
        v5r::SetCipherKey(keys[static_cast<std::size_t>(round) % keys.size()]);
        v5r::SetStreamCacheMgr(round % 2 ? &first : &second);
    }
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(v5r::GetStreamCacheMgr(), &first);
    v5r::SetStreamCacheMgr(nullptr);
    v5r::SetCipherKey(savedKey);
}

}  // namespace
