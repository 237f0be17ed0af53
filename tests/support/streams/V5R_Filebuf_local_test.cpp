// Local files that are not what a reader takes them for: a named pipe, a device, a folder or a
// file larger than the reader's ceiling is not opened for reading, whether read in place or
// through a download cache, and nothing of it reaches the cache. A device may still be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/online/V5R_CacheMgr.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/testing/ChildRun.h"
#include "tests/testing/NotAFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using std::ios_base;
using varolis::testing::HeldPipe;
using varolis::testing::ScratchDir;

constexpr ios_base::openmode kReadLocal = ios_base::in | ios_base::binary;

// The files of a cache folder, whole or temporary.
std::size_t CacheFilesIn(const fs::path& folder) {
    std::size_t files = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) ++files;
    return files;
}

class LocalSources : public ::testing::Test {
protected:
    LocalSources() {
        varolis::testing::LinkToZeroDevice(dir_ / "zero");
        fs::create_directories(dir_ / "folder");
        fs::create_directories(dir_ / "cache");
        cache_.SetDirectory((dir_ / "cache").string());
        cache_.SetSizeLimit(100 * 1000 * 1000);
    }

    ScratchDir dir_;
    // A writer holds the pipe open with bytes in it: opening it never waits, reading it would.
    HeldPipe pipe_{dir_ / "pipe", "bytes that a reader would take"};
    V5R_CacheMgr_for_Windows cache_;
};

// Each open runs in a child with a deadline: one that reads the pipe or copies the device
// would never end.
TEST_F(LocalSources, APipeADeviceOrAFolderIsNotOpenedForReading) {
    for (const int mode : {0, 1, 2}) {
        cache_.SetMode(mode);
        for (const char* name : {"pipe", "zero", "folder"}) {
            SCOPED_TRACE(std::string(name) + " through cache mode " + std::to_string(mode));
            EXPECT_EQ(varolis::testing::RunInChild([&] {
                          V5R_Filebuf buf(mode == 0 ? 0 : 1);
                          if (mode != 0) buf.SetCacheMgr(&cache_);
                          if (buf.open((dir_ / name).string(), kReadLocal)) return "opened";
                          return buf.PastCeiling() ? "refused past the ceiling" : "refused";
                      }),
                      "refused");
        }
    }
    EXPECT_EQ(CacheFilesIn(dir_ / "cache"), 0u);
    EXPECT_EQ(pipe_.Drain(), "bytes that a reader would take");
}

TEST_F(LocalSources, AFilePastTheCeilingIsNeitherOpenedNorCopied) {
    const std::string large = (dir_ / "large").string();
    varolis::testing::MakeSparseFile(large, 4096 + 1);
    const std::string fitting = dir_.Write("fitting", std::string(4096, 'f')).string();
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE("cache mode " + std::to_string(mode));
        cache_.SetMode(mode);
        V5R_Filebuf buf(mode == 0 ? 0 : 1);
        if (mode != 0) buf.SetCacheMgr(&cache_);
        buf.SetSizeCeiling(4096);
        EXPECT_FALSE(buf.open(large, kReadLocal));
        EXPECT_TRUE(buf.PastCeiling());
        ASSERT_NE(buf.open(fitting, kReadLocal), nullptr);
        EXPECT_FALSE(buf.PastCeiling());
        EXPECT_EQ(buf.GetFileSize(), 4096);
        buf.close();
    }
    // Only the fitting file was copied, once, and is served from there.
    EXPECT_EQ(CacheFilesIn(dir_ / "cache"), 1u);
}

TEST_F(LocalSources, ADeviceIsStillWritten) {
    V5R_Fstream out("/dev/null", ios_base::out | ios_base::binary);
    ASSERT_TRUE(out.is_open());
    out << "bytes";
    out.close();
    EXPECT_TRUE(out.good());
}

}  // namespace
