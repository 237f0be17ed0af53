/*
 * Runs the disk cache manager over scratch folders. Lookup turns a key into a file name whether or
 * not the file exists, the caller writes that file, and Store then trims older entries to the size
 * limit, with the mode deciding how far. The tests write files directly and give them explicit
 * ages, so the order of deletion is known without waiting. The rest covers which files count as
 * the cache's own, which folders are accepted, and hits and stores that run against trimming.
 */
#include "support/online/V5R_CacheMgr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>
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
    // Access and write time are both set to a moment in January 1970, so a file written or touched
    // during the test is younger than any file aged here. A negative second makes a file older
    // than those given 0 or more.
    timespec times[2] = {{1000000 + second, 0}, {1000000 + second, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct Cache {
    // Declared before the manager so that it is destroyed after it: the folder still exists for as
    // long as the manager does.
    ScratchDir dir;
    V5R_CacheMgr_for_Windows mgr;
    explicit Cache(int mode, std::uint32_t limit) {
        mgr.SetDirectory((dir / "cache").string());
        mgr.SetMode(mode);
        mgr.SetSizeLimit(limit);
    }
    fs::path Put(const std::string& name, std::size_t size, int age) {
        // The file is written past the manager, so the folder can be filled beyond its limit;
        // nothing is trimmed until a test calls Store.
        fs::path file = dir.Write("cache/" + name, std::string(size, 'x'));
        SetAge(file, age);
        return file;
    }
    // A file under a name the cache makes itself: the digest of the label.
    fs::path PutEntry(const std::string& label, std::size_t size, int age) {
        return Put(Digest(label), size, age);
    }
    bool HasEntry(const std::string& label) const {
        return fs::exists(dir / "cache" / Digest(label));
    }
    static std::string Digest(const std::string& label) {
        v5r::MD5 md5;
        md5.Digest(label.data(), label.size());
        return md5.HexDigest();
    }
};

TEST(V5R_CacheMgr, KeyTextIsPaddedToAMultipleOfFour) {
    // Two ten-digit numbers, three underscores, "x" and "p" make 25 characters, so three spaces
    // bring the text to 28.
    EXPECT_EQ(V5R_CacheMgr::KeyText("p", "x", 0, 1234), "0000000000_0000001234_x_p   ");
    EXPECT_EQ(V5R_CacheMgr::KeyText("pq", "x", 0, 1234).size(), 28u);
    // Already 28 characters long, so no padding is added; a full extra block of four would give
    // 32.
    EXPECT_EQ(V5R_CacheMgr::KeyText("pqrs", "x", 0, 1234).size(), 28u);
}

TEST(V5R_CacheMgr, LookupNamesTheFileByTheDigestOfItsKey) {
    Cache cache(1, 1000);
    std::string name;
    EXPECT_FALSE(cache.mgr.Lookup("p", "x", 0, 1234, name));
    // A miss still yields the full path, which tells the caller where to write the entry so that
    // the next lookup hits.
    EXPECT_EQ(name, (cache.dir / "cache" / "3c795dfd14128444ef8a314d3140b66e").string());
    cache.dir.Write("cache/3c795dfd14128444ef8a314d3140b66e", "data");
    EXPECT_TRUE(cache.mgr.Lookup("p", "x", 0, 1234, name));
    EXPECT_TRUE(cache.mgr.Contains("p", "x", 0, 1234));
    EXPECT_FALSE(cache.mgr.Contains("p", "y", 0, 1234));
}

TEST(V5R_CacheMgr, ModeZeroAndNoFolderNeverFormANameNorTouchTheDisk) {
    Cache cache(0, 1000);
    // Starts filled, so the check below shows that a switched-off cache empties the name and does
    // not leave a stale one for the caller to write to.
    std::string name = "left over";
    EXPECT_FALSE(cache.mgr.Lookup("p", "x", 0, 1234, name));
    EXPECT_TRUE(name.empty());
    // Here the mode is on and the folder is lacking; either one alone is enough to switch the
    // cache off.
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
    // In the key text the two addresses differ only after 535 equal characters: 22 for the
    // numbers, 100 for the label, an underscore and the 412 of base. A key cut to a fixed buffer
    // before the digest would give both the same name.
    cache.mgr.Lookup(base + "1", std::string(100, 'L'), 0, 10, one);
    cache.mgr.Lookup(base + "2", std::string(100, 'L'), 0, 10, two);
    EXPECT_NE(one, two);
}

TEST(V5R_CacheMgr, StoreTrimsOldestFirstSparingUnderscoreFilesAndTheNewFile) {
    // The files add up to 1600 bytes. Deleting "old" leaves 1300 and "middle" 1000, which fits
    // under 1001, so "young" stays.
    Cache cache(1, 1001);
    // Spared by its underscore, yet its 400 bytes count: without them the total would be 900 after
    // "old" went, and "middle" would have stayed.
    cache.Put("_keep", 400, 0);
    cache.PutEntry("old", 300, 1);
    cache.PutEntry("middle", 300, 2);
    cache.PutEntry("young", 300, 3);
    fs::path stored = cache.PutEntry("stored", 300, -5);  // oldest of all, yet just stored
    EXPECT_TRUE(cache.mgr.Store(stored.string()));
    EXPECT_TRUE(fs::exists(cache.dir / "cache/_keep"));
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_FALSE(cache.HasEntry("old"));
    EXPECT_FALSE(cache.HasEntry("middle"));
    EXPECT_TRUE(cache.HasEntry("young"));
}

// The folder may hold files the cache never wrote (the user's own, should the folder be set
// wrongly): trimming leaves them, however old, and deletes only names of its own making.
TEST(V5R_CacheMgr, TrimmingDeletesOnlyFilesOfTheCachesOwnNaming) {
    // Five older files of 300 bytes and a stored one of 100. The two in the cache's naming go,
    // which leaves 1000 bytes, still over 500, so Store reports false.
    Cache cache(1, 500);
    cache.mgr.SetNamePrefix("bk");
    cache.Put("notes.txt", 300, 0);
    // 31 hex digits, one short of a digest, so the name is not taken for the cache's own.
    cache.Put(Cache::Digest("short").substr(1), 300, 0);
    // The right length, but in upper case; the cache's digests are in lower case.
    cache.Put(std::string(32, 'A'), 300, 0);
    // Digests with the prefix set above and digests without one both count as the cache's own
    // names, as "plain" shows below.
    cache.Put("bk" + Cache::Digest("prefixed"), 300, 1);
    cache.PutEntry("plain", 300, 2);
    fs::path stored = cache.PutEntry("stored", 100, 3);
    EXPECT_FALSE(cache.mgr.Store(stored.string())) << "the foreign files keep it above";
    auto dir = cache.dir / "cache";
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(fs::exists(dir / Cache::Digest("short").substr(1)));
    EXPECT_TRUE(fs::exists(dir / std::string(32, 'A')));
    EXPECT_FALSE(fs::exists(dir / ("bk" + Cache::Digest("prefixed"))));
    EXPECT_FALSE(cache.HasEntry("plain"));
    EXPECT_TRUE(fs::exists(stored));
}

TEST(V5R_CacheMgr, PieceCachesFallToHalfTheirLimit) {
    Cache cache(3, 1000);
    for (int i = 0; i < 10; ++i) cache.PutEntry("piece" + std::to_string(i), 100, i);
    // The eleventh file brings the folder to 1100 bytes, over the limit of 1000, which starts the
    // trim.
    fs::path stored = cache.PutEntry("new", 100, 20);
    EXPECT_TRUE(cache.mgr.Store(stored.string()));
    std::vector<V5R_CacheMgr::Entry> entries;
    // The trim goes on until less than half the limit is used: five files would be exactly 500, so
    // at most four of 100 bytes remain.
    EXPECT_LT(cache.mgr.List(entries), 500u);
    EXPECT_TRUE(fs::exists(stored));
}

TEST(V5R_CacheMgr, AZeroLimitOverAnEmptyFolderDeletesNothing) {
    Cache cache(3, 0);
    // Nothing is stored and nothing can be deleted, yet a limit of zero still counts as not met,
    // so the result is false.
    EXPECT_FALSE(cache.mgr.Store((cache.dir / "cache/none").string()));
}

TEST(V5R_CacheMgr, ListLeavesOutFoldersLinksAndReadOnlyFiles) {
    Cache cache(1, 1000);
    cache.Put("a", 10, 0);
    fs::path ro = cache.Put("ro", 10, 0);
    fs::permissions(ro, fs::perms::owner_read);
    fs::create_directory(cache.dir / "cache/sub");
    // The link leads to a regular file, so listing it would mean that links are followed and the
    // target's bytes counted under a second name.
    fs::create_symlink(ro, cache.dir / "cache/link");
    std::vector<V5R_CacheMgr::Entry> entries;
    // Just the 10 bytes of "a" count; what the list leaves out is left out of the total as well.
    EXPECT_EQ(cache.mgr.List(entries), 10u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path.filename(), "a");
}

TEST(V5R_CacheMgr, ClearDeletesFilesButNotFolders) {
    Cache cache(1, 1000);
    cache.Put("a", 10, 0);
    fs::create_directory(cache.dir / "cache/sub");
    // The result is the number of files deleted; the folder is neither deleted nor counted.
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
    // The times are in nanoseconds. The file was set to 1,000,000 seconds, so anything past
    // 2,000,000 shows it was touched. The 64-bit factor keeps the product, 2 * 10^15, from
    // overflowing an int.
    EXPECT_GT(entries[0].lastWrite, std::int64_t{2000000} * 1000000000);
    EXPECT_EQ(cache.mgr.Touch((cache.dir / "cache/none").string()), 0);
}

TEST(V5R_CacheMgr, FoldersAreMadePrivateAndFilesRefused) {
    ScratchDir dir;
    V5R_CacheMgr_for_Windows mgr;
    // None of the three levels exists yet, so SetDirectory has to make the parents too.
    mgr.SetDirectory((dir / "a/b/Low").string());
    EXPECT_TRUE(mgr.DirectoryExists());
    struct stat status {};
    ASSERT_EQ(stat((dir / "a/b/Low").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    fs::path file = dir.Write("file", "x");
    // A path that names an ordinary file is an error, not a folder to be made in its place.
    EXPECT_THROW(mgr.SetDirectory(file.string()), fs::filesystem_error);
}

// A link named as the folder, however its path ends, would let trimming delete files in the
// link's target; the folder is checked without following links.
TEST(V5R_CacheMgr, AFolderThatIsASymbolicLinkIsRefusedHoweverItsPathEnds) {
    ScratchDir dir;
    fs::path target = dir / "documents";
    fs::create_directory(target);
    // Gives the target a mode wider than the 0700 of the cache's folders, so the check at the end
    // would notice if the refused folder had been made private.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    // The name is a digest, just what trimming takes for its own, so this file would be at risk if
    // the link were accepted.
    fs::path kept = dir.Write("documents/" + Cache::Digest("letter"), "the user's letter");
    fs::create_directory_symlink(target, dir / "cache");
    // With a separator at the end the system resolves the link even in calls that do not follow
    // links, so the path needs its own test with one and with two of them.
    for (const char* ending : {"", "/", "//"}) {
        V5R_CacheMgr_for_Windows mgr;
        EXPECT_THROW(mgr.SetDirectory((dir / "cache").string() + ending), V5R_EXCEPTION)
            << '"' << ending << '"';
        EXPECT_FALSE(mgr.DirectoryExists()) << '"' << ending << '"';
    }
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "the target's mode is left alone";
}

TEST(V5R_CacheMgr, AFolderPathWithTrailingSeparatorsIsTheFolder) {
    ScratchDir dir;
    V5R_CacheMgr_for_Windows mgr;
    mgr.SetDirectory((dir / "cache").string() + "//");
    EXPECT_TRUE(mgr.DirectoryExists());
    // The separators are dropped from the stored path, so it compares equal to the plain one.
    EXPECT_EQ(mgr.Directory(), dir / "cache");
}

// A trim that runs between finding an entry and opening it cannot turn the hit into a miss:
// OpenHit opens the file under the same lock that trimming takes.
TEST(V5R_CacheMgr, OpenHitHandsOutTheEntryEvenWhenItIsDeletedRightAfter) {
    Cache cache(2, 1000);
    std::string name;
    // There is no file yet, so there is nothing to open, but the name is filled in for the caller
    // to write to.
    EXPECT_EQ(cache.mgr.OpenHit("p", "", 0, 0, name), -1);
    ASSERT_FALSE(name.empty());
    cache.dir.Write("cache/" + fs::path(name).filename().string(), "entry");
    // Sets the file back to 1970, so that the later time check can tell a touch by OpenHit from
    // the time of writing.
    SetAge(name, 0);
    const int fd = cache.mgr.OpenHit("p", "", 0, 0, name);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_GT(status.st_mtime, 2000000) << "the hit is touched";
    // An open descriptor keeps a deleted file's data readable on POSIX systems, which is what lets
    // a hit outlive a trim. The caller owns the descriptor and closes it.
    fs::remove(name);
    // Eight zero bytes for an entry of five leave the text terminated for the comparison below.
    char bytes[8] = {};
    EXPECT_EQ(read(fd, bytes, sizeof bytes), 5);
    close(fd);
    EXPECT_EQ(std::string(bytes), "entry");
    std::vector<V5R_CacheMgr::Entry> entries;
    EXPECT_EQ(cache.mgr.List(entries), 0u);
    Cache off(0, 1000);
    EXPECT_EQ(off.mgr.OpenHit("p", "", 0, 0, name), -1);
    EXPECT_TRUE(name.empty());
}

// Every thread's stores trim the files of the others meanwhile. A thread's failure is kept and
// reported once the threads are joined: nothing is thrown out of a thread.
TEST(V5R_CacheMgr, StoresFromManyThreadsKeepTheCacheConsistent) {
    // The 200 entries of 300 bytes come to 60,000 bytes, three times the limit, so trimming has to
    // run while other threads store.
    Cache cache(3, 20000);
    // One slot per thread, made before the threads start: no two threads write to the same string
    // and the vector never grows, so no lock is needed.
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, &failures, t] {
            try {
                for (int i = 0; i < 50; ++i) {
                    std::string name;
                    // Thread t uses the numbers from 1000t to 1000t + 49, so no two threads share
                    // an entry.
                    cache.mgr.Lookup("http://h/f", "", t * 1000 + i, 10, name);
                    cache.dir.Write("cache/" + fs::path(name).filename().string(),
                                    std::string(300, 'y'));
                    cache.mgr.Store(name);
                }
            } catch (const std::exception& error) {
                failures[static_cast<std::size_t>(t)] = error.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    std::vector<V5R_CacheMgr::Entry> entries;
    // Allows one file of 300 bytes per thread above the limit, 21,200 in all, for files written
    // while another thread's trim was counting.
    EXPECT_LE(cache.mgr.List(entries), 20000u + 4 * 300u);
}

}  // namespace
