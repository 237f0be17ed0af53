// The production tools under the mouse, on copies of sample pages: an area dragged in online
// display-ad mode is exported as JPEG and PDF beside each other; a dragged area is rasterized
// after the question is answered; a URI link is placed and later filled in continuous URL mode,
// read back with qpdf; a typed URL holding ")", "\" and a line break is that URI exactly; a
// failed ".bak" copy leaves the PDF alone; logged areas and links are production log lines; a
// book served over HTTP is never edited.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/settings.h>

#include <deque>
#include <fstream>
#include <regex>

#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/production/ScriptedHost.h"
#include "tests/ui/testing/ArrivingMouse.h"

namespace {

using namespace page_testing;
using MFC_Controls::ProductionTool;
using page_testing::ScriptedHost;

// The URIs of the first page's links, one a line, as qpdf reads them (JSON-decoded).
std::string QpdfUris(const fs::path& file) {
    const std::string script =
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "objs=d['qpdf'][1]\n"
        "page=d['pages'][0]['object']\n"
        "annots=objs['obj:'+page]['value'].get('/Annots',[])\n"
        "if isinstance(annots,str): annots=objs['obj:'+annots]['value']\n"
        "for a in annots:\n"
        "    v=objs['obj:'+a]['value'] if isinstance(a,str) else a\n"
        "    u=v.get('/A',{}).get('/URI')\n"
        "    if u is not None: print(json.dumps(u[2:] if u.startswith('u:') else u))\n";
    return varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(file.string()) +
                                     " | python3 -c " + varolis::testing::ShellQuote(script));
}

std::string Lines(const fs::path& file) { return varolis::testing::ScratchDir::Read(file); }

class ProductionTools : public ::testing::Test {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("qpdf", "python3", "pdftotext");
        fs::create_directories(scratch / "BOOK26");
        file = scratch / "BOOK26" / "white.pdf";
        fs::copy_file(kWhitePages, file);
        host.logPath = (scratch / "BOOK26" / "production.log").string();
        host.commentPath = (scratch / "BOOK26" / "production.cmt").string();
        Show(file);
    }
    void TearDown() override { control().SetPage(nullptr); }

    void Show(const fs::path& path) {
        control().SetPage(nullptr);
        doc = std::make_unique<OpenDocument>(path);
        control().SetPage(doc->Page(0));
        control().SetZoom(1.0);
        control().SetProductionHost(&host);
        page_testing::Grab(control());
    }
    PdfCtrl& control() { return *frame->control; }
    wxPoint Screen(double x, double y) {
        const v5r::Point client = control().PageToDevicePoint({x, y});
        return control().ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y)));
    }
    // Drags from one corner of a page rectangle (PDF units) to the other with the mouse.
    // A press at the place of the last one within the double-click time is a double click: the
    // next drag starts once that time has passed, as a person's does.
    void Drag(const v5r::Rect& area) {
        const auto doubleClick =
            std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC));
        varolis::testing::PumpUntil(
            [&] { return std::chrono::steady_clock::now() - lastUp >= doubleClick; },
            "the double-click time after the last drag");
        mouse.Drag(Screen(area.x, area.y + area.height), Screen(area.x + area.width, area.y));
        lastUp = std::chrono::steady_clock::now();
    }

    std::chrono::steady_clock::time_point lastUp;
    varolis::testing::ScratchDir scratch;
    fs::path file;
    std::unique_ptr<OpenDocument> doc;
    FrameHolder frame;
    ScriptedHost host;
    // Each step of a drag reaches the control before the next is sent.
    varolis::testing::ArrivingMouse mouse{*frame->control};
};

const v5r::Rect kArea(72, 560, 300, 150);

TEST_F(ProductionTools, TheRubberBandIsDrawnOverThePageWhileDragging) {
    host.tool = ProductionTool::kRasterizeLogging;
    host.yes = false;
    mouse.MoveTo(Screen(kArea.x, kArea.y + kArea.height));
    mouse.Down();
    mouse.MoveTo(Screen(kArea.x + kArea.width, kArea.y));
    const wxImage during = Grab(control());
    mouse.Up();
    const wxImage after = Grab(control());
    const v5r::Point corner = control().PageToDevicePoint({kArea.x + kArea.width / 2, kArea.y + kArea.height});
    const int x = static_cast<int>(corner.x);
    int changed = 0;
    for (int y = static_cast<int>(corner.y) - 2; y <= static_cast<int>(corner.y) + 2; ++y) {
        changed += during.GetRed(x, y) != after.GetRed(x, y) || during.GetGreen(x, y) != after.GetGreen(x, y);
    }
    EXPECT_GT(changed, 0) << "the band's top edge shows while the button is down and goes after";
    EXPECT_EQ(host.asked, std::vector<std::string>{"Do you wish to log this selection to be rasterized?"});
    EXPECT_FALSE(fs::exists(host.logPath)) << "No was answered";
}

TEST_F(ProductionTools, OnlineDisplayAdWritesTheJpegAndThePdfBesideIt) {
    host.tool = ProductionTool::kOnlineDisplayAd;
    // The folder's name holds ".jpg": only the final extension is replaced.
    fs::create_directories(scratch / "ads.jpg.d");
    host.answers = {(scratch / "ads.jpg.d" / "ad.jpg").string()};
    Drag(kArea);
    EXPECT_TRUE(host.told.empty()) << host.told.front();
    EXPECT_TRUE(fs::exists(scratch / "ads.jpg.d" / "ad.jpg"));
    ASSERT_TRUE(fs::exists(scratch / "ads.jpg.d" / "ad.pdf"));
    EXPECT_TRUE(varolis::testing::QpdfChecks(scratch / "ads.jpg.d" / "ad.pdf"));
    EXPECT_EQ(PdfCtrl::PdfPathOf("/books/a.jpg.old/ad.JPG"), "/books/a.jpg.old/ad.pdf");
    EXPECT_EQ(PdfCtrl::PdfPathOf("/books/a.jpg.old/ad"), "/books/a.jpg.old/ad.pdf");
}

TEST_F(ProductionTools, RasterizingADraggedAreaSavesIt) {
    host.tool = ProductionTool::kRasterize;
    Drag(kArea);
    EXPECT_TRUE(host.told.empty()) << host.told.front();
    EXPECT_EQ(host.asked, std::vector<std::string>{"Do you wish to rasterize selection?"});
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    EXPECT_EQ(varolis::testing::RunTool("grep -c startxref " + varolis::testing::ShellQuote(file.string())), "2\n");
}

TEST_F(ProductionTools, LoggedAreasAndLinksAreLinesOfTheProductionLog) {
    const std::string original = Lines(file);
    host.tool = ProductionTool::kRasterizeLogging;
    Drag(kArea);
    host.tool = ProductionTool::kUrlLogging;
    host.answers = {"https://example.com/logged"};
    Drag(kArea);
    // An address left empty is still a URI action, with an empty address.
    host.answers = {""};
    Drag(kArea);
    const std::string log = Lines(host.logPath);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(log.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << log;
    const std::string& first = lines[0];
    EXPECT_TRUE(first.starts_with("0000|RAS|")) << log;
    EXPECT_TRUE(first.ends_with("||")) << log;
    const std::regex link(R"(000[01]\|URL\|([0-9.]+\|){4}<</Type /Annot /Subtype /Link /Rect \[([0-9.]+ ){3}[0-9.]+\] )"
                          R"(/C \[0 0 1\] /Border \[0 0 1\] /A << /S /URI /URI \((.*)\) >> >>\|)");
    std::smatch logged;
    ASSERT_TRUE(std::regex_match(lines[1], logged, link)) << lines[1];
    EXPECT_EQ(logged[3], "https://example.com/logged");
    ASSERT_TRUE(std::regex_match(lines[2], logged, link)) << lines[2];
    EXPECT_EQ(logged[3], "");
    // The numbers are the dragged area in page units, two decimals.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(first.c_str(), "0000|RAS|%lf|%lf|%lf|%lf|", &x1, &y1, &x2, &y2), 4) << first;
    EXPECT_NEAR(x1, kArea.x, 2);
    EXPECT_NEAR(y1, kArea.y, 2);
    EXPECT_NEAR(x2, kArea.x + kArea.width, 2);
    EXPECT_NEAR(y2, kArea.y + kArea.height, 2);
    EXPECT_EQ(Lines(file), original) << "logging leaves the PDF alone";
}

TEST_F(ProductionTools, AUriLinkIsPlacedAndFilledInLater) {
    host.tool = ProductionTool::kUrl;
    host.answers = {"https://example.com/ads?a=1"};
    Drag(kArea);
    EXPECT_TRUE(host.told.empty()) << host.told.front();
    EXPECT_EQ(QpdfUris(file), "\"https://example.com/ads?a=1\"\n");
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));

    // Continuous URL mode: an empty link first, its address asked when the page is left.
    host.tool = ProductionTool::kContinuousUrl;
    const v5r::Rect lower(72, 200, 200, 60);
    Drag(lower);
    EXPECT_TRUE(control().HasPendingLinks());
    host.answers = {"https://example.com/second"};
    control().AddLinkAnnotation();
    EXPECT_FALSE(control().HasPendingLinks());
    EXPECT_EQ(QpdfUris(file), "\"https://example.com/ads?a=1\"\n\"https://example.com/second\"\n");
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
}

// The page comes from a real web server: every tool that would change the PDF says why it
// cannot, and the server sees reads only, no ".bak" copy and no log line is made.
TEST_F(ProductionTools, ABookOpenedOverHttpIsNeverEdited) {
    VAROLIS_REQUIRE_PROGRAMS("nginx");
    varolis::testing::NginxServer server;
    const fs::path served = server.Put("BOOK26/white.pdf", Lines(file));
    const std::string before = Lines(served);
    Show(server.Url("BOOK26/white.pdf"));
    ASSERT_NE(control().GetShownPage(), nullptr);
    ASSERT_TRUE(doc->document.IsUrl());
    const std::string localOnly = "URL placement function requires LOCAL or LAN access (ie. not HTTP)";
    const std::string webBook =
        "This book was opened from a web address, so its PDF files cannot be changed. Open the book from a "
        "local or LAN folder to use the production tools.";
    const struct {
        ProductionTool tool;
        bool click;
        std::string told;
    } cases[] = {
        {ProductionTool::kUrl, false, localOnly},
        {ProductionTool::kContinuousUrl, false, localOnly},
        {ProductionTool::kUrlLogging, false, localOnly},
        {ProductionTool::kRasterize, false, webBook},
        {ProductionTool::kDisplayAdLinking, true, webBook},
    };
    for (const auto& c : cases) {
        host.told.clear();
        host.answers = {"https://example.com/"};
        host.tool = c.tool;
        if (c.click) {
            mouse.Click(Screen(kArea.x + 10, kArea.y + 10));
        } else {
            Drag(kArea);
        }
        EXPECT_EQ(host.told, std::vector<std::string>{c.told}) << static_cast<int>(c.tool);
    }
    EXPECT_EQ(Lines(served), before);
    EXPECT_FALSE(fs::exists(served.string() + ".bak"));
    EXPECT_FALSE(fs::exists(host.logPath));
    const std::vector<varolis::testing::ServedRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& request : requests) {
        EXPECT_TRUE(request.method == "GET" || request.method == "HEAD") << request.method;
    }
}

TEST_F(ProductionTools, ATypedUrlCannotBreakOutOfItsString) {
    host.tool = ProductionTool::kUrl;
    const std::string typed = "https://x.example/a) /S /JavaScript /JS (app.alert(1)\\\nb";
    host.answers = {typed};
    Drag(kArea);
    EXPECT_TRUE(host.told.empty()) << host.told.front();
    EXPECT_EQ(QpdfUris(file), "\"https://x.example/a) /S /JavaScript /JS (app.alert(1)\\\\\\nb\"\n");
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    EXPECT_EQ(varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(file.string()) +
                                        " | grep -c JavaScript || true"),
              "1\n")
        << "the words are inside the URI string only";
}

TEST_F(ProductionTools, ALinearisedFileIsCopiedWholeBeforeItsFirstChange) {
    const fs::path linear = scratch / "BOOK26" / "yellow.pdf";
    fs::copy_file(kBooks / "yel26" / "yellow" / "yellow_lin.pdf", linear);
    const std::string original = Lines(linear);
    Show(linear);
    ASSERT_TRUE(doc->document.IsLinearRoad());
    host.tool = ProductionTool::kUrl;
    host.answers = {"https://example.com/one"};
    Drag(kArea);
    EXPECT_TRUE(host.told.empty()) << host.told.front();
    EXPECT_EQ(Lines(fs::path(linear.string() + ".bak")), original);
    EXPECT_NE(Lines(linear), original);
    EXPECT_EQ(QpdfUris(linear).find("https://example.com/one") != std::string::npos, true);
}

TEST_F(ProductionTools, AFailedBackupCopyStopsTheToolBeforeThePdfIsTouched) {
    const fs::path linear = scratch / "BOOK26" / "yellow.pdf";
    fs::copy_file(kBooks / "yel26" / "yellow" / "yellow_lin.pdf", linear);
    // A folder where the copy should go: the copy cannot take its place.
    fs::create_directories(linear.string() + ".bak");
    const std::string original = Lines(linear);
    Show(linear);
    host.tool = ProductionTool::kUrl;
    host.answers = {"https://example.com/one"};
    Drag(kArea);
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_EQ(host.told[0], "The backup copy " + linear.string() + ".bak could not be made, so the PDF was not changed.");
    EXPECT_EQ(Lines(linear), original);
    EXPECT_FALSE(fs::exists(host.logPath));
}

// A page with two articles, a display ad and a filler, and a note of a display ad that was not
// found on the page.
fs::path WriteAdPage(const fs::path& folder) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [10 0 R 12 0 R] >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/Resources << /Font << /F1 6 0 R >> >> /Annots [20 0 R] /B [11 0 R 13 0 R] >>");
    pdf.AddStream(5, "", "BT /F1 18 Tf 320 350 Td (Harbour Marine 555-0190) Tj ET\n");
    pdf.Add(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Add(10, "<< /Type /Thread /F 11 0 R /I << /Title (** DISPLAY AD **) >> >>");
    pdf.Add(11, "<< /Type /Bead /T 10 0 R /N 11 0 R /V 11 0 R /P 3 0 R /R [300 300 500 400] >>");
    pdf.Add(12, "<< /Type /Thread /F 13 0 R /I << /Title (** FILLER **) >> >>");
    pdf.Add(13, "<< /Type /Bead /T 12 0 R /N 13 0 R /V 13 0 R /P 3 0 R /R [60 500 250 600] >>");
    pdf.Add(20, "<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] /T (** DISPLAY AD NOT FOUND **) "
                "/Contents (** NAME **\\rHarbour Marine\\r** PHONE **\\r555-0190) >>");
    pdf.SetTrailer("/Root 1 0 R");
    const fs::path path = folder / "ads.pdf";
    std::ofstream(path, std::ios::binary) << pdf.Build();
    return path;
}

// The first page's notes as "title@x,y" from qpdf, one a line.
std::string QpdfNotes(const fs::path& file) {
    const std::string script =
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "objs=d['qpdf'][1]\n"
        "page=d['pages'][0]['object']\n"
        "for a in objs['obj:'+page]['value'].get('/Annots',[]):\n"
        "    v=objs['obj:'+a]['value']\n"
        "    if v.get('/Subtype')=='/Text': print('%s@%.0f,%.0f'%(v['/T'][2:],v['/Rect'][0],v['/Rect'][1]))\n";
    return varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(file.string()) +
                                     " | python3 -c " + varolis::testing::ShellQuote(script));
}

TEST_F(ProductionTools, ADisplayAdNoteIsAttachedToTheClickedAd) {
    const fs::path ads = WriteAdPage(scratch / "BOOK26");
    Show(ads);
    host.tool = ProductionTool::kDisplayAdLinking;
    const auto click = [this](double x, double y) {
        mouse.Click(Screen(x, y));
    };
    click(150, 550);
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_EQ(host.told[0], "The article you chose is labled \"** FILLER **\".  You must choose a ** Display Ad ** "
                            "article or check the pdf to correct the article title.");
    click(550, 100);
    ASSERT_EQ(host.told.size(), 2u);
    EXPECT_TRUE(host.told[1].starts_with("There is not a ** DISPLAY AD ** article at this point."));
    EXPECT_EQ(QpdfNotes(ads), "** DISPLAY AD NOT FOUND **@20,20\n");

    click(400, 350);
    EXPECT_EQ(host.told.size(), 2u);
    EXPECT_EQ(QpdfNotes(ads), "** TEXT **@400,348\n");
    EXPECT_TRUE(varolis::testing::QpdfChecks(ads));
    ASSERT_EQ(host.linked.size(), 1u);
    EXPECT_EQ(host.linked[0].x, 300);
}

TEST_F(ProductionTools, ACommentIsAppendedWithTheOneBasedPageNumber) {
    host.tool = ProductionTool::kComment;
    host.answers = {"Logo is blurred"};
    mouse.Click(Screen(300, 400));
    EXPECT_EQ(Lines(host.commentPath), "Page: 1 - Logo is blurred\n");
}

}  // namespace
