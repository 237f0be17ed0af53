// The turns runs of varolis-publish take: a run that replaces a folder takes turns with every run
// inside it, however deep, both ways round; two runs of one user over one folder meet on the
// same lock whatever becomes of another user's file under the lock file's name; and a run whose
// turn cannot be taken says so in the program's words. A run is held at a known point by a
// converter that waits for the test before its first page.
#include "export/ExportLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/export/FileLocks.h"
#include "tests/export/PublishFixture.h"
#include "tests/export/PublishProcess.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScopedVariable.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScopedVariable;

constexpr auto kLimit = std::chrono::seconds(180);

class ExportLockTest : public web::PublishTest {
protected:
    ExportLockTest() {
        // Until the test releases it, the converter says it is held and waits; then it and
        // every later call convert as the fixture's converter does.
        const fs::path real = converter_;
        std::ostringstream script;
        script << "#!/bin/sh\nDIR='" << dir_.path().string() << "'\n"
               << "if [ ! -e \"$DIR/released\" ]; then\n  touch \"$DIR/held\"\n"
               << "  while [ ! -e \"$DIR/released\" ]; do sleep 0.05; done\nfi\n"
               << "exec '" << real.string() << "' \"$@\"\n";
        converter_ = dir_.Write("held-converter", script.str());
        fs::permissions(converter_, fs::perms::owner_all);
    }

    std::string Marker(const char* name) const { return (dir_ / name).string(); }

    // An edition of the first page into the folder: kind 7 (HTML) needs no converter, kind 3
    // (Flash 2.x) goes through the held one.
    std::vector<std::string> Edition(const fs::path& out, const char* kind) const {
        std::vector<std::string> argv = {VAROLIS_PUBLISH_PROGRAM, "--pdf", Pdf(), "--out",
                                         out.string()};
        argv.insert(argv.end(), {"--kind", kind, "--first", "0", "--last", "0", "--zoom", "0:300"});
        argv.insert(argv.end(), {"--templates", (dir_ / "Templates").string(), "--converter",
                                 converter_.string(), "--webshot", webshot_.string()});
        return argv;
    }

    std::string Pdf() const { return (dir_ / "book/s01.pdf").string(); }

    std::vector<std::string> SectionText(const fs::path& root, const std::string& key) const {
        return {VAROLIS_PUBLISH_PROGRAM, "--pdf",  Pdf(), "--group", "2", "--section-text",
                root.string(),           "--key1", key,   "--kind",  "7", "--force"};
    }

    // Starts the run and waits until its converter is held.
    std::unique_ptr<web::PublishProcess> StartHeld(const std::vector<std::string>& argv) {
        fs::remove(Marker("held"));
        fs::remove(Marker("released"));
        auto run = std::make_unique<web::PublishProcess>(argv);
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (!fs::exists(Marker("held")) && run->Running() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(fs::exists(Marker("held"))) << "the converter was not reached\n"
                                                << run->Output();
        return run;
    }

    void Release() const { dir_.Write("released", ""); }

    // Starts the run and expects it to wait for a turn that another run holds.
    static std::unique_ptr<web::PublishProcess> StartWaiting(const std::vector<std::string>& argv,
                                                             const std::string& what) {
        auto run = std::make_unique<web::PublishProcess>(argv);
        web::PublishProcess& started = *run;
        EXPECT_TRUE(web::WaitForLockWait(
            started.Pid(), [&started] { return started.Running(); }, kLimit))
            << what << " did not wait for its turn\n"
            << started.Output();
        return run;
    }

    static void ExpectDone(web::PublishProcess& run, const std::string& what) {
        EXPECT_EQ(run.Finish(kLimit), 0) << what << "\n" << run.Output();
        EXPECT_NE(run.Output().find(" Done\n"), std::string::npos) << what << "\n" << run.Output();
    }

    std::string FirstKey(const fs::path& root) const {
        const std::string text = web::ReadFile(root / "002section.out");
        return text.substr(0, text.find('|'));
    }
};

// An edition replaces the folder that holds a section text's root two levels down and another
// edition one level down. The runs inside it started while it runs wait for it, and what they
// write stands at the end; the other way round, an edition inside the folder holds up the one
// that replaces the folder, and its files stand in the new folder.
TEST_F(ExportLockTest, RunsInsideAFolderAnEditionReplacesTakeTurnsWithIt) {
    const fs::path nest = dir_ / "pub/NEST";
    const fs::path root = nest / "a/b";
    const web::Outcome first = web::Run(SectionText(root, "OLD"));
    ASSERT_EQ(first.status, 0) << first.output;

    std::unique_ptr<web::PublishProcess> outer = StartHeld(Edition(nest, "3"));
    std::unique_ptr<web::PublishProcess> text =
        StartWaiting(SectionText(root, "NEW"), "the section text");
    std::unique_ptr<web::PublishProcess> inner =
        StartWaiting(Edition(nest / "a/edition", "7"), "the inner edition");
    Release();
    ExpectDone(*outer, "the edition of the folder");
    ExpectDone(*text, "the section text inside it");
    ExpectDone(*inner, "the edition inside it");
    EXPECT_EQ(FirstKey(root), "NEW");
    EXPECT_TRUE(fs::is_regular_file(nest / "a/edition/html/1.asp"))
        << ::testing::PrintToString(web::ListTree(nest));
    EXPECT_TRUE(fs::is_regular_file(nest / "html/1.asp"))
        << ::testing::PrintToString(web::ListTree(nest));

    std::unique_ptr<web::PublishProcess> held = StartHeld(Edition(nest / "a/flash", "3"));
    std::unique_ptr<web::PublishProcess> replacing =
        StartWaiting(Edition(nest, "7"), "the edition of the folder");
    Release();
    ExpectDone(*held, "the edition inside the folder");
    ExpectDone(*replacing, "the edition of the folder");
    EXPECT_TRUE(fs::is_regular_file(nest / "a/flash/html/1.asp"))
        << ::testing::PrintToString(web::ListTree(nest));
    EXPECT_EQ(FirstKey(root), "NEW");
}

// In a shared folder with the sticky bit, another user's private file stands under the lock
// file's name while a run takes the folder's turn; the other user (or a cleaner) then removes
// it. A second run of the user into the folder still waits for the first.
TEST_F(ExportLockTest, AnotherUsersLockFileThatGoesLeavesTheRunsOnOneLock) {
    VAROLIS_REQUIRE_PEER(::geteuid() == 0, "root, to give a lock file to another user");
    constexpr uid_t kOther = 65534;
    const fs::path shared = dir_ / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path planted = dir_.Write("shared/.varolis-publish.lock", "someone else's lock");
    ASSERT_EQ(::chown(planted.c_str(), kOther, kOther), 0);
    fs::permissions(planted, fs::perms(0600));

    std::unique_ptr<web::PublishProcess> edition = StartHeld(Edition(shared / "edition", "3"));
    fs::remove(planted);
    std::unique_ptr<web::PublishProcess> text =
        StartWaiting(SectionText(shared, "NEW"), "the section text");
    Release();
    ExpectDone(*edition, "the edition");
    ExpectDone(*text, "the section text");
    EXPECT_EQ(FirstKey(shared), "NEW");
}

// A user whose cache folder cannot be made has no lock file of the user's own: every run is
// refused, whatever stands under the lock file's name, and says which folder it cannot write
// in the program's words, never naming a function.
TEST_F(ExportLockTest, ARunWithoutALockFileOfTheUsersOwnIsRefusedInTheProgramsWords) {
    const fs::path notAFolder = dir_.Write("not-a-folder", "");
    const ScopedVariable cache("XDG_CACHE_HOME", notAFolder.string());
    const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    dir_.Write("frag/top.htm",
               "<table><tr><td class=x><a href=\"c.asp?heading=A\">A</a></td></tr></table>\n");
    const fs::path root = dir_ / "root";
    fs::create_directories(root);
    fs::create_symlink(dir_ / "other.txt", root / ExportLock::kFileName);
    const struct {
        const char* what;
        std::vector<std::string> argv;
        fs::path written;
    } runs[] = {
        {"section text", SectionText(root, "A"), root},
        {"web edition", Edition(root, "7"), root},
        {"popular headings",
         {VAROLIS_PUBLISH_PROGRAM, "--pdf", Pdf(), "--popular-headings", root.string(),
          "--heading-file", (dir_ / "frag/top.htm").string()},
         root / "bo00htm/000/topcat"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const web::Outcome outcome = web::Run(run.argv);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_TRUE(
            web::HasLine(outcome.output, "varolis-publish: cannot write " + run.written.string() +
                                             " (no lock file of the user's own can be made in "
                                             "the user's cache folder)"))
            << outcome.output;
        EXPECT_EQ(outcome.output.find("::"), std::string::npos) << outcome.output;
    }
}

}  // namespace
