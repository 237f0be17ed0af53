#include "support/online/V5R_CacheMgr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/core/MD5.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

// Gives the file a last-write time so many seconds after an old epoch, so tests order files
// without waiting.
void SetAge(const fs::path& file, int second) {
    timespec times[2] = {{1000000 + second, 0}, {1000000 + second, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct Cache {
    ScratchDir dir;
    V5R_CacheMgr_for_Windows mgr;
    explicit Cache(int mode, std::uint32_t limit) {
        mgr.SetDirectory((dir / "cache").string());
        mgr.SetMode(mode);
        mgr.SetSizeLimit(limit);
    }
    fs::path Put(const std::string& name, std::size_t size, int age) {
        fs::path file = dir.Write("cache/" + name, std::string(size, 'x'));
        SetAge(file, age);
        return file;
    }
};

TEST(V5R_CacheMgr, KeyTextIsPaddedToAMultipleOfFour) {
    EXPECT_EQ(V5R_CacheMgr::KeyText("p", "x", 0, 1234), "0000000000_0000001234_x_p   ");
    EXPECT_EQ(V5R_CacheMgr::KeyText("pq", "x", 0, 1234).size(), 28u);
    EXPECT_EQ(V5R_CacheMgr::KeyText("pqrs", "x", 0, 1234).size(), 28u);
}

TEST(V5R_CacheMgr, LookupNamesTheFileByTheDigestOfItsKey) {
    Cache cache(1, 1000);
    std::string name;
    EXPECT_FALSE(cache.mgr.Lookup("p", "x", 0, 1234, name));
    EXPECT_EQ(name, (cache.dir / "cache" / "3c795dfd14128444ef8a314d3140b66e").string());
    cache.dir.Write("cache/3c795dfd14128444ef8a314d3140b66e", "data");
    EXPECT_TRUE(cache.mgr.Lookup("p", "x", 0, 1234, name));
    EXPECT_TRUE(cache.mgr.Contains("p", "x", 0, 1234));
    EXPECT_FALSE(cache.mgr.Contains("p", "y", 0, 1234));
}

TEST(V5R_CacheMgr, ModeZeroAndNoFolderNeverFormANameNorTouchTheDisk) {
    Cache cache(0, 1000);
    std::string name = "left over";
    EXPECT_FALSE(cache.mgr.Lookup("p", "x", 0, 1234, name));
    EXPECT_TRUE(name.empty());
    V5R_CacheMgr_for_Windows unset;
    unset.SetMode(2);
    EXPECT_FALSE(unset.Lookup("p", "", 0, 0, name));
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(unset.Clear(), 0);
}

TEST(V5R_CacheMgr, LongKeysAreDigestedWhole) {
    Cache cache(3, 1000);
    std::string base = "http://host/" + std::string(400, 'a');
    std::string one;
    std::string two;
    cache.mgr.Lookup(base + "1", std::string(100, 'L'), 0, 10, one);
    cache.mgr.Lookup(base + "2", std::string(100, 'L'), 0, 10, two);
    EXPECT_NE(one, two);
}

TEST(V5R_CacheMgr, StoreTrimsOldestFirstSparingUnderscoreFilesAndTheNewFile) {
    Cache cache(1, 1001);
    cache.Put("_keep", 400, 0);
    cache.Put("old", 300, 1);
    cache.Put("middle", 300, 2);
    cache.Put("young", 300, 3);
    fs::path stored = cache.Put("stored", 300, -5);  // oldest of all, yet just stored
    EXPECT_TRUE(cache.mgr.Store(stored.string()));
    auto dir = cache.dir / "cache";
    EXPECT_TRUE(fs::exists(dir / "_keep"));
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_FALSE(fs::exists(dir / "old"));
    EXPECT_FALSE(fs::exists(dir / "middle"));
    EXPECT_TRUE(fs::exists(dir / "young"));
}

TEST(V5R_CacheMgr, PieceCachesFallToHalfTheirLimit) {
    Cache cache(3, 1000);
    for (int i = 0; i < 10; ++i) cache.Put("piece" + std::to_string(i), 100, i);
    fs::path stored = cache.Put("new", 100, 20);
    EXPECT_TRUE(cache.mgr.Store(stored.string()));
    std::vector<V5R_CacheMgr::Entry> entries;
    EXPECT_LT(cache.mgr.List(entries), 500u);
    EXPECT_TRUE(fs::exists(stored));
}

TEST(V5R_CacheMgr, AZeroLimitOverAnEmptyFolderDeletesNothing) {
    Cache cache(3, 0);
    EXPECT_FALSE(cache.mgr.Store((cache.dir / "cache/none").string()));
}

TEST(V5R_CacheMgr, ListLeavesOutFoldersLinksAndReadOnlyFiles) {
    Cache cache(1, 1000);
    cache.Put("a", 10, 0);
    fs::path ro = cache.Put("ro", 10, 0);
    fs::permissions(ro, fs::perms::owner_read);
    fs::create_directory(cache.dir / "cache/sub");
    fs::create_symlink(ro, cache.dir / "cache/link");
    std::vector<V5R_CacheMgr::Entry> entries;
    EXPECT_EQ(cache.mgr.List(entries), 10u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path.filename(), "a");
}

TEST(V5R_CacheMgr, ClearDeletesFilesButNotFolders) {
    Cache cache(1, 1000);
    cache.Put("a", 10, 0);
    fs::create_directory(cache.dir / "cache/sub");
    EXPECT_EQ(cache.mgr.Clear(), 1);
    EXPECT_FALSE(fs::exists(cache.dir / "cache/a"));
    EXPECT_TRUE(fs::exists(cache.dir / "cache/sub"));
}

TEST(V5R_CacheMgr, TouchMakesAFileTheYoungest) {
    Cache cache(1, 1000);
    fs::path file = cache.Put("a", 10, 0);
    EXPECT_EQ(cache.mgr.Touch(file.string()), 1);
    std::vector<V5R_CacheMgr::Entry> entries;
    cache.mgr.List(entries);
    EXPECT_GT(entries[0].lastWrite, std::int64_t{2000000} * 1000000000);
    EXPECT_EQ(cache.mgr.Touch((cache.dir / "cache/none").string()), 0);
}

TEST(V5R_CacheMgr, FoldersAreMadePrivateAndFilesRefused) {
    ScratchDir dir;
    V5R_CacheMgr_for_Windows mgr;
    mgr.SetDirectory((dir / "a/b/Low").string());
    EXPECT_TRUE(mgr.DirectoryExists());
    struct stat status {};
    ASSERT_EQ(stat((dir / "a/b/Low").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    fs::path file = dir.Write("file", "x");
    EXPECT_THROW(mgr.SetDirectory(file.string()), fs::filesystem_error);
}

TEST(V5R_CacheMgr, StoresFromManyThreadsKeepTheCacheConsistent) {
    Cache cache(3, 20000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 50; ++i) {
                std::string name;
                cache.mgr.Lookup("http://h/f", "", t * 1000 + i, 10, name);
                varolis::testing::ScratchDir::Read(cache.dir.Write(
                    "cache/" + fs::path(name).filename().string(), std::string(300, 'y')));
                cache.mgr.Store(name);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<V5R_CacheMgr::Entry> entries;
    EXPECT_LE(cache.mgr.List(entries), 20000u + 4 * 300u);
}

}  // namespace
