// Runs of varolis-publish that fail part-way or were cut short: the converter's time limit
// ends every process the converter started, a PDF changed on disk during the run ends it, a
// page that fails leaves the earlier edition whole and prints no "Done", published files take
// the modes a web server reads, and what a killed run left beside the edition goes with the
// next run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/export/PublishFixture.h"
#include "tests/export/PublishProcess.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScratchDir;

// Every file under the folder with its bytes.
std::map<std::string, std::string> EditionSnapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : web::ListTree(folder)) {
        if (fs::is_regular_file(folder / name)) files[name] = web::ReadFile(folder / name);
    }
    return files;
}

mode_t PublishedMode(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// True when the process is gone or only a zombie waiting for its new parent to reap it.
bool ConverterChildEnded(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
           text[close + 2] == 'X';
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

class PublishFailures : public web::PublishTest {
protected:
    // A converter that runs the shell lines first; they may end it or hand over to the
    // fixture's converter with: exec "$REAL" "$@".
    void UseWrapper(const std::string& lines) {
        const fs::path real = converter_;
        const fs::path script = dir_ / ("wrapper" + std::to_string(++wrappers_));
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nREAL='" << real.string() << "'\ncd '" << dir_.path().string()
                << "'\n" << lines << "\n";
        }
        fs::permissions(script, fs::perms::owner_all);
        converter_ = script;
    }

    fs::path Out() const { return dir_ / "out"; }

    int wrappers_ = 0;
};

// A converter stopped at the time limit takes the processes it started with it; without the
// option the limit is minutes. The first run, failed, leaves no edition folder.
TEST_F(PublishFailures, TheTimeLimitEndsTheConverterAndWhatItStarted) {
    UseWrapper("sleep 300 & echo $! > child.pid\nexec sleep 300");
    const web::Outcome outcome =
        Publish(3, true, {"--time-limit", "3", "--first", "0", "--last", "0"});
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_NE(outcome.output.find(" did not finish within 3000 ms and was stopped."),
              std::string::npos)
        << outcome.output;
    const std::string pid = web::ReadFile(dir_ / "child.pid");
    ASSERT_FALSE(pid.empty());
    const std::string child = pid.substr(0, pid.find('\n'));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ConverterChildEnded(child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ConverterChildEnded(child)) << "the converter's child " << child << " still runs";
    for (const char* bad : {"0", "-1", "x"}) {
        const web::Outcome refused = Publish(3, true, {"--time-limit", bad});
        EXPECT_EQ(refused.status, 2) << bad << "\n" << refused.output;
    }
}

// A converter that starts a process outside its group (setsid), which waits and then writes
// into the export folder: the time limit ends that process with the converter, before the run
// reports its failure, and nothing is written after the run.
TEST_F(PublishFailures, AConvertersChildThatLeavesItsGroupEndsWithTheRun) {
    fs::create_directories(Out());
    constexpr int kDelay = 4;
    const fs::path late = Out() / "late.txt";
    UseWrapper("setsid sh -c 'echo $$ > escaped.tmp && mv escaped.tmp escaped.pid; sleep " +
               std::to_string(kDelay) + "; echo LATE > \"" + late.string() +
               "\"; exec sleep 3600' &\n"
               "while [ ! -e escaped.pid ]; do sleep 0.05; done\nexec sleep 300");
    const web::Outcome outcome = Publish(3, true, {"--first", "0", "--last", "0", "--time-limit", "2"});
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(" did not finish within 2000 ms and was stopped."), std::string::npos)
        << outcome.output;
    const std::string pid = web::ReadFile(dir_ / "escaped.pid");
    ASSERT_FALSE(pid.empty()) << outcome.output;
    const std::string escaped = pid.substr(0, pid.find('\n'));
    const bool gone = ConverterChildEnded(escaped);
    EXPECT_TRUE(gone) << "the converter's escaped child " << escaped << " still runs";
    // Its write was due kDelay seconds after it wrote its id, which was before the run ended;
    // twice that past the end, it would have come.
    const auto deadline = ended + std::chrono::seconds(2 * kDelay);
    while (!fs::exists(late) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(late)) << "written after the run ended";
    if (!gone) kill(std::stoi(escaped), SIGKILL);
}

// The section's PDF changed on disk while its pages were converted (by a converter that
// touches it and fails): the run holds the document it read to the end, stops with a line
// naming the file, and leaves the earlier edition as it was.
TEST_F(PublishFailures, APdfChangedDuringTheRunEndsItAndKeepsTheEarlierEdition) {
    const std::vector<std::string> range = {"--first", "0", "--last", "3"};
    ASSERT_EQ(Publish(2, true, range).status, 0);
    const std::map<std::string, std::string> before = EditionSnapshot(Out());
    ASSERT_FALSE(before.empty());
    const fs::path pdf = dir_ / "book/s01.pdf";
    UseWrapper("touch '" + pdf.string() + "'\nexit 1");
    const web::Outcome outcome = Publish(2, true, range);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("STOPPED: " + pdf.string() +
                                  " changed on disk while its pages were exported"),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find(" Done"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("Sanitizer"), std::string::npos) << outcome.output;
    EXPECT_TRUE(EditionSnapshot(Out()) == before) << "the earlier edition changed";
}

// A re-export whose second converter run fails (the first page's Flash file, different this
// time, was converted before it; the others stand from the earlier run): the page converted
// never reaches the edition, nothing of the run is left beside it, and "Done" is not said.
TEST_F(PublishFailures, AFailedReExportLeavesTheEarlierEditionWhole) {
    ASSERT_EQ(Publish(3, true).status, 0);
    const std::map<std::string, std::string> before = EditionSnapshot(Out());
    ASSERT_FALSE(before.empty());
    UseWrapper("n=$(cat calls 2>/dev/null || echo 0); n=$((n + 1)); echo $n > calls\n"
               "[ $n -ge 2 ] && exit 1\n"
               "\"$REAL\" \"$@\" || exit 1\nprintf 'second run' >> \"$6\"");
    const web::Outcome outcome = Publish(3, true);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_EQ(outcome.output.find(" Done"), std::string::npos) << outcome.output;
    EXPECT_EQ(web::ReadFile(dir_ / "calls"), "2\n") << outcome.output;
    EXPECT_TRUE(EditionSnapshot(Out()) == before) << "the failed run changed the edition";
    std::vector<std::string> beside;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".out", 0) == 0) beside.push_back(name);
    }
    EXPECT_TRUE(beside.empty()) << ::testing::PrintToString(beside);
}

// A new edition's folders and files take the umask's modes; a file it replaces keeps its own.
TEST_F(PublishFailures, PublishedFilesTakeTheUmasksModesAndReplacedOnesKeepTheirs) {
    const ScopedUmask mask(027);
    ASSERT_EQ(Publish(3, true).status, 0);
    const fs::path html = Out() / "html preview pages";
    EXPECT_EQ(PublishedMode(Out()), 0750u);
    EXPECT_EQ(PublishedMode(html), 0750u);
    std::vector<std::string> swfs;
    for (const std::string& name : web::ListTree(html)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".swf") == 0) {
            swfs.push_back(name);
            EXPECT_EQ(PublishedMode(html / name), 0640u) << name;
        }
    }
    ASSERT_EQ(swfs.size(), 4u) << ::testing::PrintToString(web::ListTree(html));
    EXPECT_EQ(PublishedMode(html / "1.htm"), 0640u);
    fs::permissions(html / swfs[0], fs::perms(0604));
    fs::permissions(html / "1.htm", fs::perms(0604));
    fs::permissions(Out(), fs::perms(0705));
    ASSERT_EQ(Publish(3, true).status, 0);
    EXPECT_EQ(PublishedMode(html / swfs[0]), 0604u);
    EXPECT_EQ(PublishedMode(html / "1.htm"), 0604u);
    EXPECT_EQ(PublishedMode(Out()), 0705u);
}

// What a run killed part-way left beside the edition and inside it (its work folder with the
// edition's copy, a page's temporary) goes with the next run; another writer's and a live
// one's stay.
TEST_F(PublishFailures, TheNextRunSweepsWhatAKilledRunLeft) {
    ASSERT_EQ(Publish(7, true, {"--zoom", "0:612"}).status, 0);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const std::vector<std::string> stale = {".out.K1lled.tmp/html preview pages/1.htm",
                                            "out/html preview pages/.skin.css.K1lled.tmp"};
    for (const std::string& name : stale) {
        dir_.Write(name, "left by a killed run");
        fs::last_write_time(dir_ / name, old);
    }
    fs::last_write_time(dir_ / ".out.K1lled.tmp", old);
    const std::vector<std::string> kept = {".out.Fresh1.tmp", ".other.K1lled.tmp",
                                           "out/html preview pages/.1.htm.Fresh1.tmp"};
    for (const std::string& name : kept) dir_.Write(name, "someone else's");
    fs::last_write_time(dir_ / ".other.K1lled.tmp", old);
    ASSERT_EQ(Publish(7, true, {"--zoom", "0:612"}).status, 0);
    EXPECT_FALSE(fs::exists(dir_ / ".out.K1lled.tmp"));
    EXPECT_FALSE(fs::exists(dir_ / stale[1]));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
}

// Every file of an edition is written into one temporary beside it and renamed: the JPEG files
// of a 3.x edition (previews and thumbnails), the Flash pages and the one-page PDF each hands the
// converter, and the HTML edition's GIF pieces. Never into a temporary of that temporary, which
// a run killed meanwhile would leave where no sweep of the page's name looks.
TEST_F(PublishFailures, EveryFileIsWrittenIntoOneTemporaryOnly) {
    VAROLIS_REQUIRE_PROGRAMS("strace");
    struct Case {
        int kind;
        const char* written;
    };
    for (const Case& c : {Case{6, "jpg"}, Case{3, "swf"}, Case{7, "gif"}}) {
        SCOPED_TRACE(c.written);
        const fs::path trace = dir_ / ("trace-" + std::string(c.written) + ".txt");
        // The leak check of a sanitized build cannot run under a tracer.
        launcher_ = {"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                     "trace=open,openat,creat", "-o", trace.string()};
        const web::Outcome outcome = Publish(c.kind, false);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const std::string opened = web::ReadFile(trace);
        const std::regex temporary(R"(/\.[^/"]+\.)" + std::string(c.written) +
                                   R"(\.[A-Za-z0-9]{6}\.tmp")");
        const std::regex nested(R"("[^"]*\.tmp\.[A-Za-z0-9]{6}\.tmp")");
        EXPECT_TRUE(std::regex_search(opened, temporary))
            << "no " << c.written << " file written through a temporary";
        std::smatch match;
        EXPECT_FALSE(std::regex_search(opened, match, nested)) << match.str();
    }
}

// The lines of a run are printed as they happen: with the converter held on the second page,
// the first page's warnings and the page reached can be read while the run goes on.
TEST_F(PublishFailures, EachLineIsPrintedAsItHappens) {
    const fs::path hold = dir_ / "hold";
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    // Opened for reading and writing, so the open waits for no one and the converter's read
    // waits for the line written below.
    const int release = ::open(hold.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(release, 0);
    UseWrapper("case \"$*\" in *'/.2.swf.'*) [ -e held ] || { : > held; read line < hold; } ;; esac\n"
               "exec \"$REAL\" \"$@\"");
    std::vector<std::string> argv = {
        VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(), "--out", Out().string(),
        "--kind", "3", "--templates", (dir_ / "Templates").string(), "--converter", converter_.string()};
    web::PublishProcess run(argv);
    const bool reached = run.WaitForLine(std::regex("1 of 3 Pages"), std::chrono::seconds(120));
    EXPECT_TRUE(reached) << run.Output();
    EXPECT_TRUE(run.Running());
    EXPECT_TRUE(web::HasLine(run.Output(), "0 of 3 Pages")) << run.Output();
    EXPECT_TRUE(web::HasLine(run.Output(),
                             "Warning: Adobe Page Index=1 : (cnt=1) : Link with no destination encountered"))
        << run.Output();
    ASSERT_EQ(::write(release, "go\n", 3), 3);
    EXPECT_EQ(run.Finish(std::chrono::seconds(300)), 0) << run.Output();
    ::close(release);
    EXPECT_TRUE(fs::exists(dir_ / "held")) << "the converter was not held";
    EXPECT_TRUE(std::regex_search(web::Lines(run.Output()).back(), std::regex(R"(^\(.+\) Done$)")))
        << run.Output();
}

}  // namespace
