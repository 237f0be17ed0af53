// Re-exports into editions that are not plain folders of the local disk: a web server's share
// mounted inside the edition or on the edition's folder itself takes the new files in place
// and keeps its own, a link to a folder inside the edition is refused before anything is
// written, and what a killed run left is swept without emptying a share mounted in it. The
// mounts are a tmpfs and a bind mount, made by the test (as root) and detached when it ends.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/shell/MountBoundary.h"
#include "tests/export/PublishFixture.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/TestMounts.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using platform::shell::MountBoundary;
using varolis::testing::TestMounts;

constexpr std::size_t kShareBytes = 64 << 20;
const char* const kHtml = "html preview pages";

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : web::ListTree(folder)) files[name] = web::ReadFile(folder / name);
    return files;
}

// The names in the folder that start with a dot: work folders and temporaries.
std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') names.push_back(name);
    }
    return names;
}

class FolderReplacementTest : public web::PublishTest {
protected:
    void SetUp() override { VAROLIS_REQUIRE_MOUNTS(); }

    web::Outcome PublishHtml() { return Publish(7, true, {"--zoom", "0:612"}); }

    fs::path Out() const { return dir_ / "out"; }

    // Declared after the scratch folder, so the mounts go before it.
    TestMounts mounts_{dir_.path()};
};

// A share mounted on the edition's page folder (a tmpfs, and a bind mount of a folder of the
// same disk) stays mounted there through two re-exports, takes the pages and keeps a file of
// its own; nothing is left beside the edition.
TEST_F(FolderReplacementTest, AShareMountedInsideTheEditionTakesThePagesInPlace) {
    for (const std::string kind : {"tmpfs", "bind"}) {
        SCOPED_TRACE(kind);
        const fs::path share = dir_ / ("share-" + kind);
        const fs::path html = Out() / kHtml;
        fs::create_directories(share);
        ASSERT_EQ(kind == "tmpfs" ? mounts_.Tmpfs(html, kShareBytes) : mounts_.Bind(share, html), "");
        dir_.Write("out/" + std::string(kHtml) + "/other.txt", "the server's own file");
        for (int run = 0; run < 2; ++run) {
            const web::Outcome outcome = PublishHtml();
            ASSERT_EQ(outcome.status, 0) << outcome.output;
            EXPECT_EQ(mounts_.MountPoints(), std::vector<fs::path>{html});
            EXPECT_TRUE(MountBoundary::IsMountPoint(html));
            EXPECT_EQ(web::ReadFile(html / "other.txt"), "the server's own file");
            EXPECT_TRUE(fs::exists(html / "1.htm")) << ::testing::PrintToString(web::ListTree(Out()));
            EXPECT_TRUE(Hidden(dir_.path()).empty()) << ::testing::PrintToString(Hidden(dir_.path()));
            EXPECT_TRUE(Hidden(html).empty()) << ::testing::PrintToString(Hidden(html));
        }
        if (kind == "bind") EXPECT_TRUE(fs::exists(share / "1.htm"));
        ASSERT_EQ(::umount2(html.c_str(), MNT_DETACH), 0);
        fs::remove_all(Out());
    }
}

// A share's file bind-mounted on a page file of the edition is treated as a share's folder
// is: the re-export writes the new page into it in place, the mount stays, and nothing is left
// beside the edition.
TEST_F(FolderReplacementTest, AShareFileMountedInsideTheEditionTakesTheNewPageInPlace) {
    ASSERT_EQ(PublishHtml().status, 0);
    const fs::path page = Out() / kHtml / "1.htm";
    const std::string published = web::ReadFile(page);
    const fs::path share = dir_.Write("share/1.htm", "the share's stale page");
    ASSERT_EQ(::mount(share.c_str(), page.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(web::ReadFile(page), "the share's stale page");
    const web::Outcome outcome = PublishHtml();
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(mounts_.MountPoints(), std::vector<fs::path>{page});
    EXPECT_EQ(web::ReadFile(share), published);
    EXPECT_EQ(web::ReadFile(page), published);
    EXPECT_TRUE(Hidden(dir_.path()).empty()) << ::testing::PrintToString(Hidden(dir_.path()));
    EXPECT_TRUE(Hidden(Out() / kHtml).empty()) << ::testing::PrintToString(Hidden(Out() / kHtml));
}

// An edition folder that is itself a mount point is written in place, run after run.
TEST_F(FolderReplacementTest, AnEditionFolderThatIsAMountPointIsWrittenInPlace) {
    ASSERT_EQ(mounts_.Tmpfs(Out(), kShareBytes), "");
    dir_.Write("out/other.txt", "the server's own file");
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run) {
        const web::Outcome outcome = PublishHtml();
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(mounts_.MountPoints(), std::vector<fs::path>{Out()});
        EXPECT_TRUE(fs::exists(Out() / kHtml / "1.htm")) << ::testing::PrintToString(web::ListTree(Out()));
        EXPECT_EQ(web::ReadFile(Out() / "other.txt"), "the server's own file");
        EXPECT_TRUE(Hidden(dir_.path()).empty()) << ::testing::PrintToString(Hidden(dir_.path()));
        EXPECT_TRUE(Hidden(Out()).empty()) << ::testing::PrintToString(Hidden(Out()));
        if (run == 0) first = Snapshot(Out());
    }
    EXPECT_TRUE(Snapshot(Out()) == first) << "the same pages again";
}

// The page folder made a link into the server's folder: a re-export that would fail part-way
// is refused before it writes, and the server's folder keeps the earlier edition whole.
TEST_F(FolderReplacementTest, ALinkToAFolderInsideTheEditionIsRefusedBeforeAnythingIsWritten) {
    ASSERT_EQ(Publish(3, true).status, 0);
    const fs::path server = dir_ / "server";
    fs::create_directories(server);
    fs::rename(Out() / kHtml, server / "html");
    fs::create_directory_symlink(server / "html", Out() / kHtml);
    const std::map<std::string, std::string> before = Snapshot(server);
    ASSERT_FALSE(before.empty());
    // The converter's first run writes a different first page; its second fails.
    const fs::path real = converter_;
    converter_ = dir_.Write("failing-converter",
                            "#!/bin/sh\ncd '" + dir_.path().string() +
                                "'\nn=$(cat calls 2>/dev/null || echo 0); n=$((n + 1)); echo $n > calls\n"
                                "[ $n -ge 2 ] && exit 1\n'" + real.string() +
                                "' \"$@\" || exit 1\nprintf 'second run' >> \"$6\"\n");
    fs::permissions(converter_, fs::perms::owner_all);
    const web::Outcome outcome = Publish(3, true);
    EXPECT_NE(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot write " + Out().string() + " (" + (Out() / kHtml).string() +
                                  " is a link to a folder)"),
              std::string::npos)
        << outcome.output;
    EXPECT_FALSE(fs::exists(dir_ / "calls")) << "the converter ran";
    EXPECT_TRUE(fs::is_symlink(Out() / kHtml));
    EXPECT_TRUE(Snapshot(server) == before) << "the server's folder changed";
    EXPECT_TRUE(Hidden(dir_.path()).empty()) << ::testing::PrintToString(Hidden(dir_.path()));
}

// A killed run's work folder with a share mounted in it (and a link out of it) is swept by the
// next run down to the mount point: the share's files and the linked folder's stay.
TEST_F(FolderReplacementTest, TheSweepOfAKilledRunStopsAtAMountPointAndALink) {
    const fs::path stale = dir_ / ".out.K1lled.tmp";
    ASSERT_EQ(mounts_.Tmpfs(stale / "share", kShareBytes), "");
    dir_.Write(".out.K1lled.tmp/share/other.txt", "the server's own file");
    dir_.Write(".out.K1lled.tmp/1.htm", "left by a killed run");
    dir_.Write("elsewhere/kept.txt", "not the run's");
    fs::create_directory_symlink(dir_ / "elsewhere", stale / "link");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const web::Outcome outcome = PublishHtml();
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(web::ReadFile(stale / "share/other.txt"), "the server's own file");
    EXPECT_EQ(mounts_.MountPoints(), std::vector<fs::path>{stale / "share"});
    EXPECT_FALSE(fs::exists(stale / "1.htm"));
    EXPECT_FALSE(fs::exists(stale / "link"));
    EXPECT_EQ(web::ReadFile(dir_ / "elsewhere/kept.txt"), "not the run's");
}

}  // namespace
