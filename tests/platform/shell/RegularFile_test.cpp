// Reading a file only when it is what it claims: whole regular files come back; a named pipe (a
// writer holding it, so that a read that goes on would wait), a device, a folder and a file past
// the ceiling are refused without reading them.
#include "platform/shell/RegularFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/testing/NotAFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using platform::shell::FileRead;
using platform::shell::ReadRegularFile;
using varolis::testing::HeldPipe;
using varolis::testing::ScratchDir;

constexpr std::uintmax_t kCeiling = 1000;

TEST(RegularFile, ReadsOnlyWholeRegularFilesWithinTheCeiling) {
    ScratchDir dir;
    dir.Write("settings.ini", "[S]\nk=v\n");
    dir.Write("at-ceiling", std::string(kCeiling, 'x'));
    dir.Write("past-ceiling", std::string(kCeiling + 1, 'x'));
    fs::create_directories(dir / "folder");
    varolis::testing::LinkToZeroDevice(dir / "zero");
    const HeldPipe pipe(dir / "pipe", "[S]\nk=v\n");
    const struct {
        const char* name;
        FileRead read;
        std::size_t size;
    } cases[] = {
        {"settings.ini", FileRead::kRead, 8},     {"at-ceiling", FileRead::kRead, kCeiling},
        {"past-ceiling", FileRead::kTooLarge, 0}, {"missing", FileRead::kMissing, 0},
        {"folder", FileRead::kUnreadable, 0},     {"zero", FileRead::kUnreadable, 0},
        {"pipe", FileRead::kUnreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "left over";
        EXPECT_EQ(ReadRegularFile(dir / c.name, kCeiling, text), c.read);
        EXPECT_EQ(text.size(), c.size);
    }
}

// The descriptor of a named pipe comes back at once, though nobody writes to it, and is told
// apart from a regular file's; it then blocks as any other.
TEST(RegularFile, OpensANamedPipeWithoutWaitingAndTellsItsKind) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const int pipe = platform::shell::OpenWithoutWaiting((dir / "pipe").string(), O_RDONLY);
    ASSERT_GE(pipe, 0);
    EXPECT_FALSE(platform::shell::IsRegularFile(pipe));
    EXPECT_EQ(::fcntl(pipe, F_GETFL) & O_NONBLOCK, 0);
    ::close(pipe);
    const int file =
        platform::shell::OpenWithoutWaiting(dir.Write("file", "bytes").string(), O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(platform::shell::IsRegularFile(file));
    ::close(file);
}

}  // namespace
