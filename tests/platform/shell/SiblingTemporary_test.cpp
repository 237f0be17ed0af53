// The temporaries writers build beside what they replace: one name pattern, private modes, and
// the sweep of what killed writers left (old and unlocked) by the next writer of the same
// target, which spares a live writer's, a young one's and other targets'.
#include "platform/shell/SiblingTemporary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using platform::shell::SiblingTemporary;
using varolis::testing::ScratchDir;

mode_t TemporaryMode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}

void AgeByAnHour(const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(SiblingTemporary, FilesAndFoldersCarryTheTargetsNameAndArePrivate) {
    ScratchDir dir;
    const fs::path target = dir / "page 1.htm";
    const SiblingTemporary file(target, SiblingTemporary::Kind::kFile);
    const SiblingTemporary folder(target, SiblingTemporary::Kind::kFolder);
    const std::regex name(R"(\.page 1\.htm\.[A-Za-z0-9]{6}\.tmp)");
    for (const fs::path& path : {file.path(), folder.path()}) {
        EXPECT_EQ(path.parent_path(), dir.path());
        EXPECT_TRUE(std::regex_match(path.filename().string(), name)) << path;
        EXPECT_TRUE(SiblingTemporary::IsTemporaryOf(path.filename().string(), "page 1.htm"));
        EXPECT_FALSE(SiblingTemporary::IsTemporaryOf(path.filename().string(), "page 1.ht"));
    }
    EXPECT_NE(file.path(), folder.path());
    EXPECT_TRUE(fs::is_regular_file(file.path()));
    EXPECT_EQ(TemporaryMode(file.path()), 0600u);
    EXPECT_TRUE(fs::is_directory(folder.path()));
    EXPECT_EQ(TemporaryMode(folder.path()), 0700u);
    EXPECT_THROW(SiblingTemporary(dir / "no folder" / "x", SiblingTemporary::Kind::kFile),
                 std::system_error);
}

TEST(SiblingTemporary, TheNextWriterSweepsOnlyWhatKilledWritersLeft) {
    ScratchDir dir;
    const fs::path target = dir / "skin.css";
    // Left by killed writers: old and unlocked, a file and a folder with files in it.
    const fs::path leftFile = dir.Write(".skin.css.Dead01.tmp", "half");
    const fs::path leftFolder = dir / ".skin.css.Dead02.tmp";
    dir.Write(".skin.css.Dead02.tmp/inner.gif", "piece");
    AgeByAnHour(leftFile);
    AgeByAnHour(leftFolder);
    // Spared: a young one, an old one a live writer holds, other names and another target's.
    const fs::path young = dir.Write(".skin.css.Young1.tmp", "new");
    const fs::path held = dir.Write(".skin.css.Held01.tmp", "busy");
    AgeByAnHour(held);
    const int lock = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const fs::path other = dir.Write(".page.js.Dead03.tmp", "another target");
    const fs::path plain = dir.Write("skin.css.Dead04.tmp", "no leading dot");
    const fs::path longer = dir.Write(".skin.css.Dead005.tmp", "seven letters");
    for (const fs::path& path : {other, plain, longer}) AgeByAnHour(path);
    EXPECT_TRUE(SiblingTemporary::IsLeftOver(leftFile));
    EXPECT_FALSE(SiblingTemporary::IsLeftOver(held));
    EXPECT_FALSE(SiblingTemporary::IsLeftOver(young));
    {
        const SiblingTemporary next(target, SiblingTemporary::Kind::kFile);
        EXPECT_TRUE(fs::exists(next.path()));
    }
    EXPECT_FALSE(fs::exists(leftFile));
    EXPECT_FALSE(fs::exists(leftFolder));
    for (const fs::path& path : {young, held, other, plain, longer})
        EXPECT_TRUE(fs::exists(path)) << path;
    ::close(lock);
}

}  // namespace
