// Runs of the Flash exports beyond the plain edition: the 3.x hotspots and the viewer, the
// failures and warnings of the frame, the 2.x size control, Flash files of an earlier run, and
// a cancelled export.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "export/WebEditionExport.h"
#include "pdf/content/page/PdfPageExport.h"
#include "support/core/MD5.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/export/PublishFixture.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScratchDir;
using web::HasLine;
using web::Lines;

const std::string kChecks = (varolis::testing::SourceDir() / "tests/export/web_checks.py").string();

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f", value);
    return text;
}

class FlashRunTest : public web::PublishTest {
protected:
    // Device rectangle at zoom 1 of a PDF rectangle of the fixture's pages, as "%0.1f" texts.
    static std::vector<std::string> Mapped(double x1, double y1, double x2, double y2) {
        return {Fixed(x1), Fixed(792 - y2), Fixed(x2 - x1), Fixed(y2 - y1)};
    }

    // The rectangles qpdf reads from the file: key "Rect" or "R" and object number.
    std::map<std::string, std::vector<double>> QpdfRects() {
        const web::Outcome rects = web::Run({kChecks, "rects", (dir_ / "book/s01.pdf").string()});
        EXPECT_EQ(rects.status, 0) << rects.output;
        std::map<std::string, std::vector<double>> found;
        for (const std::string& line : Lines(rects.output)) {
            std::istringstream in(line);
            std::string key, object;
            in >> key >> object;
            std::vector<double> values;
            for (double v; in >> v;) values.push_back(v);
            found[key + " " + object] = values;
        }
        return found;
    }

};

TEST_F(FlashRunTest, Flash3xHotspotsLieWhereTheNullDeviceMapsThePdfRectangles) {
    ASSERT_EQ(Publish(6, false).status, 0);
    const std::string xml = web::ReadFile(Html(false) / "1.xml");
    auto rects = QpdfRects();
    const auto box = [&](const std::string& key) {
        const std::vector<double>& r = rects.at(key);
        const std::vector<std::string> m = Mapped(r[0], r[1], r[2], r[3]);
        return "x=\"" + m[0] + "\" y=\"" + m[1] + "\" w=\"" + m[2] + "\" h=\"" + m[3] + "\"";
    };
    const std::string web = "http://example.com/a?x=1&y=2";
    const std::string md5 = CMD5Checksum::GetMD5(web.data(), static_cast<std::uint32_t>(web.size()));
    EXPECT_NE(xml.find("<url " + box("Rect 40") + " thumb=\"thumb\\" + md5 +
                       ".jpg\" dest=\"http://example.com/a?x=1^y=2\" />"),
              std::string::npos)
        << xml;
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "thumb" / (md5 + ".jpg")));
    EXPECT_NE(xml.find("<url " + box("Rect 41") + " dest=\"MAILTO:sales@example.com?subject=a&amp;b\" />"),
              std::string::npos)
        << xml;
    // A phone number is an outside address too: no logging, no thumbnail.
    EXPECT_NE(xml.find("<url " + box("Rect 47") + " dest=\"tel:+15550102030\" />"), std::string::npos)
        << xml;
    // The display ad's area is the bead of page 3 mapped at zoom 1.
    const std::vector<double>& ad = rects.at("R 31");
    const std::vector<std::string> adBox = Mapped(ad[0], ad[1], ad[2], ad[3]);
    EXPECT_NE(xml.find("<popup " + box("Rect 44") + " dest=\"3\" destX=\"" + adBox[0] + "\" destY=\"" +
                       adBox[1] + "\" destW=\"" + adBox[2] + "\" destH=\"" + adBox[3] + "\" />"),
              std::string::npos)
        << xml;
    // The word at the point 10 right of and 10 below the destination's corner, inside the
    // article around it.
    std::smatch xref;
    ASSERT_TRUE(std::regex_search(
        xml, xref,
        std::regex("<xref " + box("Rect 43") +
                   R"re( dest="2" destX="([0-9.]+)" destY="([0-9.]+)" destW="([0-9.]+)" destH="([0-9.]+)" />)re")))
        << xml;
    const std::vector<double>& listing = rects.at("R 32");
    EXPECT_GE(std::stod(xref[1]), listing[0]);
    EXPECT_GE(std::stod(xref[2]), 792 - listing[3]);
    EXPECT_GT(std::stod(xref[3]), 0);
    EXPECT_LE(std::stod(xref[2]) + std::stod(xref[4]), 792 - listing[1] + 1);
    // No hotspot for the javascript: address or the link without destination; the address
    // with markup is written as text.
    EXPECT_EQ(xml.find("javascript"), std::string::npos);
    EXPECT_EQ(xml.find("<script"), std::string::npos);
    EXPECT_NE(xml.find("&lt;script&gt;alert(9)"), std::string::npos);
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), 11);
}

// A web page on 127.0.0.1 that a one-page section links to.
class WebThumbnailTest : public FlashRunTest {
protected:
    WebThumbnailTest()
        : server_([](const varolis::testing::HttpRequest&, varolis::testing::HttpConnection& connection) {
              connection.Send(varolis::testing::HttpReply(
                  200, {"Content-Type: text/html"},
                  "<html><body style='background:#20c020'><h1>Plumbing</h1></body></html>"));
              connection.Close();
          }) {
        varolis::testing::PdfFixture pdf;
        pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R] >>");
        pdf.AddStream(4, "", "");
        pdf.Add(5, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [72 680 200 700] /A << /S /URI /URI (" +
                       Url() + ") >> >>");
        pdf.SetTrailer("/Root 1 0 R");
        dir_.Write("book/s01.pdf", pdf.Build());
    }

    std::string Url() const { return server_.Url("/plumbing.htm"); }
    fs::path Thumbnail() const {
        const std::string url = Url();
        return Html(false) / "thumb" /
               (CMD5Checksum::GetMD5(url.data(), static_cast<std::uint32_t>(url.size())) + ".jpg");
    }

    varolis::testing::InProcessHttpServer server_;
};

TEST_F(WebThumbnailTest, WithoutAToolNamedTheBuildTreeDrawsTheLinkedPageWithItsOwnAdapter) {
    VAROLIS_REQUIRE_PROGRAMS("wkhtmltoimage");
    webshot_.clear();
    const web::Outcome outcome = Publish(6, false);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("thumbnail"), std::string::npos) << outcome.output;
    EXPECT_GE(server_.RequestCount(), 1u);
    ASSERT_TRUE(fs::is_regular_file(Thumbnail()));
    // 160 by 120, as the layout asks: the JPEG's frame header holds height then width.
    const std::string jpeg = web::ReadFile(Thumbnail());
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[frame + at]); };
    EXPECT_EQ(byte(5) * 256 + byte(6), 120);
    EXPECT_EQ(byte(7) * 256 + byte(8), 160);
    EXPECT_NE(web::ReadFile(Html(false) / "1.xml").find(" thumb=\"thumb\\" + Thumbnail().filename().string() + "\""),
              std::string::npos);
}

TEST_F(WebThumbnailTest, AThumbnailThatFailsIsReportedAndThePageNamesNone) {
    std::ofstream(webshot_, std::ios::trunc) << "#!/bin/sh\nexit 1\n";
    const web::Outcome outcome = Publish(6, false);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(HasLine(outcome.output, "Warning: Adobe Page Index=1 : (cnt=1) : No thumbnail of the linked web page " + Url()))
        << outcome.output;
    EXPECT_FALSE(fs::exists(Thumbnail()));
    const std::string xml = web::ReadFile(Html(false) / "1.xml");
    EXPECT_EQ(xml.find("thumb="), std::string::npos) << xml;
    EXPECT_NE(xml.find(" dest=\"" + Url() + "\" />"), std::string::npos) << xml;
}

// Display ads marked by a note of "RIGHT" or "LEFT" on the facing pages 2 and 3 (labels from
// 1): the first page links to the ad on the right page (100 300 300 500) and to the one on the
// left page (112 300 212 500). On the spread, 1224 by 792, the right page's ad reaches from
// its mirror image about the spread's middle to its own right edge, the left page's from its
// own left edge to its mirror image.
class SideMarkedAdTest : public FlashRunTest {
protected:
    SideMarkedAdTest() {
        varolis::testing::PdfFixture pdf;
        pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [20 0 R 21 0 R] >>");
        pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
        pdf.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Annots [40 0 R 41 0 R] >>");
        pdf.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /B [31 0 R] /Annots [51 0 R] >>");
        pdf.Add(5, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /B [30 0 R] /Annots [50 0 R] >>");
        pdf.AddStream(9, "", "0.9 0.1 0.1 rg 100 300 200 200 re f\n");
        pdf.Add(20, "<< /Type /Thread /F 30 0 R /I << /Title (** DISPLAY AD **) >> >>");
        pdf.Add(21, "<< /Type /Thread /F 31 0 R /I << /Title (** DISPLAY AD **) >> >>");
        pdf.Add(30, "<< /Type /Bead /T 20 0 R /P 5 0 R /R [100 300 300 500] /N 30 0 R /V 30 0 R >>");
        pdf.Add(31, "<< /Type /Bead /T 21 0 R /P 4 0 R /R [112 300 212 500] /N 31 0 R /V 31 0 R >>");
        pdf.Add(40, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [72 680 200 700] "
                    "/Dest [5 0 R /XYZ 150 450 0] >>");
        pdf.Add(41, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [72 640 200 660] "
                    "/Dest [4 0 R /XYZ 150 450 0] >>");
        pdf.Add(50, "<< /Type /Annot /Subtype /Text /Rect [100 480 120 500] /T (RIGHT) /Contents () >>");
        pdf.Add(51, "<< /Type /Annot /Subtype /Text /Rect [112 480 132 500] /T (LEFT) /Contents () >>");
        pdf.SetTrailer("/Root 1 0 R");
        dir_.Write("book/s01.pdf", pdf.Build());
    }
};

TEST_F(SideMarkedAdTest, The3xPopupShowsTheAdMirroredOnItsSpread) {
    const web::Outcome outcome = Publish(6, false, {"--last", "0"});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::string xml = web::ReadFile(Html(false) / "1.xml");
    EXPECT_NE(xml.find(" dest=\"2\" destX=\"312.0\" destY=\"292.0\" destW=\"600.0\" destH=\"200.0\" />"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find(" dest=\"1\" destX=\"112.0\" destY=\"292.0\" destW=\"1000.0\" destH=\"200.0\" />"),
              std::string::npos)
        << xml;
}

// The 1.x and 2.x pages hand the pop-up the spread's size and the ad's area at the page's
// zoom: the same shares of the spread as above.
TEST_F(SideMarkedAdTest, The1xAnd2xDisplayAdLinksGiveTheAdMirroredOnItsSpread) {
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        const web::Outcome outcome = Publish(kind, false, {"--last", "0"});
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const std::string page = web::ReadFile(Html(false) / "1.asp");
        const std::regex call(R"(\\', ([0-9.]+), ([0-9.]+), ([0-9.]+), ([0-9.]+), ([0-9.]+), ([0-9.]+)\);return false)");
        std::vector<std::vector<double>> calls;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), call); it != std::sregex_iterator(); ++it) {
            std::vector<double> values;
            for (int i = 1; i <= 6; ++i) values.push_back(std::stod((*it)[i]));
            calls.push_back(values);
        }
        ASSERT_EQ(calls.size(), 2u) << page;
        // Shares of the spread's width and height: x, y, width, height of each ad.
        const double expected[2][4] = {{312.0 / 1224, 292.0 / 792, 600.0 / 1224, 200.0 / 792},
                                       {112.0 / 1224, 292.0 / 792, 1000.0 / 1224, 200.0 / 792}};
        for (std::size_t c = 0; c < 2; ++c) {
            const std::vector<double>& v = calls[c];
            ASSERT_GT(v[0], 0);
            ASSERT_GT(v[1], 0);
            EXPECT_NEAR(v[0] / v[1], 1224.0 / 792, 0.01) << "the spread, not one page";
            EXPECT_NEAR(v[2] / v[0], expected[c][0], 0.005) << c;
            EXPECT_NEAR(v[3] / v[1], expected[c][1], 0.005) << c;
            EXPECT_NEAR(v[4] / v[0], expected[c][2], 0.005) << c;
            EXPECT_NEAR(v[5] / v[1], expected[c][3], 0.005) << c;
        }
    }
}

TEST_F(FlashRunTest, Flash3xSectionXmlListsEveryPageWithItsSide) {
    ASSERT_EQ(Publish(6, true).status, 0);
    const std::vector<std::string> lines = Lines(web::ReadFile(Html(true) / "section.xml"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "<section version=\"2\" name =\"Plumbers &amp; &lt;Roofers&gt;\" pages=\"4\" width=\"800\" "
              "height=\"1035\" altOnly=\"false\" altFlip=\"true\" color=\"0xFFFFFF\" >");
    EXPECT_EQ(lines[1], "<p l=\"1\" f=\"r\" />");
    EXPECT_EQ(lines[2], "<p l=\"2\" f=\"l\" />");
    // A label that is no file name is written as the name its files have.
    EXPECT_EQ(lines[4], "<p l=\"__x_4\" f=\"l\" />");
    for (const char* file : {"__x_4.xml", "__x_4.jpg", "__x_4.swf"})
        EXPECT_TRUE(fs::is_regular_file(Html(true) / file)) << file;
    EXPECT_EQ(lines[5], "</section>");
    // In the preview edition outside addresses keep their '&'.
    EXPECT_NE(web::ReadFile(Html(true) / "1.xml").find("dest=\"http://example.com/a?x=1&amp;y=2\""),
              std::string::npos);
}

TEST_F(FlashRunTest, TheViewerShowsThePreviewWhereThePageXmlPutsIt) {
    ASSERT_EQ(Publish(6, true).status, 0);
    const fs::path shot = dir_ / "viewer.png";
    const web::Outcome run = web::Run(
        {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--allow-file-access-from-files",
         "--enable-logging=stderr", "--v=0", "--hide-scrollbars", "--window-size=900,700",
         "--user-data-dir=" + (dir_ / "chromium").string(), "--screenshot=" + shot.string(),
         "file://" + (Html(true) / "PageCtl.htm").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find(":CONSOLE"), std::string::npos) << run.output;
    const std::string xml = web::ReadFile(Html(true) / "1.xml");
    EXPECT_NE(xml.find("altWidth=\"464\" altHeight=\"600\""), std::string::npos) << xml;
    const web::Outcome compare =
        web::Run({kChecks, "compare", shot.string(), (Html(true) / "1.jpg").string(), "0", "0"});
    ASSERT_EQ(compare.status, 0) << compare.output;
    std::istringstream in(compare.output);
    int difference = -1;
    std::string outside;
    in >> difference >> outside;
    EXPECT_LE(difference, 6) << compare.output;
    EXPECT_EQ(outside, "255,0,255");
}

TEST_F(FlashRunTest, AMissingConverterFailsEveryPageWithItsText) {
    converter_ = dir_ / "no-such-pdf2swf";
    for (int kind : {2, 3, 6}) {
        const web::Outcome outcome = Publish(kind, false);
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_TRUE(HasLine(outcome.output, "BAD RENDER: Render failed for page index 0")) << outcome.output;
        EXPECT_TRUE(
            HasLine(outcome.output, "no SWF file made: " + converter_.string() + " not found."))
            << outcome.output;
    }
}

TEST_F(FlashRunTest, AMissingTemplatesFolderIsAWarningOfEveryCopy) {
    const std::string templates = (dir_ / "no-templates").string();
    const web::Outcome first = Publish(3, true, {"--templates", templates});
    EXPECT_EQ(first.status, 0) << first.output;
    // 2.x copies on the first page only.
    EXPECT_TRUE(HasLine(first.output, "Warning: Adobe Page Index=1 : (cnt=1) : Unable to completely copy src folder contents"))
        << first.output;
    EXPECT_TRUE(HasLine(first.output, "Warning: Adobe Page Index=1 : (cnt=1) : Unable to completely copy code folder contents"));
    EXPECT_FALSE(HasLine(first.output, "Warning: Adobe Page Index=2 : (cnt=1) : Unable to completely copy src folder contents"));
    // 1.x copies at every page; the published edition has no code folder.
    const web::Outcome every = Publish(2, false, {"--templates", templates});
    EXPECT_TRUE(HasLine(every.output, "Warning: Adobe Page Index=3 : (cnt=1) : Unable to completely copy src folder contents"))
        << every.output;
    EXPECT_EQ(every.output.find("code folder"), std::string::npos);
    const web::Outcome viewer = Publish(6, false, {"--templates", templates});
    EXPECT_TRUE(HasLine(viewer.output, "Warning: Adobe Page Index=1 : (cnt=1) : Unable to completely copy src folder contents"));
}

TEST_F(FlashRunTest, AFlashFileOverTheLimitIsReportedInKilobytes) {
    UseConverter("25=307300");
    const web::Outcome large = Publish(2, false, {"--last", "0"});
    EXPECT_TRUE(HasLine(large.output, "Warning: Adobe Page Index=1 : (cnt=1) : Large SWF file generated:  300K"))
        << large.output;
    UseConverter("25=300000");
    const web::Outcome small = Publish(2, false, {"--last", "0"});
    EXPECT_EQ(small.output.find("Large SWF"), std::string::npos) << small.output;
}

TEST_F(FlashRunTest, OverlayColourMessagesByGeneration) {
    const std::map<int, std::string> messages = {
        {2, "OverlayRGB subtag not supported in Flash 1.x export"},
        {3, "OverlayRGB subtag not supported in Flash 2.x export"},
        {6, "OverlayRGB subtag only partially supported in Flash 3.x export (jpeg preview)"}};
    for (const auto& [kind, message] : messages) {
        const web::Outcome outcome = Publish(kind, false, {"--last", "0", "--overlay", "200,10,10"});
        EXPECT_TRUE(HasLine(outcome.output, message)) << kind << outcome.output;
    }
}

struct SizeCase {
    const char* padding;
    const char* pages;
    std::vector<int> qualities;
    // The converter call (1-based) whose input shows the page replaced by a picture; 0 none.
    int rasterCall;
};

TEST_F(FlashRunTest, Flash2xSizeControlReplacesAndReconvertsAsTheThresholdsSay) {
    const std::vector<SizeCase> cases = {
        // A page without display ads: a picture replaces it, then quality 25 from 409,600 bytes.
        {"75=500000,25=150000", "0", {75, 75, 25}, 2},
        {"75=350000,50=150000", "0", {75, 75, 50}, 2},
        {"75=100000", "0", {75}, 0},
        // A page with a display ad: the ad is probed and replaced, the page never as a whole.
        {"75=350000,50=150000", "3", {75, 75, 50}, 2},
    };
    for (const SizeCase& c : cases) {
        UseConverter(c.padding);
        fs::remove_all(dir_ / "out");
        const web::Outcome outcome = Publish(3, false, {"--first", c.pages, "--last", c.pages});
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(Qualities(), c.qualities) << c.padding << " page " << c.pages;
        for (int call = 1; call <= static_cast<int>(c.qualities.size()); ++call) {
            const fs::path input = dir_ / ("call" + std::to_string(call) + ".pdf");
            const web::Outcome images = web::Run({"pdfimages", "-list", input.string()});
            ASSERT_EQ(images.status, 0) << images.output;
            // pdfimages lists two header lines and one line per image.
            const bool hasPicture = Lines(images.output).size() > 2;
            EXPECT_EQ(hasPicture, call >= c.rasterCall && c.rasterCall != 0)
                << c.padding << " page " << c.pages << " call " << call << images.output;
        }
    }
}

TEST_F(FlashRunTest, FlashFilesOfAnEarlierRunStandOnlyWhileThePdfIsOlder) {
    ASSERT_EQ(Publish(3, false).status, 0);
    const std::size_t first = Qualities().size();
    // Four single pages and the two halves of the spread.
    EXPECT_EQ(first, 6u);
    UseConverter("");
    ASSERT_EQ(Publish(3, false).status, 0);
    // The halves of a spread are always made again; single pages keep their files.
    EXPECT_EQ(Qualities().size(), 2u);
    // A changed PDF file makes every page's Flash file stale. File times are compared in whole
    // seconds, so the Flash files are dated two seconds back; the PDF keeps its real time, so
    // that the files the next run writes are no older than it, however fast that run is.
    for (const auto& file : fs::directory_iterator(Html(false) / "images"))
        fs::last_write_time(file.path(), file.last_write_time() - std::chrono::seconds(2));
    dir_.Write("book/s01.pdf", web::SectionPdf() + "\n");
    UseConverter("");
    ASSERT_EQ(Publish(3, false).status, 0);
    EXPECT_EQ(Qualities().size(), 6u);
}

TEST_F(FlashRunTest, Kind4MakesThe3xEditionFromThe2xFiles) {
    const web::Outcome outcome = Publish(4, false);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(Qualities().size(), 6u) << "the 3.x run converts nothing";
    const std::string xml = web::ReadFile(Html(false) / "1.xml");
    EXPECT_NE(xml.find("<attributes label=\"1\" path=\"images\" width="), std::string::npos) << xml;
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "images" / "1.swf"));
    EXPECT_FALSE(fs::exists(Html(false) / "1.swf"));
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "section.xml"));
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "1.asp"));
}

// Without --converter a program run from its build tree, where no converter is installed,
// converts its pages with the checkout's stand-in.
TEST_F(FlashRunTest, WithoutAConverterGivenTheFlashKindsUseTheStandIn) {
    for (int kind : {2, 3, 4, 6}) {
        SCOPED_TRACE(kind);
        fs::remove_all(dir_ / "out");
        const web::Outcome outcome = web::Run(
            {VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(), "--out",
             (dir_ / "out").string(), "--kind", std::to_string(kind), "--templates",
             (dir_ / "Templates").string(), "--webshot", webshot_.string(), "--last", "0"});
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(outcome.output.find("not found"), std::string::npos) << outcome.output;
        const fs::path swf = Html(false) / (kind == 2 || kind == 3 || kind == 4 ? "images/1.swf" : "1.swf");
        ASSERT_TRUE(fs::is_regular_file(swf)) << outcome.output;
        EXPECT_EQ(web::ReadFile(swf).substr(0, 3), "CWS");
    }
}

// The 3.x pass of kind 4 fails on a page (the earlier edition holds a folder where that page's
// XML file goes): the export's result is the 2.x run's, so the 2.x edition is published alone,
// without any file the 3.x pass wrote (its viewer, section and page files, thumbnails), and
// the 3.x failure is told as a warning that says so.
TEST_F(FlashRunTest, Kind4PublishesThe2xEditionAloneWhenThe3xPassFails) {
    fs::create_directories(Html(false) / "1.xml");
    const web::Outcome outcome = Publish(4, false);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(HasLine(outcome.output, "BAD RENDER: Render failed for page index 0")) << outcome.output;
    EXPECT_TRUE(HasLine(outcome.output, "Warning: Flash 3.x export failed; the Flash 2.x edition is "
                                        "published alone, without its 3.x pages"))
        << outcome.output;
    EXPECT_TRUE(std::regex_search(Lines(outcome.output).back(), std::regex(R"(^\(.+\) Done$)"))) << outcome.output;
    for (const char* file : {"1.asp", "2-DT.asp", "images/1.swf", "images/2.swf"})
        EXPECT_TRUE(fs::is_regular_file(Html(false) / file)) << file;
    for (const char* file : {"2.xml", "3.xml", "section.xml", "PageCtl.asp", "images/readme.txt", "2-TH.jpg"})
        EXPECT_FALSE(fs::exists(Html(false) / file)) << file;
    EXPECT_TRUE(fs::is_directory(Html(false) / "1.xml")) << "the earlier edition's folder stays";
}

// Pages 1 and 2 pair as a spread; a range that starts on its right half still makes the spread
// from its own two pages, and makes nothing of pages outside it.
TEST_F(FlashRunTest, ARunFromTheRightHalfOfASpreadMakesTheSpreadOfItsOwnPages) {
    const web::Outcome flash2 = Publish(3, false, {"--first", "2", "--last", "3"});
    ASSERT_EQ(flash2.status, 0) << flash2.output;
    const std::string spread = web::ReadFile(Html(false) / "2-DT.asp");
    EXPECT_NE(spread.find("&m_url=images/2.swf&"), std::string::npos) << spread;
    EXPECT_NE(spread.find("&m_url_right=images/3.swf&"), std::string::npos) << spread;
    for (const char* swf : {"2.swf", "3.swf", "__x_4.swf"})
        EXPECT_TRUE(fs::is_regular_file(Html(false) / "images" / swf)) << swf;
    fs::remove_all(dir_ / "out");
    const web::Outcome flash1 = Publish(2, false, {"--first", "2", "--last", "2"});
    ASSERT_EQ(flash1.status, 0) << flash1.output;
    EXPECT_EQ(web::ListTree(Html(false) / "images"), (std::vector<std::string>{"2.swf", "3.swf"}));
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "2-DT.asp"));
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "3.asp"));
    EXPECT_FALSE(fs::exists(Html(false) / "__x_4.asp"));
}

// The scale cases of a 2.x spread page: fit page (-1) takes the window's width once, fit
// width (-2) twice, in the page's own script and in the one that measures the window.
TEST_F(FlashRunTest, A2xSpreadFitsThePageToOneWindowWidthAndItsWidthToTwo) {
    ASSERT_EQ(Publish(3, true).status, 0);
    const std::string page = web::ReadFile(Html(true) / "2-DT.htm");
    const std::regex fitPage(R"(if \(m_zoom == -1\) \{[^}]*\})");
    const std::regex fitWidth(R"(else if \(m_zoom == -2\) \{[^}]*\})");
    int cases = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), fitPage); it != std::sregex_iterator(); ++it) {
        ++cases;
        EXPECT_EQ(it->str().find("m_window_width*2"), std::string::npos) << it->str();
        EXPECT_NE(it->str().find("(m_window_width-border2-0.1)"), std::string::npos) << it->str();
    }
    for (auto it = std::sregex_iterator(page.begin(), page.end(), fitWidth); it != std::sregex_iterator(); ++it) {
        ++cases;
        EXPECT_NE(it->str().find("((m_window_width*2)-border2-m_scrollbar-0.1)"), std::string::npos) << it->str();
    }
    EXPECT_EQ(cases, 4);
}

// The transparent picture that the link elements of both generations stretch.
TEST_F(FlashRunTest, BlankGifIsTheWholeTransparentSquare) {
    const unsigned char expected[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x14, 0x00, 0x14, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x14, 0x00, 0x14, 0x00, 0x00, 0x02, 0x11, 0x84, 0x8F, 0xA9, 0xCB, 0xED, 0x0F,
        0xA3, 0x9C, 0xB4, 0xDA, 0x8B, 0xB3, 0xDE, 0xBC, 0xFB, 0xAF, 0x15, 0x00, 0x3B};
    for (int kind : {2, 3}) {
        ASSERT_EQ(Publish(kind, false, {"--last", "0"}).status, 0);
        const fs::path gif = Html(false) / "blank.gif";
        EXPECT_EQ(web::ReadFile(gif), std::string(reinterpret_cast<const char*>(expected), sizeof expected))
            << kind;
        // Every one of its 400 pixels decodes to the transparent colour.
        const web::Outcome pixels = web::Run(
            {"/usr/bin/python3", "-c",
             "import sys; from PIL import Image; i = Image.open(sys.argv[1]); i.load(); "
             "print(i.size, i.getcolors(), i.info.get('transparency'))",
             gif.string()});
        EXPECT_EQ(pixels.output, "(20, 20) [(400, 0)] 0\n") << kind;
    }
}

TEST_F(FlashRunTest, ACancelledExportEndsAfterAWholePage) {
    PdfPageExport::SetSwfConverter(converter_.string());
    Kv::Book book("Book", (dir_ / "book").string(), true);
    Kv::SectionPDF section("Yellow", 4, &book, (dir_ / "book/s01.pdf").string(), "s01.pdf", 0, false);
    Kv::WebEditionExport::Options options;
    options.templatesFolder = (dir_ / "Templates").string();
    Kv::WebEditionExport exporter(section, options);
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    progress->RequestCancel();
    EXPECT_THROW(exporter.ExportFlash2x((dir_ / "out").string(), {{0, 800}}, 0, 3, progress),
                 v5r::AbortException);
    PdfPageExport::SetSwfConverter(PdfPageExport::kDefaultSwfConverter);
    EXPECT_FALSE(progress->IsRunning());
    const std::string page = web::ReadFile(Html(false) / "1.asp");
    EXPECT_TRUE(page.size() > 20 && page.compare(page.size() - 11, 11, "\n</script>\n") == 0);
    EXPECT_TRUE(fs::is_regular_file(Html(false) / "images" / "1.swf"));
    EXPECT_FALSE(fs::exists(Html(false) / "2.asp"));
    for (const std::string& file : web::ListTree(dir_ / "out")) {
        EXPECT_EQ(file.find("temp"), std::string::npos) << file;
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

}  // namespace
