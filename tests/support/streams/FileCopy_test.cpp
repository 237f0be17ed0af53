#include "support/streams/FileCopy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>

#include "support/streams/Log.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/testing/NotAFile.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using std::ios_base;
using varolis::testing::ScratchDir;

std::string Pattern(std::size_t length) {
    std::mt19937 random(11);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void WriteEnciphered(const std::string& path, const std::string& payload) {
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(V5R_Filebuf::kEnciphered);
    out.open(path, ios_base::out | ios_base::binary);
    out << payload;
    out.close();
    ASSERT_TRUE(out.good());
}

TEST(FileCopy, DownloadKeepsStoredBytesAndCopyDecodes) {
    ScratchDir dir;
    const std::string source = (dir / "data.kv").string();
    const std::string payload = Pattern(70000);
    WriteEnciphered(source, payload);

    const std::string raw = (dir / "raw.kv").string();
    EXPECT_EQ(v5r::DownloadFile(source, raw, 0, 1), 0);
    EXPECT_EQ(ScratchDir::Read(raw), ScratchDir::Read(source));

    const std::string decoded = (dir / "decoded.bin").string();
    EXPECT_EQ(v5r::CopyFile(source, decoded, 0, 1), 1);
    EXPECT_EQ(ScratchDir::Read(decoded), payload);
}

TEST(FileCopy, FailuresAreReportedByResult) {
    ScratchDir dir;
    const std::string source = dir.Write("a.txt", "content").string();
    const std::string missing = (dir / "none.txt").string();
    const std::string badTarget = (dir / "no/such/folder/x").string();
    EXPECT_EQ(v5r::DownloadFile(missing, (dir / "t").string(), 0, 0), -1);
    EXPECT_FALSE(fs::exists(dir / "t"));
    EXPECT_EQ(v5r::DownloadFile(source, badTarget, 0, 0), 1);
    EXPECT_EQ(v5r::CopyFile(missing, (dir / "t").string(), 0, 0), 0);
    EXPECT_EQ(v5r::CopyFile(source, badTarget, 0, 0), 0);
    EXPECT_EQ(v5r::CopyFile(source, std::string(300, 'x'), 0, 0), 0);
}

TEST(FileCopy, AWriteFailureRemovesThePartlyWrittenTarget) {
    ScratchDir dir;
    const std::string source = dir.Write("big.bin", Pattern(200000)).string();
    const std::string target = (dir / "copy.bin").string();
    // A file-size limit makes the target's writes fail half way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int downloaded = v5r::DownloadFile(source, target, 0, 0);
    const bool downloadLeftTarget = fs::exists(target);
    const int copied = v5r::CopyFile(source, target, 0, 0);
    const bool copyLeftTarget = fs::exists(target);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(downloaded, 1);
    EXPECT_FALSE(downloadLeftTarget);
    EXPECT_EQ(copied, 0);
    EXPECT_FALSE(copyLeftTarget);
}

TEST(FileCopy, AFailedCopyOntoADeviceLeavesTheDevice) {
    ScratchDir dir;
    const std::string source = dir.Write("a.bin", Pattern(1000)).string();
    EXPECT_EQ(v5r::DownloadFile(source, "/dev/full", 0, 0), 1);
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// A copy with a size ceiling is made of a source up to it; a larger one is not copied at all.
TEST(FileCopy, ASourcePastTheSizeCeilingIsNotCopied) {
    ScratchDir dir;
    const std::string source = dir.Write("source.bin", std::string(5000, 's')).string();
    EXPECT_EQ(v5r::CopyFile(source, (dir / "fits").string(), 0, 0, 5000), 1);
    EXPECT_EQ(ScratchDir::Read(dir / "fits"), std::string(5000, 's'));
    EXPECT_EQ(v5r::CopyFile(source, (dir / "past").string(), 0, 0, 4999), 0);
    EXPECT_FALSE(fs::exists(dir / "past"));
}

TEST(FileCopy, CharwiseCopyEnciphersTheTarget) {
    ScratchDir dir;
    const std::string source = dir.Write("a.txt", "line one\r\nline two\r\n").string();
    const std::string target = (dir / "a.kv").string();
    EXPECT_EQ(v5r::CopyFileCharwise(source, target, ios_base::binary), 1);
    EXPECT_EQ(ScratchDir::Read(target).substr(0, 4), "_KV_");
    V5R_Fstream in(target, ios_base::in);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "line one");
    EXPECT_EQ(v5r::CopyFileCharwise((dir / "none").string(), target, ios_base::binary), 0);
    EXPECT_EQ(v5r::CopyFileCharwise(source, "/dev/full", ios_base::binary), 0);
}

TEST(FileCopy, CopyDirectoryCopiesTheTreeAndReplacesReadOnlyFiles) {
    ScratchDir dir;
    dir.Write("src/a.txt", "new a");
    dir.Write("src/sub/b.bin", Pattern(30000));
    dir.Write("src/sub/deeper/c.txt", "c");
    const fs::path readOnly = dir.Write("dst/a.txt", "old a");
    fs::permissions(readOnly, fs::perms::owner_read, fs::perm_options::replace);

    const std::string src = (dir / "src").string();
    const std::string dst = (dir / "dst").string();
    ASSERT_EQ(v5r::CopyDirectory(src, dst), 1);
    EXPECT_EQ(ScratchDir::Read(dir / "dst/a.txt"), "new a");
    EXPECT_EQ(ScratchDir::Read(dir / "dst/sub/b.bin"), Pattern(30000));
    EXPECT_EQ(ScratchDir::Read(dir / "dst/sub/deeper/c.txt"), "c");

    // A target that is a file becomes a folder; a folder in the way of a file fails.
    dir.Write("file-target", "x");
    EXPECT_EQ(v5r::CopyDirectory(src, (dir / "file-target").string()), 1);
    EXPECT_TRUE(fs::is_directory(dir / "file-target"));
    fs::create_directories(dir / "blocked/a.txt");
    EXPECT_EQ(v5r::CopyDirectory(src, (dir / "blocked").string()), 0);
    EXPECT_EQ(v5r::CopyDirectory((dir / "src/a.txt").string(), dst), 0);
}

TEST(FileCopy, CopyDirectoryStopsAtALinkBackUpTheTree) {
    ScratchDir dir;
    dir.Write("src/a.txt", "a");
    fs::create_directory_symlink(dir / "src", dir / "src/loop");
    EXPECT_EQ(v5r::CopyDirectory((dir / "src").string(), (dir / "dst").string()), 0);
}

// Links planted in the target folder, one to a file outside it and one that names nothing, are
// replaced by the copied files: the outside file keeps its bytes and mode, and nothing is made
// where the dangling link points.
TEST(FileCopy, CopyDirectoryReplacesLinksInTheTargetAndNeverWritesThroughThem) {
    ScratchDir dir;
    dir.Write("src/page.htm", "template page");
    dir.Write("src/code.js", "template script");
    const fs::path outside = dir.Write("outside/secret.txt", "not the template's");
    fs::permissions(outside, fs::perms::owner_read, fs::perm_options::replace);
    fs::create_directories(dir / "dst");
    fs::create_symlink(outside, dir / "dst/page.htm");
    fs::create_symlink(dir / "outside/none.js", dir / "dst/code.js");

    ASSERT_EQ(v5r::CopyDirectory((dir / "src").string(), (dir / "dst").string()), 1);
    for (const char* name : {"page.htm", "code.js"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::is_symlink(dir / "dst" / name));
        EXPECT_EQ(ScratchDir::Read(dir / "dst" / name), ScratchDir::Read(dir / "src" / name));
    }
    EXPECT_EQ(ScratchDir::Read(outside), "not the template's");
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_read);
    EXPECT_FALSE(fs::exists(dir / "outside/none.js"));
}

// A link planted under the log's name is not followed: the file it names stays as it was.
TEST(SupportLog, ALinkUnderTheLogsNameIsNotFollowed) {
    ScratchDir dir;
    const fs::path other = dir.Write("other.txt", "someone else's file");
    fs::create_directories(dir / "work");
    fs::create_symlink(other, dir / "work/v5rlog.txt");
    const fs::path saved = fs::current_path();
    fs::current_path(dir / "work");
    v5r::Log("a message");
    fs::current_path(saved);
    EXPECT_EQ(ScratchDir::Read(other), "someone else's file");
    EXPECT_TRUE(fs::is_symlink(dir / "work/v5rlog.txt"));
}

TEST(SupportLog, AppendsTimeStampedLinesWithCrLf) {
    ScratchDir dir;
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    v5r::Log("first message");
    v5r::Log("second");
    fs::current_path(saved);
    const std::string log = ScratchDir::Read(dir / "v5rlog.txt");
    const std::size_t firstEnd = log.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string first = log.substr(0, firstEnd);
    const std::size_t blank = first.find(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_GT(std::stoll(first.substr(0, blank)), 1600000000);
    EXPECT_EQ(first.substr(blank), " first message");
    EXPECT_TRUE(log.ends_with(" second\r\n"));
}

// Runs the logging in the scratch folder, where the log is written.
void LogIn(const ScratchDir& dir, const std::string& message) {
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    v5r::Log(message);
    fs::current_path(saved);
}

// The log is made readable by its owner only, and the user name and password of an address
// in a line never reach it.
TEST(SupportLog, IsPrivateAndHoldsNoPasswords) {
    ScratchDir dir;
    LogIn(dir,
          "The book's cover is no picture the program can show: "
          "http://user:secret@127.0.0.1:8080/yel26/banners/cover.gif and "
          "https://who@example.test/x");
    const std::string log = ScratchDir::Read(dir / "v5rlog.txt");
    EXPECT_NE(log.find(" http://127.0.0.1:8080/yel26/banners/cover.gif and https://example.test/x"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("user"), std::string::npos);
    EXPECT_EQ(fs::status(dir / "v5rlog.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Every form the program takes for an address (any letter case, any slashes or backslashes
// after the scheme) loses its user name and password in the log, quotes in the password too.
TEST(SupportLog, HoldsNoPasswordOfAnyFormOfAnAddress) {
    ScratchDir dir;
    LogIn(dir,
          "The book's cover is no picture the program can show: "
          "http:/user:secret@127.0.0.1:8080/yel26/banners/cover.gif");
    LogIn(dir, "Unable to access data at:\n\nHTTP:\\\\user:secret@127.0.0.1:8080\\books\\x.kva");
    LogIn(dir, "opened http://user:it's@127.0.0.1:8080/books/x.kva");
    const std::string log = ScratchDir::Read(dir / "v5rlog.txt");
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("it's"), std::string::npos) << log;
    EXPECT_NE(log.find(" http://127.0.0.1:8080/yel26/banners/cover.gif\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("\n\nhttp://127.0.0.1:8080/books/x.kva\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("opened http://127.0.0.1:8080/books/x.kva\r\n"), std::string::npos) << log;
}

// Run from another user's folder, the program writes no line into that user's log, even one
// anybody may write: the lines name the user's files.
TEST(SupportLog, AnotherUsersLogGetsNoLine) {
    VAROLIS_REQUIRE_PEER(::geteuid() == 0, "root, to give the log to another user");
    constexpr uid_t kOther = 65534;
    ScratchDir dir;
    const fs::path log = dir.Write("v5rlog.txt", "their line\r\n");
    ASSERT_EQ(::chown(log.c_str(), kOther, kOther), 0);
    fs::permissions(log, fs::perms(0666));
    ASSERT_EQ(::chown(dir.path().c_str(), kOther, kOther), 0);
    LogIn(dir, "opened /home/user/books/_bksinst.kva");
    EXPECT_EQ(ScratchDir::Read(log), "their line\r\n");
}

// A named pipe in the log's place (a reader holding it, so that opening it for writing would
// not wait) and a hard link under its name get no line; the file the link names stays whole.
TEST(SupportLog, APipeOrAHardLinkUnderTheLogsNameGetsNoLine) {
    ScratchDir pipeDir;
    varolis::testing::HeldPipe pipe(pipeDir / "v5rlog.txt", "");
    LogIn(pipeDir, "a message");
    EXPECT_EQ(pipe.Drain(), "");

    ScratchDir linkDir;
    const fs::path other = linkDir.Write("other.txt", "someone else's file");
    fs::create_hard_link(other, linkDir / "v5rlog.txt");
    LogIn(linkDir, "a message");
    EXPECT_EQ(ScratchDir::Read(other), "someone else's file");
}

}  // namespace
