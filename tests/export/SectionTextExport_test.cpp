// The section text files and the popular-headings page and list, written by varolis-publish
// for the HTML sample section and read back field by field.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportLock.h"
#include "tests/export/FileLocks.h"
#include "tests/export/HtmlEditionFixtures.h"
#include "tests/export/PublishProcess.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScopedVariable.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/TestMounts.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScopedVariable;
using varolis::testing::ScratchDir;

const char* const kHeadingFragment =
    "<table><tr><td class=x><a href=\"c.asp?heading=Pipes\">Plumbers</a></td></tr></table>\n";

using Record = std::vector<std::string>;

std::string Decoded(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const std::string code = field.substr(i, 3);
        if (code == "%7C") out += '|';
        else if (code == "%0D") out += '\r';
        else if (code == "%0A") out += '\n';
        else {
            out += field[i];
            continue;
        }
        i += 2;
    }
    return out;
}

// One record per line, fields split at '|' and decoded.
std::vector<Record> Records(const fs::path& file) {
    std::vector<Record> records;
    const std::string text = web::ReadFile(file);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << file;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        Record record;
        const std::string line = text.substr(start, end - start);
        std::size_t from = 0;
        for (std::size_t bar = line.find('|'); ; bar = line.find('|', from)) {
            record.push_back(Decoded(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        records.push_back(record);
        start = end + 1;
    }
    return records;
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : web::ListTree(folder)) {
        if (fs::is_regular_file(folder / name)) files[name] = web::ReadFile(folder / name);
    }
    return files;
}

class SectionTextExportTest : public ::testing::Test {
protected:
    SectionTextExportTest() { dir_.Write("book/s01.pdf", web::HtmlSectionPdf()); }

    // Exports the section text into root, then again from another PDF with a first key so long
    // that the page labels run out of room (the first record fits); the second must fail and
    // leave the first PDF's files as they were.
    void ExpectAReExportThatRunsOutOfRoomToKeepTheEarlierFiles(const fs::path& root,
                                                               std::size_t keyLength,
                                                               rlim_t sizeLimit) {
        const web::Outcome first = Export({"--section-text", root.string(), "--key1", "A", "--kind", "2"});
        ASSERT_EQ(first.status, 0) << first.output;
        const std::map<std::string, std::string> before = Snapshot(root);
        ASSERT_EQ(before.size(), 3u) << ::testing::PrintToString(web::ListTree(root));
        dir_.Write("book/s01.pdf", web::SectionPdf());
        web::Outcome second;
        {
            const varolis::testing::FileSizeLimit limit(sizeLimit);
            second = Export({"--section-text", root.string(), "--key1", std::string(keyLength, 'k'), "--kind",
                             "2", "--force"});
        }
        EXPECT_NE(second.status, 0) << second.output;
        // Compared whole, not printed: the new files hold long fields.
        EXPECT_TRUE(Snapshot(root) == before) << "the earlier files changed";
        for (const fs::path& folder : {root, root.parent_path()}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }

    std::vector<std::string> Argv(const std::vector<std::string>& extra) const {
        std::vector<std::string> argv = {VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(),
                                         "--section-name", "White | Pages\nNorth", "--group", "2"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }

    web::Outcome Export(const std::vector<std::string>& extra) { return web::Run(Argv(extra)); }

    ScratchDir dir_;
};

TEST_F(SectionTextExportTest, SectionAndPageLabelFilesReadBackFieldByField) {
    const fs::path root = dir_ / "root";
    const web::Outcome outcome = Export({"--section-text", root.string(), "--key1", "BOOK|A", "--key2", "2006\r\n",
                                         "--kind", "2"});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::vector<Record> section = Records(root / "002section.out");
    ASSERT_EQ(section.size(), 1u);
    EXPECT_EQ(section[0], (Record{"BOOK|A", "2006\r\n", "002", "White | Pages\nNorth", "4", "4", "100", "0", "2",
                                  "1", "0", "0", "1", "1"}));
    const std::vector<Record> labels = Records(root / "002page_label.out");
    const std::vector<Record> expected = {
        {"BOOK|A", "2006\r\n", "002", "0", "1", "RIGHT", "0", "1"},
        {"BOOK|A", "2006\r\n", "002", "1", "2", "LEFT", "0", "2-DT"},
        {"BOOK|A", "2006\r\n", "002", "2", "3", "RIGHT", "0", "2-DT"},
        {"BOOK|A", "2006\r\n", "002", "3", "4", "LEFT", "0", "4"},
    };
    EXPECT_EQ(labels, expected);
    // A section without indexes lists none.
    EXPECT_TRUE(Records(root / "002section_index.out").empty());
    for (const std::string& file : web::ListTree(root)) EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}

TEST_F(SectionTextExportTest, LayoutCodeFollowsTheKind) {
    struct Case {
        const char* kind;
        const char* group;
        const char* code;
    };
    for (const Case& c : {Case{"1", "2", "2"}, Case{"1", "5", "0"}, Case{"2", "5", "1"}, Case{"6", "5", "3"},
                          Case{"7", "5", "0"}}) {
        const fs::path root = dir_ / ("root" + std::string(c.kind) + "-" + c.group);
        ASSERT_EQ(web::Run({VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(), "--group", c.group,
                            "--section-text", root.string(), "--kind", c.kind})
                      .status,
                  0);
        const std::vector<Record> section = Records(root / ("00" + std::string(c.group) + "section.out"));
        ASSERT_EQ(section.size(), 1u);
        ASSERT_EQ(section[0].size(), 14u);
        EXPECT_EQ(section[0][13], c.code) << "kind " << c.kind << " group " << c.group;
    }
}

TEST_F(SectionTextExportTest, PopularHeadingsCopyOnlyNamedImagesInsideTheFragmentsFolder) {
    dir_.Write("frag/icons/pipe.gif", "GIF89a pipe");
    dir_.Write("frag/secret.txt", "not an image");
    dir_.Write("outside.gif", "GIF89a outside");
    dir_.Write("frag/top.htm",
               "<table><tr>\n"
               "<td class=x><a href=\"../../../content.asp?heading=A%20%26%20B\"><img src=\"icons/pipe.gif\">Plumbers | Pipes</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Roofers\">Roofers</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Evil'><script>alert(1)</script>\"><img src=\"../outside.gif\">E<i>v</i>il &amp; co</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Txt\"><img src=\"secret.txt\">T<x</a></td>\n"
               "</tr></table>\n");
    const fs::path root = dir_ / "root";
    const web::Outcome outcome = Export({"--popular-headings", root.string(), "--heading-file",
                                         (dir_ / "frag/top.htm").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // The book's code and year come from its folder's name, "book": "bo" and 0.
    const fs::path topcat = root / "bo00htm/002/topcat";
    ASSERT_TRUE(fs::is_directory(topcat)) << outcome.output;
    EXPECT_EQ(web::ListTree(topcat), (std::vector<std::string>{"pipe.gif", "topcat.htm"}));
    EXPECT_EQ(web::ReadFile(topcat / "pipe.gif"), "GIF89a pipe");
    const std::vector<Record> list = Records(root / "bo00_db/002top_cat.out");
    const std::vector<Record> expected = {
        {"A %26 B", "Plumbers | Pipes", "pipe.gif"},
        {"Roofers", "Roofers", "pipe.gif"},
        {"Evil'><script>alert(1)</script>", "il &amp; co", "outside.gif"},
        {"Txt", "T<x", "secret.txt"},
    };
    EXPECT_EQ(list, expected);
    const std::string page = web::ReadFile(topcat / "topcat.htm");
    EXPECT_NE(page.find("headingname=A%20%26%20B'"), std::string::npos) << page;
    EXPECT_NE(page.find("headingname=Evil&#39;&gt;&lt;script&gt;alert(1)&lt;/script&gt;'"), std::string::npos) << page;
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_NE(page.find(">il &amp; co</a>"), std::string::npos) << page;
    EXPECT_NE(page.find(">T&lt;x</a>"), std::string::npos) << page;
    EXPECT_EQ(page.find("outside.gif"), std::string::npos) << page;
    EXPECT_EQ(page.find("secret.txt"), std::string::npos) << page;
}

// A re-export from another PDF whose page labels do not fit beside the earlier files (a
// file-size limit standing in for a full disk) leaves no file of the new PDF among them.
TEST_F(SectionTextExportTest, AReExportFromAnotherPdfThatRunsOutOfRoomLeavesNoNewFile) {
    ExpectAReExportThatRunsOutOfRoomToKeepTheEarlierFiles(dir_ / "root", 1500, 4096);
}

// The same on a small file system mounted on the export root, which fills while the new files
// are written beside the old ones: the mount stays and holds the earlier files only.
TEST_F(SectionTextExportTest, ARootOnAFileSystemThatFillsUpKeepsTheEarlierFiles) {
    VAROLIS_REQUIRE_MOUNTS();
    const fs::path root = dir_ / "root";
    varolis::testing::TestMounts mounts(dir_.path());
    ASSERT_EQ(mounts.Tmpfs(root, 16384), "");
    ExpectAReExportThatRunsOutOfRoomToKeepTheEarlierFiles(root, 3000, RLIM_INFINITY);
    EXPECT_EQ(mounts.MountPoints(), std::vector<fs::path>{root});
}

// An icon's src is a URL path: its escapes name the file, which is copied under its own name
// and named escaped in the page. An icon that is no picture, or that leads out of the book's
// folder once decoded, is left out with a warning, once however many cells name it.
TEST_F(SectionTextExportTest, PopularHeadingIconsAreFoundByTheirDecodedNamesAndRefusedOnesTold) {
    dir_.Write("frag/icons/my icon.gif", "GIF89a mine");
    dir_.Write("frag/icons/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>");
    dir_.Write("outside.gif", "GIF89a outside");
    dir_.Write("frag/top.htm",
               "<table><tr>\n"
               "<td class=x><a href=\"c.asp?heading=Mine\"><img src=\"icons/my%20icon.gif\">Mine</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Logo\"><img src=\"icons/logo.svg\">Logo</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Again\">Again</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Out\"><img src=\"%2e%2e/outside.gif\">Out</a></td>\n"
               "<td class=x><a href=\"c.asp?heading=Line\"><img src=\"a%0Ab.gif\">Line</a></td>\n"
               "</tr></table>\n");
    const fs::path root = dir_ / "root";
    const web::Outcome outcome =
        Export({"--popular-headings", root.string(), "--heading-file", (dir_ / "frag/top.htm").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const fs::path topcat = root / "bo00htm/002/topcat";
    EXPECT_EQ(web::ListTree(topcat), (std::vector<std::string>{"my icon.gif", "topcat.htm"}));
    EXPECT_EQ(web::ReadFile(topcat / "my icon.gif"), "GIF89a mine");
    const std::string page = web::ReadFile(topcat / "topcat.htm");
    EXPECT_NE(page.find("<img src='my%20icon.gif'"), std::string::npos) << page;
    EXPECT_EQ(page.find("svg"), std::string::npos) << page;
    EXPECT_EQ(page.find("outside"), std::string::npos) << page;
    const std::vector<std::string> warnings = {
        "Warning: Popular heading icon icons/logo.svg left out: not a GIF, JPEG, PNG, BMP or ICO picture named "
        "by a relative path",
        "Warning: Popular heading icon %2e%2e/outside.gif left out: no such picture inside the book's folder",
        "Warning: Popular heading icon a%0Ab.gif left out: not a GIF, JPEG, PNG, BMP or ICO picture named by a "
        "relative path",
    };
    for (const std::string& warning : warnings) EXPECT_TRUE(web::HasLine(outcome.output, warning)) << warning;
    const std::vector<std::string> lines = web::Lines(outcome.output);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Warning: ", 0) == 0; }),
              3)
        << outcome.output;
    const std::vector<Record> list = Records(root / "bo00_db/002top_cat.out");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], (Record{"Mine", "Mine", "my icon.gif"}));
    EXPECT_EQ(list[1], (Record{"Logo", "Logo", "logo.svg"}));
}

// A second export that runs out of room (a file-size limit standing in for a full disk) fails
// and leaves the first one's files as they were.
TEST_F(SectionTextExportTest, AnExportThatRunsOutOfRoomFailsAndKeepsTheEarlierFiles) {
    dir_.Write("frag/icons/pipe.gif", "GIF89a" + std::string(16000, 'p'));
    dir_.Write("frag/top.htm",
               "<table><tr><td class=x><a href=\"c.asp?heading=Pipes\"><img src=\"icons/pipe.gif\">"
               "Plumbers</a></td></tr></table>\n");
    const std::vector<std::vector<std::string>> exports = {
        {"--section-text", "", "--key1", std::string(16000, 'k'), "--kind", "2", "--force"},
        {"--popular-headings", "", "--heading-file", (dir_ / "frag/top.htm").string(), "--force"},
    };
    for (std::vector<std::string> extra : exports) {
        const fs::path root = dir_ / ("root" + extra[0]);
        extra[1] = root.string();
        const web::Outcome first = Export(extra);
        ASSERT_EQ(first.status, 0) << first.output;
        const std::map<std::string, std::string> before = Snapshot(root);
        ASSERT_FALSE(before.empty()) << extra[0];
        web::Outcome second;
        {
            const varolis::testing::FileSizeLimit limit(4096);
            second = Export(extra);
        }
        EXPECT_NE(second.status, 0) << extra[0] << "\n" << second.output;
        EXPECT_EQ(second.output.find(" Done\n"), std::string::npos) << extra[0] << "\n"
                                                                    << second.output;
        // Compared whole, not printed: the files hold 16 KB fields.
        EXPECT_TRUE(Snapshot(root) == before) << extra[0] << " changed the earlier files";
    }
}

ino_t Inode(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The section text is written into a root that also holds the web site's folders, another
// group's files and an edition: only the section's own files change. The root and everything
// else in it stay the very same folders and files, neither copied nor moved, so a run that
// writes there meanwhile loses nothing; no work folder or lock file is left.
TEST_F(SectionTextExportTest, TheSectionTextChangesOnlyItsOwnFilesInTheRoot) {
    const fs::path root = dir_ / "root";
    const std::vector<std::string> others = {"AB06htm/002/topcat/topcat.htm", "AB06_db/002top_cat.out",
                                             "001section.out", "edition/html/1.htm", "notes.txt"};
    for (const std::string& name : others) dir_.Write("root/" + name, "someone else's " + name);
    std::map<std::string, ino_t> inodes = {{"", Inode(root)}};
    for (const std::string& name : others) {
        for (fs::path part = name; !part.empty(); part = part.parent_path()) inodes[part.string()] = Inode(root / part);
    }
    for (const char* force : {"--key2", "--force"}) {
        SCOPED_TRACE(force);
        std::vector<std::string> extra = {"--section-text", root.string(), "--key1", "A", "--kind", "2", force};
        if (extra.back() == "--key2") extra.push_back("B");
        const web::Outcome outcome = Export(extra);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        for (const auto& [name, inode] : inodes) EXPECT_EQ(Inode(root / name), inode) << "moved: " << name;
        for (const std::string& name : others) EXPECT_EQ(web::ReadFile(root / name), "someone else's " + name);
        for (const char* file : {"002section.out", "002page_label.out", "002section_index.out"})
            EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
        for (const fs::path& folder : {root, root.parent_path()}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }
}

// Anyone who can read the export root's folder, or the folder that holds an edition, may lock
// it (flock -s): the runs take their turns by a file of their own and are not held up. A link
// planted under that file's name neither stops a run nor is written through: the file it names
// stays as it was.
TEST_F(SectionTextExportTest, ALockOnTheRootsFolderHoldsNoRunUp) {
    const ScopedVariable cache("XDG_CACHE_HOME", (dir_ / "cache").string());
    const fs::path root = dir_ / "root";
    fs::create_directories(root);
    std::vector<int> held;
    for (const fs::path& folder : {root, dir_.path()}) {
        held.push_back(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(::flock(held.back(), LOCK_SH), 0) << folder;
    }
    const std::vector<std::vector<std::string>> runs = {
        {"--section-text", root.string(), "--kind", "2"},
        {"--out", (dir_ / "edition").string(), "--kind", "7", "--zoom", "0:612", "--last", "0"},
    };
    for (const std::vector<std::string>& extra : runs) {
        SCOPED_TRACE(extra[0]);
        std::vector<std::string> argv = {VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(),
                                         "--group", "2"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        web::PublishProcess run(argv);
        EXPECT_EQ(run.Finish(std::chrono::seconds(120)), 0) << run.Output();
    }
    EXPECT_TRUE(fs::is_regular_file(root / "002section.out"));
    EXPECT_TRUE(fs::is_directory(dir_ / "edition"));
    for (int fd : held) ::close(fd);

    const fs::path other = dir_.Write("other.txt", "someone else's file");
    fs::create_symlink(other, root / ".varolis-publish.lock");
    const web::Outcome linked = Export({"--section-text", root.string(), "--kind", "2", "--force"});
    EXPECT_EQ(linked.status, 0) << linked.output;
    EXPECT_NE(linked.output.find(" Done\n"), std::string::npos) << linked.output;
    EXPECT_EQ(fs::read_symlink(root / ".varolis-publish.lock"), other);
    EXPECT_EQ(web::ReadFile(other), "someone else's file");
}

// Another user's file under the lock file's name, in shared folders with the sticky bit as
// /tmp has (where the user cannot remove it): private and free, open to all and held with
// flock, or a link to another user's file. No run waits for it or is refused, and it stays as
// it was; the runs take their turns by a lock file in a folder of the user's own, and still
// take them.
TEST_F(SectionTextExportTest, AnotherUsersFileUnderTheLockFilesNameHoldsNoRunUp) {
    VAROLIS_REQUIRE_PEER(::geteuid() == 0, "root, to give a lock file to another user");
    const ScopedVariable cache("XDG_CACHE_HOME", (dir_ / "cache").string());
    constexpr uid_t kOther = 65534;
    constexpr auto kLimit = std::chrono::seconds(120);
    dir_.Write("frag/top.htm", kHeadingFragment);
    enum class Planted { kPrivate, kHeld, kLink };
    for (const Planted planted : {Planted::kPrivate, Planted::kHeld, Planted::kLink}) {
        const std::string name = planted == Planted::kPrivate ? "private" : planted == Planted::kHeld ? "held" : "link";
        SCOPED_TRACE(name);
        const fs::path shared = dir_ / ("shared-" + name);
        const fs::path root = shared / "root";
        const fs::path edition = shared / "edition";
        const fs::path other = dir_.Write("shared-" + name + "/other.txt", "someone else's file");
        ASSERT_EQ(::chown(other.c_str(), kOther, kOther), 0);
        std::vector<int> held;
        std::map<fs::path, struct stat> lockFiles;
        for (const fs::path& folder : {shared, root, edition}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms(01777));
            const fs::path lock = folder / ".varolis-publish.lock";
            if (planted == Planted::kLink) {
                fs::create_symlink(other, lock);
                ASSERT_EQ(::lchown(lock.c_str(), kOther, kOther), 0);
            } else {
                dir_.Write(lock.lexically_relative(dir_.path()).string(), "someone else's lock");
                ASSERT_EQ(::chown(lock.c_str(), kOther, kOther), 0);
                fs::permissions(lock, fs::perms(planted == Planted::kHeld ? 0666 : 0600));
            }
            if (planted == Planted::kHeld) {
                held.push_back(::open(lock.c_str(), O_RDONLY | O_CLOEXEC));
                ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
            }
            ASSERT_EQ(::lstat(lock.c_str(), &lockFiles[lock]), 0);
        }
        struct Run {
            std::vector<std::string> extra;
            // The folder the run replaces, whose files go.
            fs::path replaced;
        };
        const std::vector<Run> runs = {
            {{"--section-text", root.string(), "--kind", "7"}, {}},
            {{"--popular-headings", root.string(), "--heading-file", (dir_ / "frag/top.htm").string()}, {}},
            {{"--out", edition.string(), "--kind", "7", "--zoom", "0:612", "--last", "0"}, edition},
        };
        for (const Run& run : runs) {
            web::PublishProcess process(Argv(run.extra));
            ASSERT_EQ(process.Finish(kLimit), 0) << run.extra[0] << "\n" << process.Output();
            EXPECT_NE(process.Output().find(" Done\n"), std::string::npos) << process.Output();
            for (const auto& [lock, before] : lockFiles) {
                if (lock.parent_path() == run.replaced) continue;
                struct stat after {};
                ASSERT_EQ(::lstat(lock.c_str(), &after), 0) << run.extra[0] << " removed " << lock;
                EXPECT_EQ(after.st_ino, before.st_ino) << lock;
                EXPECT_EQ(after.st_uid, kOther) << lock;
                EXPECT_EQ(after.st_mode, before.st_mode) << lock;
            }
        }
        EXPECT_EQ(web::ReadFile(other), "someone else's file");
        EXPECT_EQ(web::ReadFile(root / ".varolis-publish.lock"),
                  planted == Planted::kLink ? "someone else's file" : "someone else's lock");
        std::unique_ptr<web::PublishProcess> waiting;
        {
            const ExportLock turn(root, "the test cannot take the root's turn: ");
            waiting = std::make_unique<web::PublishProcess>(
                Argv({"--section-text", root.string(), "--kind", "7", "--force"}));
            web::PublishProcess& run = *waiting;
            EXPECT_TRUE(web::WaitForLockWait(run.Pid(), [&run] { return run.Running(); }, kLimit))
                << "the section text did not wait for the root's turn\n" << run.Output();
        }
        EXPECT_EQ(waiting->Finish(kLimit), 0) << waiting->Output();
        for (const int fd : held) ::close(fd);
    }
    const fs::path ownLocks = dir_ / "cache/varolis-publish";
    struct stat own {};
    ASSERT_EQ(::lstat(ownLocks.c_str(), &own), 0);
    EXPECT_TRUE(S_ISDIR(own.st_mode));
    EXPECT_EQ(own.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::is_empty(ownLocks)) << ::testing::PrintToString(web::ListTree(ownLocks));
}

// A web edition published into the export root replaces the root whole, so it takes turns with
// the section text and the popular headings written there: what each run wrote stands at the
// end, whatever their order. The test holds the root's turn, as a run would, until the three
// runs wait for it; they then run one after another.
TEST_F(SectionTextExportTest, AnEditionPublishedIntoTheRootTakesTurnsWithTheRootsOtherRuns) {
    const fs::path root = dir_ / "root";
    dir_.Write("frag/top.htm", kHeadingFragment);
    const web::Outcome first =
        Export({"--section-text", root.string(), "--key1", "OLD1", "--key2", "OLD2", "--kind", "7"});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::vector<std::vector<std::string>> runs = {
        {"--out", root.string(), "--kind", "7", "--zoom", "0:612", "--last", "0"},
        {"--section-text", root.string(), "--key1", "NEW1", "--key2", "NEW2", "--kind", "7", "--force"},
        {"--popular-headings", root.string(), "--heading-file", (dir_ / "frag/top.htm").string()},
    };
    std::vector<std::unique_ptr<web::PublishProcess>> started;
    {
        const ExportLock turn(root, "the test cannot take the root's turn: ");
        for (const std::vector<std::string>& extra : runs) {
            started.push_back(std::make_unique<web::PublishProcess>(Argv(extra)));
            web::PublishProcess& run = *started.back();
            EXPECT_TRUE(web::WaitForLockWait(run.Pid(), [&run] { return run.Running(); },
                                             std::chrono::seconds(120)))
                << extra[0] << " did not wait for the root's turn\n" << run.Output();
        }
    }
    for (const std::unique_ptr<web::PublishProcess>& run : started) {
        EXPECT_EQ(run->Finish(std::chrono::seconds(300)), 0) << run->Output();
        EXPECT_NE(run->Output().find(" Done\n"), std::string::npos) << run->Output();
    }
    const std::vector<Record> section = Records(root / "002section.out");
    ASSERT_EQ(section.size(), 1u);
    EXPECT_EQ(Record(section[0].begin(), section[0].begin() + 2), (Record{"NEW1", "NEW2"}));
    EXPECT_TRUE(fs::is_regular_file(root / "html/1.asp")) << ::testing::PrintToString(web::ListTree(root));
    EXPECT_TRUE(fs::is_regular_file(root / "bo00htm/002/topcat/topcat.htm"));
    EXPECT_TRUE(fs::is_regular_file(root / "bo00_db/002top_cat.out"));
    for (const fs::path& folder : {root, dir_.path()}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

}  // namespace
