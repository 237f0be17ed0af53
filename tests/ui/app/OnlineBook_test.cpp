// The program's window on an online catalogue served from 127.0.0.1, where one book's pages
// come from a server sending 1 kB a second: while that book downloads after a click on a link
// to it, the window paints, answers Escape and shows the download's progress; the book's page
// shows once it is in.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "support/core/MachineInfo.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/StillBannerClock.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/app/KvView.h"
#include "ui/controls/BannerWnd.h"
#include "ui/controls/PdfCtrl.h"

namespace {

using namespace std::chrono_literals;
using varolis::testing::HttpConnection;
using varolis::testing::HttpRequest;
using varolis::testing::InProcessHttpServer;
using varolis::testing::PdfFixture;
using varolis::testing::PumpUntil;
using varolis::testing::ServeOptions;

// A page of 300 x 300 points: the fast book's carries a link to the slow book over its middle,
// the slow book's a black square there, its contents padded to more than the 20000 bytes a
// download must have for its progress to show.
std::string BookPdf(bool slow) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R") +
                 (slow ? "" : " /Annots [5 0 R]") + " >>");
    f.AddStream(
        4, "",
        slow ? "0 0 0 rg 50 50 200 200 re f\n" + std::string(24'000, ' ') : "0 0 m 1 1 l S\n");
    f.Add(5,
          "<< /Type /Annot /Subtype /Link /Rect [50 50 250 250] /Border [0 0 0] "
          "/A << /S /URI /URI (app:book=SLOW) >> >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

std::string BookFile() { return "** Section4.0 **\r\nPages|1|pages\\book.pdf|1\r\n"; }

// The catalogue and its books; the slow book's PDF at 100 bytes every 100 ms.
class OnlineCatalogueServer {
public:
    OnlineCatalogueServer() {
        ServeOptions slow;
        slow.trickleBytes = 100;
        slow.tricklePause = 100ms;
        files_["/cat/_bksinst.kva"] = varolis::testing::ServeContent(
            "4.0.0\r\n\r\n4.0.0\r\n\r\n** Name **\r\nOnline\r\n** Books **\r\nFast Book\r\n"
            "FAST05\r\nSlow Book\r\nSLOW05\r\n** Official2 **\r\nTRUE\r\n");
        files_["/cat/FAST05/FAST05.kvb"] = varolis::testing::ServeContent(BookFile());
        files_["/cat/SLOW05/SLOW05.kvb"] = varolis::testing::ServeContent(BookFile());
        files_["/cat/FAST05/pages/book.pdf"] = varolis::testing::ServeContent(BookPdf(false));
        files_["/cat/SLOW05/pages/book.pdf"] = varolis::testing::ServeContent(BookPdf(true), slow);
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    void Serve(const HttpRequest& request, HttpConnection& connection) {
        const auto found = files_.find(request.target);
        if (found != files_.end()) return found->second(request, connection);
        connection.Send(varolis::testing::HttpReply(404, {}, "", request.method == "HEAD"));
    }

    std::map<std::string, InProcessHttpServer::Handler> files_;
    InProcessHttpServer server_{[this](const HttpRequest& request, HttpConnection& connection) {
        Serve(request, connection);
    }};
};

class OnlineBook : public varolis::testing::SampleFrameTest {
protected:
    void SetUp() override {
        KvApp& app = KvApp::Get();
        app.SetBannerClock(std::make_shared<varolis::testing::StillBannerClock>());
        app.StoreArgs(KvCommandLine::Parse(
            {"-d", server.Url("/cat/_bksinst.kva"), "-b", "FAST", "-s", "Pages"}));
        document = std::make_unique<KvDoc>(app);
        ASSERT_TRUE(document->OnOpenDocument(""));
        frame = new KvFrame(app, *document);
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(wxSize(1024, 768));
        frame->Show();
        frame->Raise();
        page_testing::PageFrame::Settle();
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
    wxColour MiddleOfThePage() {
        const wxImage picture = varolis::testing::GrabWindow(pdf());
        const v5r::Point middle = pdf().PageToDevicePoint({150, 150});
        return varolis::testing::PixelAt(picture, static_cast<int>(middle.x),
                                         static_cast<int>(middle.y));
    }

    OnlineCatalogueServer server;
};

TEST_F(OnlineBook, TheWindowAnswersWhileABookDownloadsAndShowsItsPageOnceItIsIn) {
    ASSERT_EQ(BookCode(), "FAST");
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);

    ClickPage(150, 150);
    ASSERT_TRUE(view().IsReadingPlace()) << "the link should start reading the slow book";

    MFC_Controls::BannerWnd& strip = *view().GetBannerStrip();
    PumpUntil([&] { return strip.GetProgressPos() > 0 || !view().IsReadingPlace(); },
              "the download's progress on the bar");
    EXPECT_GT(strip.GetProgressPos(), 0);
    EXPECT_LT(strip.GetProgressPos(), 100);

    v5r::MachineInfo_for_Windows machine;
    machine.IsEscapePressed();
    mouse.KeyDown(WXK_ESCAPE);
    PumpUntil([&] { return machine.IsEscapePressed(); }, "Escape handled");
    mouse.KeyUp(WXK_ESCAPE);
    PumpUntil([&] { return !machine.IsEscapePressed(); }, "Escape released");

    // The window paints the book shown before while the other one downloads.
    EXPECT_EQ(MiddleOfThePage(), *wxWHITE);
    EXPECT_TRUE(view().IsReadingPlace()) << "the download ended before the window was tried";
    EXPECT_EQ(BookCode(), "FAST");

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the slow book read", 120s));
    EXPECT_EQ(BookCode(), "SLOW");
    EXPECT_EQ(MiddleOfThePage(), *wxBLACK);
}

}  // namespace
