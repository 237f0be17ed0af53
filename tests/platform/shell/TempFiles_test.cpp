#include "platform/shell/TempFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/shell/AdapterAddress.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using platform::shell::CreateUniqueFile;
using platform::shell::MakePrivateFolder;

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}

TEST(TempFiles, UniqueFilesAreMadeEmptyPrivateAndDistinct) {
    varolis::testing::ScratchDir dir;
    fs::path a = CreateUniqueFile(dir.path(), "pg", ".tmp");
    fs::path b = CreateUniqueFile(dir.path(), "pg", ".tmp");
    EXPECT_NE(a, b);
    for (const auto& file : {a, b}) {
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(fs::file_size(file), 0u);
        EXPECT_EQ(ModeOf(file), 0600u);
        EXPECT_EQ(file.parent_path(), dir.path());
        EXPECT_TRUE(file.filename().string().starts_with("pg"));
        EXPECT_EQ(file.extension(), ".tmp");
    }
}

TEST(TempFiles, ProcessFolderIsPrivateAndKept) {
    fs::path folder = platform::shell::ProcessTempFolder();
    EXPECT_EQ(folder, platform::shell::ProcessTempFolder());
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(TempFiles, PrivateFolderIsMadeWithParentsAndTightened) {
    varolis::testing::ScratchDir dir;
    fs::path nested = dir / "a/b/c";
    MakePrivateFolder(nested);
    EXPECT_EQ(ModeOf(nested), 0700u);
    fs::path open = dir / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    MakePrivateFolder(open);
    EXPECT_EQ(ModeOf(open), 0700u);
}

TEST(TempFiles, PrivateFolderRefusesFilesAndLinks) {
    varolis::testing::ScratchDir dir;
    fs::path file = dir.Write("file", "x");
    EXPECT_THROW(MakePrivateFolder(file), std::exception);
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    EXPECT_THROW(MakePrivateFolder(dir / "link"), std::runtime_error);
}

TEST(TempFiles, UserCacheFolderFollowsXdgCacheHome) {
    varolis::testing::ScratchDir dir;
    const char* old = std::getenv("XDG_CACHE_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    fs::path folder = platform::shell::UserCacheFolder("Varolis.Test");
    if (old) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
    EXPECT_EQ(folder, dir / "Varolis.Test");
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(AdapterAddress, ReadsTheAdapterList) {
    // Every Linux machine can list its adapters; one with none answers zeros.
    EXPECT_TRUE(platform::shell::FirstAdapterAddress().has_value());
}

}  // namespace
