// The program's window on an online catalogue served from 127.0.0.1, where one book's pages
// come from a server sending 1 kB a second: while that book downloads (at the start, after a
// click on a link to it, a page or a spread of facing pages of it after a page turn, or a page
// the PDF itself leads to: a spread its notes pair, its own go-to link, its open action), the
// window paints, answers Escape and shows the download's progress; the book's page shows once
// it is in, at a zoom chosen meanwhile, and closing the window meanwhile abandons the download
// without a word.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "pdf/content/page/Page.h"
#include "support/core/MachineInfo.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/OnlineCatalogue.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/view/KvView.h"

namespace {

using namespace std::chrono_literals;
using varolis::testing::BookFile;
using varolis::testing::Catalogue;
using varolis::testing::FileServer;
using varolis::testing::OneKilobyteASecond;
using varolis::testing::PdfFixture;
using varolis::testing::PumpUntil;
using varolis::testing::ServeOptions;

// A page of 300 x 300 points: the fast book's carries a link to the slow book over its middle,
// the slow book's a black square there, its contents padded to more than the 20000 bytes a
// download must have for its progress to show.
std::string BookPdf(bool slow, const std::string& action = "<< /S /URI /URI (app:book=SLOW) >>") {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R") +
                 (slow ? "" : " /Annots [5 0 R]") + " >>");
    f.AddStream(
        4, "",
        slow ? "0 0 0 rg 50 50 200 200 re f\n" + std::string(24'000, ' ') : "0 0 m 1 1 l S\n");
    f.Add(5, "<< /Type /Annot /Subtype /Link /Rect [50 50 250 250] /Border [0 0 0] /A " + action +
                 " >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// 1 byte every 100 ms: a book file takes seconds.
ServeOptions TenBytesASecond() {
    ServeOptions slow;
    slow.trickleBytes = 1;
    slow.tricklePause = 100ms;
    return slow;
}

class OnlineBook : public varolis::testing::SampleFrameTest {
protected:
    // Starts the program on the book of the catalogue in the folder and waits for its first
    // section.
    void Open(const std::string& book, const std::string& folder = "/cat") {
        Start(book, folder);
        ASSERT_TRUE(
            PumpUntil([this] { return !view().IsReadingPlace(); }, "the first section read", 120s));
    }
    // Starts the program on the book; its section is read meanwhile.
    void Start(const std::string& book, const std::string& folder = "/cat") {
        frame = varolis::testing::StartFrame(document, server.Url(folder + "/_bksinst.kva"), book,
                                             "Pages", wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (frame) {
            PumpUntil([this] { return !view().IsReadingPlace(); }, "the book read to its end",
                      120s);
        }
        SampleFrameTest::TearDown();
    }
    std::string BookCode() { return view().GetSection()->GetBook()->GetCode(); }
    MFC_Controls::PdfCtrl& pdf() { return *view().GetPageControl(); }
    // Clicks the page at a point in page units.
    void ClickPage(double x, double y) {
        const v5r::Point client = pdf().PageToDevicePoint({x, y});
        ClickAt(
            pdf().ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y))));
    }
    // The colour in the middle of the page as the screen shows it.
    wxColour MiddleOfThePage() { return ColourAt({150, 150}); }
    // The colour at a point in page units as the screen shows it.
    wxColour ColourAt(v5r::Point point) {
        const wxImage picture = varolis::testing::GrabWindow(pdf());
        const v5r::Point device = pdf().PageToDevicePoint(point);
        return varolis::testing::PixelAt(picture, static_cast<int>(device.x),
                                         static_cast<int>(device.y));
    }

    int Progress() { return view().GetBannerStrip()->GetProgressPos(); }
    // Serves a two-page book at 1 KB/s, opens it and asks for page 2 (F6 unless told how): the
    // page is read on the worker while the window answers, and shows once it is in.
    void TurnToAPageThatDownloads(const std::string& pdf,
                                  const std::function<void()>& ask = nullptr) {
        server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
        server.Put("/cat/SLOW05/SLOW05.kvb", BookFile());
        server.Put("/cat/SLOW05/pages/book.pdf", pdf, OneKilobyteASecond());
        Open("SLOW");
        ASSERT_EQ(view().GetPageIndex(), 0);
        EXPECT_EQ(MiddleOfThePage(), *wxWHITE);

        const int progress = Progress();
        if (ask) {
            ask();
        } else {
            mouse.Char(WXK_F6);
        }
        PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == 1; },
                  "the page asked for");
        ASSERT_TRUE(view().IsReadingPlace()) << "the page asked for should be read on the worker";
        ExpectAnswersWhileReading(progress);
        EXPECT_EQ(view().GetPageIndex(), 0);

        ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the page read", 120s));
        EXPECT_EQ(view().GetPageIndex(), 1);
        EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
    }

    // While the download runs: its progress on the bar beyond where it stood before, and the
    // window answering as below.
    void ExpectAnswersWhileReading(int progressBefore, const wxColour& shown = *wxWHITE) {
        PumpUntil([&] { return Progress() > progressBefore || !view().IsReadingPlace(); },
                  "the download's progress on the bar");
        EXPECT_GT(Progress(), progressBefore);
        EXPECT_LT(Progress(), 100);
        ExpectAnswersWhileReading(shown);
    }
    // While the read runs: the window painted, Escape and the page's menu answered, the page
    // shown before, whose middle is of the colour, painted again.
    void ExpectAnswersWhileReading(const wxColour& shown = *wxWHITE) {
        ExpectPaintWhileReading(pdf());
        ExpectEscapeWhileReading();
        ExpectMenuWhileReading();
        EXPECT_EQ(MiddleOfThePage(), shown);
        EXPECT_TRUE(view().IsReadingPlace()) << "the download ended before the window was tried";
    }
    // A paint of the window asked for is done while the read goes on: it does not wait for the
    // download.
    void ExpectPaintWhileReading(wxWindow& window) {
        int paints = 0;
        const auto painted = [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        };
        window.Bind(wxEVT_PAINT, painted);
        window.Refresh(false);
        PumpUntil([&] { return paints > 0; }, "a paint while the download runs");
        window.Unbind(wxEVT_PAINT, painted);
        EXPECT_TRUE(view().IsReadingPlace()) << "the paint waited for the download";
    }
    // The page's menu opens on a right click at menuAt and closes on Escape.
    void ExpectMenuWhileReading() {
        bool opened = false;
        bool closed = false;
        const auto open = [&opened](wxMenuEvent& event) {
            opened = true;
            event.Skip();
        };
        const auto close = [&closed](wxMenuEvent& event) {
            closed = true;
            event.Skip();
        };
        pdf().Bind(wxEVT_MENU_OPEN, open);
        pdf().Bind(wxEVT_MENU_CLOSE, close);
        // Runs inside the menu's own loop, once the menu is up.
        wxTimer escape;
        escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!opened) return;
            escape.Stop();
            mouse.Char(WXK_ESCAPE);
        });
        escape.Start(20);
        const v5r::Point corner = pdf().PageToDevicePoint(menuAt);
        const wxPoint at =
            pdf().ClientToScreen(wxPoint(static_cast<int>(corner.x), static_cast<int>(corner.y)));
        mouse.MouseMove(at.x, at.y);
        page_testing::PageFrame::Settle();
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpUntil([&] { return closed; }, "the page's menu opened and closed");
        escape.Stop();
        pdf().Unbind(wxEVT_MENU_OPEN, open);
        pdf().Unbind(wxEVT_MENU_CLOSE, close);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(view().IsReadingPlace()) << "the menu waited for the download";
    }
    void ExpectEscapeWhileReading() {
        v5r::MachineInfo_for_Windows machine;
        machine.IsEscapePressed();
        mouse.KeyDown(WXK_ESCAPE);
        PumpUntil([&] { return machine.IsEscapePressed(); }, "Escape handled");
        mouse.KeyUp(WXK_ESCAPE);
        PumpUntil([&] { return !machine.IsEscapePressed(); }, "Escape released");
    }
    // Closes the window as its close box does while the download runs: it goes at once,
    // abandoning the download, with no message and without ending the program.
    void ExpectCloseAbandonsTheDownload(const varolis::testing::TrickleCount& count) {
        PumpUntil([&] { return count.underWay > 0 || !view().IsReadingPlace(); },
                  "the page's contents under way");
        ASSERT_TRUE(view().IsReadingPlace()) << "the download ended before the window was closed";
        const wxWeakRef<KvFrame> closed(frame);
        frame->Close();
        frame = nullptr;
        PumpUntil([&] { return !closed; }, "the window closed");
        PumpUntil([&] { return count.cut > 0; },
                  "the slow download abandoned by the server's client");
        EXPECT_EQ(KvApp::Get().GetView(), nullptr);
    }

    FileServer server;
    // Where the page's menu is asked for, in page units: near the page's corner, or where the
    // page shows at the zoom of the test.
    v5r::Point menuAt{20, 280};
};

TEST_F(OnlineBook, TheWindowAnswersWhileABookDownloadsAndShowsItsPageOnceItIsIn) {
    server.Put("/cat/_bksinst.kva", Catalogue({{"Fast Book", "FAST05"}, {"Slow Book", "SLOW05"}}));
    server.Put("/cat/FAST05/FAST05.kvb", BookFile());
    server.Put("/cat/SLOW05/SLOW05.kvb", BookFile());
    server.Put("/cat/FAST05/pages/book.pdf", BookPdf(false));
    server.Put("/cat/SLOW05/pages/book.pdf", BookPdf(true), OneKilobyteASecond());
    Open("FAST");
    ASSERT_EQ(BookCode(), "FAST");
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);

    const int progress = Progress();
    ClickPage(150, 150);
    ASSERT_TRUE(view().IsReadingPlace()) << "the link should start reading the slow book";
    ExpectAnswersWhileReading(progress);
    EXPECT_EQ(BookCode(), "FAST");

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the slow book read", 120s));
    EXPECT_EQ(BookCode(), "SLOW");
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
}

// Two pages: the first blank, the second the black square with its long contents, which
// arrive only when that page is read. A linked first page has a link over its middle to the
// second page.
std::string TwoPagesPdf(bool linked = false) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.Add(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R ") +
                 (linked ? "/Annots [7 0 R] " : "") + ">>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>");
    f.AddStream(5, "", "0 0 m 1 1 l S\n");
    f.AddStream(6, "", "0 0 0 rg 50 50 200 200 re f\n" + std::string(24'000, ' '));
    if (linked) {
        f.Add(7,
              "<< /Type /Annot /Subtype /Link /Rect [50 50 250 250] /Border [0 0 0] "
              "/A << /S /URI /URI (app:page=2) >> >>");
    }
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

std::string LinearBookPdf() {
    varolis::testing::ScratchDir scratch;
    const auto plain = scratch.Write("plain.pdf", TwoPagesPdf());
    const auto linear = scratch / "linear.pdf";
    varolis::testing::RunTool("qpdf --linearize --object-streams=disable --stream-data=preserve " +
                              varolis::testing::ShellQuote(plain.string()) + " " +
                              varolis::testing::ShellQuote(linear.string()) + " || test $? = 3");
    return varolis::testing::ScratchDir::Read(linear);
}

TEST_F(OnlineBook, TheWindowAnswersWhileAPageDownloadsAndShowsItOnceItIsIn) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    TurnToAPageThatDownloads(LinearBookPdf());
}

TEST_F(OnlineBook, TheWindowAnswersWhileAPageOfAPlainFileDownloadsAndShowsItOnceItIsIn) {
    TurnToAPageThatDownloads(TwoPagesPdf());
}

// A link to another page of the section shown: that page is read on the worker while the
// window answers, and shows once it is in.
TEST_F(OnlineBook, ALinkToAPageOfTheShownSectionReadsItWhileTheWindowAnswers) {
    TurnToAPageThatDownloads(TwoPagesPdf(true), [&] { ClickPage(150, 150); });
}

// The first page's link leads to the other section of the book, a PDF file of its own: that
// section is read on the worker while the window answers, and its page shows once it is in.
TEST_F(OnlineBook, ALinkToAnotherSectionOfTheBookReadsItWhileTheWindowAnswers) {
    server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
    server.Put("/cat/SLOW05/SLOW05.kvb",
               BookFile() + "** Section4.0 **\r\nMore|1|pages\\more.pdf|1\r\n");
    server.Put("/cat/SLOW05/pages/book.pdf",
               BookPdf(false, "<< /S /GoToR /F (more.pdf) /D [0 /Fit] >>"));
    server.Put("/cat/SLOW05/pages/more.pdf", BookPdf(true), OneKilobyteASecond());
    Open("SLOW");
    ASSERT_EQ(view().GetSection()->GetName(), "Pages");
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);

    const int progress = Progress();
    ClickPage(150, 150);
    ASSERT_TRUE(view().IsReadingPlace()) << "the link should start reading the other section";
    ExpectAnswersWhileReading(progress);
    EXPECT_EQ(view().GetSection()->GetName(), "Pages");

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the section read", 120s));
    EXPECT_EQ(view().GetSection()->GetName(), "More");
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
}

// Four pages of one size: a blank first page, on the right as a book's first page is, then a
// spread of a left and a right page, each with a black square in its middle, then a blank left
// page alone. The spread's right page's contents are long and arrive only when that page is
// read.
std::string SpreadPdf() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 9 0 R] /Count 4 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 7 0 R >>");
    f.Add(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 8 0 R >>");
    f.AddStream(6, "", "0 0 m 1 1 l S\n");
    f.AddStream(7, "", "0 0 0 rg 50 50 200 200 re f\n");
    f.AddStream(8, "", "0 0 0 rg 50 50 200 200 re f\n" + std::string(24'000, ' '));
    f.Add(9, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class OnlineSpread : public OnlineBook {
protected:
    // Serves the book of a spread at 1 KB/s and opens it on its first page.
    void SetUp() override {
        OnlineBook::SetUp();
        server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
        server.Put("/cat/SLOW05/SLOW05.kvb", BookFile());
        server.Put("/cat/SLOW05/pages/book.pdf", SpreadPdf(), OneKilobyteASecond());
        Open("SLOW");
        ASSERT_EQ(view().GetPageIndex(), 0);
        // At fit width, as facing pages show, the page's top is scrolled away.
        menuAt = {20, 150};
    }
    void ClickFacing() { Click(*view().GetButton(KvView::kFacing)); }
    // Types the page's label into the page box and waits for the page to show.
    void TurnByLabel(const std::string& label, std::int32_t page) {
        Click(*view().GetPageBox());
        mouse.Text(label.c_str());
        mouse.Char(WXK_RETURN);
        ASSERT_TRUE(
            PumpUntil([&] { return !view().IsReadingPlace() && view().GetPageIndex() == page; },
                      "page " + label + " read", 120s));
    }
    // Pages 2 and 4 typed into the page box, facing pages turned on over page 4, then Back: the
    // view is on page 4 again without facing pages, and Back next leads to the spread of pages
    // 2 and 3, whose right page is not in yet.
    void BackToTheLastPageWithFacingOn() {
        TurnByLabel("2", 1);
        TurnByLabel("4", 3);
        ClickFacing();
        ASSERT_TRUE(PumpUntil([&] { return view().GetHistory().Live().facingPages == 1; },
                              "facing pages on"));
        Click(*view().GetButton(KvView::kBack));
        ASSERT_TRUE(
            PumpUntil([&] { return view().GetPageIndex() == 3 && !view().IsReadingPlace(); },
                      "back to the last page without facing pages"));
    }
    // Once the spread is asked for: its pages are read on the worker while the window answers
    // and shows the page of the colour it showed, and the spread shows once both are in.
    void ExpectTheSpreadOnceRead(int progress, std::int32_t shownPage, const wxColour& shown) {
        ASSERT_TRUE(view().IsReadingPlace()) << "the spread should be read on the worker";
        ExpectAnswersWhileReading(progress, shown);
        EXPECT_EQ(view().GetPageIndex(), shownPage);

        ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the spread read", 120s));
        EXPECT_EQ(view().GetPageIndex(), 1);
        EXPECT_EQ(view().GetHistory().Live().facingPages, 1);
        ASSERT_TRUE(pdf().GetPage() && pdf().GetPage()->IsDoubleTruck()) << "the spread shown";
        EXPECT_EQ(MiddleOfThePage(), *wxBLACK) << "the left page";
        EXPECT_EQ(ColourAt(pdf().RightPageToSpreadPoint(150, 150)), *wxBLACK) << "the right page";
    }
};

// Facing pages on, the next page is a spread.
TEST_F(OnlineSpread, TheWindowAnswersWhileASpreadTurnedToDownloadsAndShowsItOnceBothAreIn) {
    ClickFacing();
    ASSERT_TRUE(
        PumpUntil([&] { return view().GetHistory().Live().facingPages == 1; }, "facing pages on"));
    ASSERT_EQ(view().GetPageIndex(), 0);
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);

    const int progress = Progress();
    mouse.Char(WXK_F6);
    PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == 1; },
              "the next page asked for");
    ExpectTheSpreadOnceRead(progress, 0, *wxWHITE);
}

// On the spread's left page, facing pages turned on.
TEST_F(OnlineSpread, TheWindowAnswersWhileTheSpreadOfFacingPagesDownloadsAndShowsItOnceBothAreIn) {
    mouse.Char(WXK_F6);
    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace() && view().GetPageIndex() == 1; },
                          "the left page read", 120s));
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);

    const int progress = Progress();
    ClickFacing();
    ExpectTheSpreadOnceRead(progress, 1, *wxBLACK);
}

// The spread's left page seen without facing pages, then the last page, where facing pages are
// turned on: stepped back to with the Back button, the spread's right page is read on the
// worker.
TEST_F(OnlineSpread, BackToASpreadWhoseRightPageIsNotInReadsItWhileTheWindowAnswers) {
    ASSERT_NO_FATAL_FAILURE(BackToTheLastPageWithFacingOn());
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);

    const int progress = Progress();
    Click(*view().GetButton(KvView::kBack));
    PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == 1; },
              "the spread stepped back to");
    ExpectTheSpreadOnceRead(progress, 3, *wxWHITE);
}

// Zoomed in while Back reads the spread it steps to: the zoom records a place of its own, so
// the step is dropped and the view keeps the page at the zoom the user chose last.
TEST_F(OnlineSpread, AZoomWhileBackReadsItsSpreadStaysOnThePageZoomed) {
    ASSERT_NO_FATAL_FAILURE(BackToTheLastPageWithFacingOn());

    Click(*view().GetButton(KvView::kBack));
    PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == 1; },
              "the spread stepped back to");
    ASSERT_TRUE(view().IsReadingPlace()) << "the spread should be read on the worker";
    const double before = pdf().GetScale();
    Click(*view().GetButton(KvView::kZoomIn));
    const double zoomed = pdf().GetScale();
    ASSERT_GT(zoomed, before) << "the zoom taken while the spread downloads";
    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the spread read", 120s));
    EXPECT_EQ(view().GetPageIndex(), 3);
    EXPECT_DOUBLE_EQ(pdf().GetScale(), zoomed);
}

// Zoomed in while the next page downloads: the window answers, and the page shows at the new
// zoom once it is in.
TEST_F(OnlineBook, AZoomWhileAPageDownloadsHoldsForThePageThatShowsOnceItIsIn) {
    server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
    server.Put("/cat/SLOW05/SLOW05.kvb", BookFile());
    server.Put("/cat/SLOW05/pages/book.pdf", TwoPagesPdf(), OneKilobyteASecond());
    Open("SLOW");
    ASSERT_EQ(view().GetPageIndex(), 0);
    const double before = pdf().GetScale();

    mouse.Char(WXK_F6);
    PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == 1; },
              "the next page asked for");
    ASSERT_TRUE(view().IsReadingPlace()) << "the next page should be read on the worker";
    Click(*view().GetButton(KvView::kZoomIn));
    const double zoomed = pdf().GetScale();
    EXPECT_GT(zoomed, before) << "the zoom taken while the page downloads";
    ExpectPaintWhileReading(pdf());
    ExpectEscapeWhileReading();
    ExpectMenuWhileReading();
    EXPECT_TRUE(view().IsReadingPlace()) << "the download ended before the window was tried";

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the page read", 120s));
    EXPECT_EQ(view().GetPageIndex(), 1);
    EXPECT_DOUBLE_EQ(pdf().GetScale(), zoomed);
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
}

TEST_F(OnlineBook, TheWindowAnswersWhileItsFirstSectionDownloadsAtTheStart) {
    server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
    server.Put("/cat/SLOW05/SLOW05.kvb", BookFile());
    server.Put("/cat/SLOW05/pages/book.pdf", BookPdf(true), OneKilobyteASecond());
    Start("SLOW");
    ASSERT_TRUE(view().IsReadingPlace()) << "the first section should be read on the worker";
    PumpUntil([&] { return Progress() > 0 || !view().IsReadingPlace(); },
              "the download's progress on the bar");
    EXPECT_GT(Progress(), 0);
    EXPECT_LT(Progress(), 100);
    ExpectPaintWhileReading(view());
    ExpectEscapeWhileReading();
    EXPECT_TRUE(view().IsReadingPlace()) << "the download ended before the window was tried";

    ASSERT_TRUE(
        PumpUntil([&] { return !view().IsReadingPlace(); }, "the first section read", 120s));
    EXPECT_EQ(BookCode(), "SLOW");
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
}

// Closing the window while a download runs: at the start, while another book, or a page of a
// plain or a linearised file downloads.
TEST_F(OnlineBook, ClosingTheWindowWhileADownloadRunsAbandonsItQuietly) {
    const struct {
        const char* what;
        std::string (*pdf)();
        const char* start;
        int key;     // pressed once the first book is shown; 0 for none
        bool click;  // the link to the slow book clicked once the first book is shown
    } cases[] = {
        {"the first section at the start", [] { return BookPdf(true); }, "SLOW", 0, false},
        {"another book", [] { return BookPdf(true); }, "FAST", 0, true},
        {"a page of a plain file", [] { return TwoPagesPdf(); }, "SLOW", WXK_F6, false},
        {"a page of a linearised file", LinearBookPdf, "SLOW", WXK_F6, false},
    };
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    // Every case's catalogue is served from its own folder, all put before the first request.
    std::vector<std::shared_ptr<varolis::testing::TrickleCount>> counts;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = "/cat" + std::to_string(i);
        counts.push_back(std::make_shared<varolis::testing::TrickleCount>());
        // The page's long contents: a reply that lasts long after the window is closed.
        counts.back()->longerThan = 20'000;
        ServeOptions slow = OneKilobyteASecond();
        slow.trickleCount = counts.back();
        server.Put(folder + "/_bksinst.kva",
                   Catalogue({{"Fast Book", "FAST05"}, {"Slow Book", "SLOW05"}}));
        server.Put(folder + "/FAST05/FAST05.kvb", BookFile());
        server.Put(folder + "/SLOW05/SLOW05.kvb", BookFile());
        server.Put(folder + "/FAST05/pages/book.pdf", BookPdf(false));
        server.Put(folder + "/SLOW05/pages/book.pdf", cases[i].pdf(), slow);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string folder = "/cat" + std::to_string(i);
        if (c.key || c.click) {
            Open(c.start, folder);
            if (c.key) mouse.Char(c.key);
            if (c.click) ClickPage(150, 150);
        } else {
            Start(c.start, folder);
        }
        PumpUntil([&] { return view().IsReadingPlace(); }, "the download started");
        ExpectCloseAbandonsTheDownload(*counts[i]);
        if (HasFatalFailure()) return;
        document.reset();
    }
}

// A catalogue served without the record that says it is read over the network, or with one
// that says it is not: its books still come from the server, so the first section at the
// start, a switch of book and a page turn are read on the worker while the window paints and
// answers Escape, and closing the window abandons the read.
TEST_F(OnlineBook, ACatalogueThatDoesNotSayItIsOnlineIsReadOnTheWorkerAllTheSame) {
    const struct {
        const char* what;
        const char* records;
    } catalogues[] = {
        {"no record", ""},
        {"a LAN record", "** Protocol2 **\r\nLAN\r\n** Official2 **\r\nTRUE\r\n"},
    };
    const struct {
        const char* what;
        std::string (*pdf)();
        const char* start;
        int key;     // pressed once the first book is shown; 0 for none
        bool click;  // the link to the slow book clicked once the first book is shown
    } roads[] = {
        {"the first section at the start", [] { return BookPdf(true); }, "SLOW", 0, false},
        {"another book", [] { return BookPdf(true); }, "FAST", 0, true},
        {"a page turn", [] { return TwoPagesPdf(); }, "SLOW", WXK_F6, false},
    };
    struct Run {
        std::string what;
        std::string folder;
        std::size_t road;
        std::shared_ptr<varolis::testing::TrickleCount> count;
    };
    // Every run's catalogue is served from its own folder, all put before the first request.
    std::vector<Run> runs;
    for (const auto& catalogue : catalogues) {
        for (std::size_t road = 0; road < std::size(roads); ++road) {
            Run run{std::string(catalogue.what) + ", " + roads[road].what,
                    "/cat" + std::to_string(runs.size()), road,
                    std::make_shared<varolis::testing::TrickleCount>()};
            run.count->longerThan = 20'000;
            ServeOptions slow = OneKilobyteASecond();
            slow.trickleCount = run.count;
            server.Put(
                run.folder + "/_bksinst.kva",
                Catalogue({{"Fast Book", "FAST05"}, {"Slow Book", "SLOW05"}}, catalogue.records));
            server.Put(run.folder + "/FAST05/FAST05.kvb", BookFile());
            server.Put(run.folder + "/SLOW05/SLOW05.kvb", BookFile());
            server.Put(run.folder + "/FAST05/pages/book.pdf", BookPdf(false));
            server.Put(run.folder + "/SLOW05/pages/book.pdf", roads[road].pdf(), slow);
            runs.push_back(std::move(run));
        }
    }
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const auto& road = roads[run.road];
        if (road.key || road.click) {
            Open(road.start, run.folder);
            ASSERT_EQ(BookCode(), road.start);
            if (road.key) mouse.Char(road.key);
            if (road.click) ClickPage(150, 150);
        } else {
            Start(road.start, run.folder);
        }
        PumpUntil([&] { return view().IsReadingPlace(); }, "the slow read under way");
        ASSERT_TRUE(view().IsReadingPlace()) << "the slow read should run on the worker";
        ExpectPaintWhileReading(view());
        ExpectEscapeWhileReading();
        ExpectCloseAbandonsTheDownload(*run.count);
        if (HasFatalFailure()) return;
        document.reset();
    }
}

// The book's file asks for a newer program: it is read on the worker like the book itself, and
// only once it is in does the window ask whether to upgrade; answered No, it stays on the book
// it showed (No is the question's second button).
TEST_F(OnlineBook, ABookThatAsksForANewerProgramIsCheckedOnceItsFileIsInWhileTheWindowAnswers) {
    server.Put("/cat/_bksinst.kva", Catalogue({{"Fast Book", "FAST05"}, {"Slow Book", "SLOW05"}}));
    server.Put("/cat/FAST05/FAST05.kvb", BookFile());
    server.Put("/cat/SLOW05/SLOW05.kvb", "** MinimumAppVersion **\r\n99.0.0\r\n" + BookFile(),
               TenBytesASecond());
    server.Put("/cat/FAST05/pages/book.pdf", BookPdf(false));
    server.Put("/cat/SLOW05/pages/book.pdf", BookPdf(true));
    KvApp& app = KvApp::Get();
    // A test that ends early leaves no answer for the dialogs of the next.
    struct ClearAnswers {
        ~ClearAnswers() { varolis::testing::ModalAnswers::Instance().Clear(); }
    } clear;
    Open("FAST");
    ASSERT_EQ(BookCode(), "FAST");

    std::string told;
    varolis::testing::ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told = label->GetText();
        varolis::testing::ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL);
    });
    ClickPage(150, 150);
    ASSERT_TRUE(view().IsReadingPlace()) << "the link should start reading the book's file";
    ExpectAnswersWhileReading();
    EXPECT_EQ(varolis::testing::ModalAnswers::Instance().Pending(), 1u)
        << "the check should wait for the book's file";

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the book file read", 120s));
    PumpUntil([] { return varolis::testing::ModalAnswers::Instance().Pending() == 0; },
              "the question whether to upgrade");
    EXPECT_EQ(told, app.LoadString(135));
    EXPECT_FALSE(app.IsUpgradePending());
    EXPECT_EQ(BookCode(), "FAST");
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);
}

// Four pages of one size, as NotedSpreadPdf's spread pairs them: a blank first and last page,
// and between them a spread whose left page carries a note titled "LEFT" and whose right page
// one titled "RIGHT", each with a black square in its middle. The right page's contents are long
// and arrive only when that page is read.
std::string NotedSpreadPdf() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
    const auto page = [&f](int number, int contents, const std::string& annots) {
        f.Add(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " +
                          std::to_string(contents) + " 0 R" + annots + " >>");
    };
    page(3, 7, "");
    page(4, 8, " /Annots [10 0 R]");
    page(5, 9, " /Annots [11 0 R]");
    page(6, 7, "");
    f.AddStream(7, "", "0 0 m 1 1 l S\n");
    f.AddStream(8, "", "0 0 0 rg 50 50 200 200 re f\n");
    f.AddStream(9, "", "0 0 0 rg 50 50 200 200 re f\n" + std::string(24'000, ' '));
    f.Add(10, "<< /Type /Annot /Subtype /Text /Rect [260 10 280 30] /T (LEFT) >>");
    f.Add(11, "<< /Type /Annot /Subtype /Text /Rect [20 10 40 30] /T (RIGHT) >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// Two pages as TwoPagesPdf's: the first with the document's own go-to link over its middle to
// the second, and when it opens there, the catalogue's open action leading to the second.
std::string GoToSecondPagePdf(bool opensThere) {
    PdfFixture f;
    f.Add(1, std::string("<< /Type /Catalog /Pages 2 0 R") +
                 (opensThere ? " /OpenAction [4 0 R /Fit]" : "") + " >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Annots [7 0 R] "
          ">>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>");
    f.AddStream(5, "", "0 0 m 1 1 l S\n");
    f.AddStream(6, "", "0 0 0 rg 50 50 200 200 re f\n" + std::string(24'000, ' '));
    f.Add(7,
          "<< /Type /Annot /Subtype /Link /Rect [50 50 250 250] /Border [0 0 0] "
          "/A << /S /GoTo /D [4 0 R /Fit] >> >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// Three pages in a tree of page nodes: the first, alone in one branch, with a go-to link over
// its middle to the last, a blank second page under a node of its own in the other branch, and
// the last, with a black square in its middle, beside that node. The node comes before the last
// page, so finding the last page's index counts it; it is padded to more than 20000 bytes and
// arrives only when that index is looked for.
std::string GoToAcrossTheTreePdf() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 3 >>");
    f.Add(10, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>");
    f.Add(11, "<< /Type /Pages /Parent 2 0 R /Kids [12 0 R 4 0 R] /Count 2 >>");
    f.Add(12, "<< /Type /Pages /Parent 11 0 R /Kids [5 0 R] /Count 1 /Padding (" +
                  std::string(24'000, 'x') + ") >>");
    f.Add(3,
          "<< /Type /Page /Parent 10 0 R /MediaBox [0 0 300 300] /Contents 6 0 R "
          "/Annots [7 0 R] >>");
    f.Add(5, "<< /Type /Page /Parent 12 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>");
    f.Add(4, "<< /Type /Page /Parent 11 0 R /MediaBox [0 0 300 300] /Contents 8 0 R >>");
    f.AddStream(6, "", "0 0 m 1 1 l S\n");
    f.AddStream(8, "", "0 0 0 rg 50 50 200 200 re f\n");
    f.Add(7,
          "<< /Type /Annot /Subtype /Link /Rect [50 50 250 250] /Border [0 0 0] "
          "/A << /S /GoTo /D [4 0 R /Fit] >> >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// The pages a PDF file itself leads to: the other half of a spread its notes pair (facing
// pages off, so pages pair by their notes), the page of its own go-to link (in the same branch
// of the page tree, or in another), and the page it opens at. The road's book is served at
// 1 KB/s.
struct OwnRoad {
    const char* what;
    std::string (*pdf)();
    bool atStart;  // the page shows at the start, else once the first page showed
    int key;       // pressed on the first page; 0 for a click on its middle
    bool spread;   // the page asked for shows as a spread
    std::int32_t page;
};
void PrintTo(const OwnRoad& road, std::ostream* out) { *out << road.what; }

constexpr OwnRoad kOwnRoads[] = {
    {"SpreadPairedByNotes", NotedSpreadPdf, false, WXK_F6, true, 1},
    {"GoToLink", [] { return GoToSecondPagePdf(false); }, false, 0, false, 1},
    {"GoToLinkAcrossThePageTree", GoToAcrossTheTreePdf, false, 0, false, 2},
    {"OpenAction", [] { return GoToSecondPagePdf(true); }, true, 0, false, 1},
};

class OnlineOwnLinks : public OnlineBook, public ::testing::WithParamInterface<OwnRoad> {
protected:
    void SetUp() override {
        OnlineBook::SetUp();
        // The page's long contents.
        count->longerThan = 20'000;
        ServeOptions slow = OneKilobyteASecond();
        slow.trickleCount = count;
        server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
        server.Put("/cat/SLOW05/SLOW05.kvb", BookFile());
        server.Put("/cat/SLOW05/pages/book.pdf", GetParam().pdf(), slow);
    }
    // Opens the road's book and asks for the page it leads to; true once that page's long
    // contents are under way, on the worker as the window goes on.
    bool AskForThePage() {
        const OwnRoad& road = GetParam();
        if (road.atStart) {
            Start("SLOW");
        } else {
            Open("SLOW");
            EXPECT_EQ(view().GetPageIndex(), 0);
            EXPECT_EQ(MiddleOfThePage(), *wxWHITE);
            if (road.key) {
                mouse.Char(road.key);
            } else {
                ClickPage(150, 150);
            }
        }
        PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == road.page; },
                  "the page asked for");
        PumpUntil([&] { return count->underWay > 0 || !view().IsReadingPlace(); },
                  "the page's long contents under way");
        return view().IsReadingPlace();
    }

    std::shared_ptr<varolis::testing::TrickleCount> count =
        std::make_shared<varolis::testing::TrickleCount>();
};

// While the page downloads, the window paints and answers Escape; the page (the spread) shows
// once it is in.
TEST_P(OnlineOwnLinks, TheWindowAnswersWhileThePageDownloadsAndShowsItOnceItIsIn) {
    ASSERT_TRUE(AskForThePage()) << "the page should be read on the worker";
    ExpectPaintWhileReading(view());
    ExpectEscapeWhileReading();
    EXPECT_TRUE(view().IsReadingPlace()) << "the download ended before the window was tried";

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the page read", 120s));
    EXPECT_EQ(view().GetPageIndex(), GetParam().page);
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
    Kv::Page* shown = pdf().GetPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->IsDoubleTruck(), GetParam().spread);
    if (GetParam().spread) {
        EXPECT_EQ(ColourAt(pdf().RightPageToSpreadPoint(150, 150)), *wxBLACK) << "the right page";
    }
}

// Closing the window while the page downloads: it goes at once, abandoning the download.
TEST_P(OnlineOwnLinks, ClosingTheWindowWhileThePageDownloadsAbandonsItQuietly) {
    ASSERT_TRUE(AskForThePage()) << "the page should be read on the worker";
    ExpectCloseAbandonsTheDownload(*count);
}

INSTANTIATE_TEST_SUITE_P(Roads, OnlineOwnLinks, ::testing::ValuesIn(kOwnRoads),
                         [](const ::testing::TestParamInfo<OwnRoad>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
