// The web-page thumbnail tool: the list of URLs it may fetch, its command line and outcome
// through a stand-in that logs what it gets, and the real adapter (tools/webshotcmd) making a
// thumbnail of a page served by a local nginx.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace fs = std::filesystem;
using varolis::testing::NginxServer;
using varolis::testing::RunProgram;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;
using varolis::testing::SourceDir;
using varolis::testing::ThrownText;

namespace {

// Returns only lines ended by a newline: "a\nb\n" gives a and b, while "a\nb" gives just a. Empty
// lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

}  // namespace

TEST(WebshotList, OnlyAbsoluteWebUrlsGoIntoTheList) {
    struct Case {
        const char* url;
        bool taken;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b=c#d", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"//example.com/", false},
        {"example.com", false},
        {"http://", false},
        {"http:///path", false},
        {"http://example.com/a b", false},
        {"http://example.com/\nfile:///etc/passwd", false},
        {"http://example.com/\r", false},
        {"http://exa\x7fmple.com/", false},
        {"-http://example.com/", false},
    };
    ScratchDir scratch;
    PdfDocument document;
    // Only the list path is set, since writing the list does not involve the program or its work
    // folder.
    document.SetWebshotPaths("", "", (scratch / "batch.txt").string());
    std::vector<std::string> urls;
    std::string expected;
    // One table drives both checks: the predicate for each URL, and the file, which must hold the
    // accepted ones in their given order.
    for (const Case& c : cases) {
        EXPECT_EQ(PdfDocument::IsWebshotUrl(c.url), c.taken) << c.url;
        urls.push_back(c.url);
        if (c.taken) expected += std::string(c.url) + "\n";
    }
    EXPECT_EQ(document.WriteWebshotList(urls), 3u);
    EXPECT_EQ(ScratchDir::Read(scratch / "batch.txt"), expected);
}

namespace {

class WebshotTool : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = scratch_ / "tool.log";
        // The log path and the mode travel in the environment because the command line is itself
        // under test and must not carry anything extra.
        setenv("VAROLIS_STAND_IN_LOG", log_.c_str(), 1);
        document_.SetWebshotPaths((SourceDir() / "tests/pdf/document/stand_in_webshot").string(),
                                  (scratch_ / "work").string(), (scratch_ / "batch.txt").string());
        document_.WriteWebshotList({"http://127.0.0.1:1/"});
    }
    // The environment belongs to the whole test process, so the variables are removed before
    // another test runs. Unsetting the mode is harmless for a test that did not call Run.
    void TearDown() override {
        unsetenv("VAROLIS_STAND_IN_MODE");
        unsetenv("VAROLIS_STAND_IN_LOG");
    }

    // The first size, 1024 by 768, reaches the tool as /bwidth and /bheight; the second, 160 by
    // 120, as /width and /height.
    bool Run(const char* mode) {
        setenv("VAROLIS_STAND_IN_MODE", mode, 1);
        return document_.ExportHtmlThumbnailPreview((scratch_ / "thumb").string(), 1024, 768, 160,
                                                    120);
    }

    ScratchDir scratch_;
    fs::path log_;
    PdfDocument document_;
};

}  // namespace

TEST_F(WebshotTool, TheToolGetsItsCommandLineInTheWorkFolder) {
    ASSERT_TRUE(Run("ok"));
    // The log's first line is the folder the tool ran in, followed by one argument a line. Run
    // passes neither the quality of 75 nor the 4 threads, so these are the document's own values.
    const std::vector<std::string> expected = {(scratch_ / "work").string(),
                                               "/in",
                                               (scratch_ / "batch.txt").string(),
                                               "/out",
                                               (scratch_ / "thumb").string(),
                                               "/width",
                                               "160",
                                               "/height",
                                               "120",
                                               "/bwidth",
                                               "1024",
                                               "/bheight",
                                               "768",
                                               "/quality",
                                               "75",
                                               "/threads",
                                               "4"};
    EXPECT_EQ(Lines(ScratchDir::Read(log_)), expected);
    EXPECT_TRUE(fs::exists(scratch_ / "thumb" / "thumb.jpg"));
    // The work folder is gone after the export, while the output folder stays.
    EXPECT_FALSE(fs::exists(scratch_ / "work"));
}

TEST_F(WebshotTool, AFailingToolIsReported) {
    // A tool that starts but fails gives false, not an exception, and the work folder is removed
    // in this case too.
    EXPECT_FALSE(Run("fail"));
    EXPECT_FALSE(fs::exists(scratch_ / "work"));
}

TEST_F(WebshotTool, AMissingOrUnstartableToolThrows) {
    struct Case {
        fs::path program;
        const char* text;
    };
    // This file exists, so it passes the search for the program and fails only at the launch,
    // which has its own message.
    const fs::path plain = scratch_.Write("plain.txt", "not a program");
    const Case cases[] = {
        {scratch_ / "missing",
         "PdfDocument::ExportHtmlThumbnailPreview() - Could not find Webshot executable."},
        {"", "PdfDocument::ExportHtmlThumbnailPreview() - Could not find Webshot executable."},
        {plain, "PdfDocument::ExportHtmlThumbnailPreview() - Failed to Launch Webshot executable."},
    };
    for (const Case& c : cases) {
        document_.SetWebshotPaths(c.program.string(), (scratch_ / "work").string(),
                                  (scratch_ / "batch.txt").string());
        EXPECT_EQ(ThrownText([&] { Run("ok"); }), c.text) << c.program;
    }
    EXPECT_FALSE(fs::exists(log_));
}

TEST(WebshotSettings, TheDefaultProgramIsTheInstalledAdapter) {
    PdfDocument document;
    EXPECT_EQ(document.GetWebshotProgram(), PdfDocument::DefaultWebshotProgram());
    // Compares just the last part of the path, so the check does not depend on the folder of the
    // installation.
    EXPECT_EQ(fs::path(document.GetWebshotProgram()).filename(), "webshotcmd");
}

namespace {

// The adapter needs wkhtmltoimage able to draw without a display, and Python's imaging library.
std::string AdapterMissing() {
    if (!varolis::testing::OnPath("wkhtmltoimage")) return "wkhtmltoimage is not installed";
    // Python exits with a nonzero status when the import fails. The full path asks the same
    // interpreter that ReadJpeg uses, whatever comes first on PATH.
    if (RunProgram({"/usr/bin/python3", "-c", "import PIL"}) != 0)
        return "python3-pil is not installed";
    return "";
}

// Width, height and the middle pixel's colour of a JPEG file, read back through djpeg.
struct Picture {
    // The zeros remain if djpeg or the script prints nothing usable, so a picture that cannot be
    // read fails the size checks.
    int width = 0;
    int height = 0;
    int red = 0, green = 0, blue = 0;
};

// The PNM output starts with a magic word, width, height and maximum value; splitting four times
// leaves the pixels in parts[4]. At three bytes a pixel, the middle of a 64 by 48 picture starts
// at byte (24 * 64 + 32) * 3 = 4704.
Picture ReadJpeg(const fs::path& file) {
    const std::string script =
        "import sys\n"
        "data=sys.stdin.buffer.read()\n"
        "parts=data.split(maxsplit=4)\n"
        "w,h=int(parts[1]),int(parts[2])\n"
        "px=parts[4][((h//2)*w+w//2)*3:][:3]\n"
        "print(w,h,px[0],px[1],px[2])\n";
    const std::string line = RunTool("djpeg -pnm " + ShellQuote(file.string()) +
                                     " | /usr/bin/python3 -c " + ShellQuote(script));
    Picture picture;
    std::sscanf(line.c_str(), "%d %d %d %d %d", &picture.width, &picture.height, &picture.red,
                &picture.green, &picture.blue);
    return picture;
}

}  // namespace

TEST(WebshotAdapter, MakesAThumbnailOfAServedPageAndKeepsItWhenARerunFails) {
    const std::string missing = AdapterMissing();
    VAROLIS_REQUIRE_PEER(missing.empty(), missing);
    NginxServer server;
    // The red background without a margin fills the page, and the short text sits at the top left,
    // away from the middle pixel that is checked.
    server.Put("page.html",
               "<html><body style='margin:0;background:#ff0000'><p>Directory</p></body></html>");
    ScratchDir scratch;
    // The second line is no web URL. The run must still succeed and make one picture, for the
    // first line alone.
    const fs::path list =
        scratch.Write("batch.txt", server.Url("page.html") + "\nfile:///etc/passwd\n");
    const fs::path out = scratch / "thumbs";
    // The browser window of 640 by 480 and the thumbnail of 64 by 48 have the same shape, so the
    // page shrinks by ten in both directions.
    const std::vector<std::string> argv = {(SourceDir() / "tools/webshotcmd").string(),
                                           "/in",
                                           list.string(),
                                           "/out",
                                           out.string(),
                                           "/width",
                                           "64",
                                           "/height",
                                           "48",
                                           "/bwidth",
                                           "640",
                                           "/bheight",
                                           "480",
                                           "/quality",
                                           "90",
                                           "/threads",
                                           "2"};
    const int status = RunProgram(argv, scratch / "adapter.log");
    // Only a failure whose output mentions the display skips the test; any other one reaches the
    // assertion below, which prints the log.
    if (status != 0 &&
        ScratchDir::Read(scratch / "adapter.log").find("display") != std::string::npos) {
        GTEST_SKIP() << "wkhtmltoimage cannot draw without a display here";
    }
    ASSERT_EQ(status, 0) << ScratchDir::Read(scratch / "adapter.log");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".jpg");
    EXPECT_EQ(files[0].stem().string().size(), 32u);
    const Picture picture = ReadJpeg(files[0]);
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 48);
    // JPEG is lossy, so the colour is checked by limits and not against the exact 255, 0, 0.
    EXPECT_GT(picture.red, 200);
    EXPECT_LT(picture.green, 60);
    EXPECT_LT(picture.blue, 60);
    const std::string first = ScratchDir::Read(files[0]);

    // With the page gone, the same command must fail, yet leave the earlier thumbnail unchanged
    // byte for byte and add no other file beside it.
    fs::remove(server.Root() / "page.html");
    EXPECT_NE(RunProgram(argv, scratch / "adapter.log"), 0);
    EXPECT_EQ(ScratchDir::Read(files[0]), first);
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(out)) count += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(count, 1u);
}

TEST(WebshotAdapter, RefusesABadCommandLine) {
    const std::string missing = AdapterMissing();
    VAROLIS_REQUIRE_PEER(missing.empty(), missing);
    // In order: no arguments, an option without its value, missing sizes, a negative width, a
    // height that is too large, and an unknown option after an otherwise full command line.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"/in"},
        {"/in", "x", "/out", "y"},
        {"/in", "x", "/out", "y", "/width", "-1", "/height", "1", "/bwidth", "1", "/bheight", "1"},
        {"/in", "x", "/out", "y", "/width", "1", "/height", "1", "/bwidth", "1", "/bheight",
         "99999"},
        {"/in", "x", "/out", "y", "/width", "1", "/height", "1", "/bwidth", "1", "/bheight", "1",
         "/bogus", "1"},
    };
    // Copies each case, because the program's path has to be put in front and the table is const.
    for (auto argv : cases) {
        argv.insert(argv.begin(), (SourceDir() / "tools/webshotcmd").string());
        // A bad command line has its own exit status, 2, whereas the failed rerun above only has
        // to be nonzero. The printed size counts the program too, so the cases show as 1, 2, 5,
        // 13, 13 and 15.
        EXPECT_EQ(RunProgram(argv), 2) << argv.size();
    }
}
