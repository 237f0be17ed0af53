// The table of contents of a book on an online catalogue served from 127.0.0.1, its file sent
// at 1 kB a second: an entry chosen while its page is still to come is outlined once the page
// shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/testing/PdfFixture.h"
#include "tests/ui/app/OnlineCatalogue.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/tabs/view/ShadeForFrontMatter.h"
#include "ui/view/KvView.h"

namespace {

using namespace std::chrono_literals;
using Tabs::View::ShadeForFrontMatter;
using varolis::testing::BookFile;
using varolis::testing::Catalogue;
using varolis::testing::OneKilobyteASecond;
using varolis::testing::PdfFixture;
using varolis::testing::PumpUntil;

// Two pages: the first blank, the second a black square with the word "Square" in white over
// its middle, in an article thread, its contents long and the last object of the file, so
// that they arrive only when that page is read. The file's table of contents has one entry,
// "Square", leading to the middle of the second page.
std::string ContentsPdf() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [7 0 R] /Outlines 9 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R >>");
    f.Add(4,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R "
          "/Resources << /Font << /F1 6 0 R >> >> /B [8 0 R] >>");
    f.AddStream(5, "", "0 0 m 1 1 l S\n");
    f.Add(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(7, "<< /Type /Thread /F 8 0 R /I << /Title (Square) >> >>");
    f.Add(8, "<< /Type /Bead /T 7 0 R /N 8 0 R /V 8 0 R /P 4 0 R /R [40 40 260 260] >>");
    f.Add(9, "<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 1 >>");
    f.Add(10, "<< /Title (Square) /Parent 9 0 R /A << /S /GoTo /D [4 0 R /XYZ 150 150 0] >> >>");
    f.AddStream(11, "",
                "0 0 0 rg 50 50 200 200 re f\nBT 1 1 1 rg /F1 24 Tf 100 140 Td (Square) Tj ET\n" +
                    std::string(24'000, ' '));
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class OnlineContents : public varolis::testing::SampleFrameTest {
protected:
    // A read still running ends before the window goes.
    void TearDown() override {
        if (frame) {
            PumpUntil([this] { return !view().IsReadingPlace(); }, "the book read to its end",
                      120s);
        }
        SampleFrameTest::TearDown();
    }

    varolis::testing::FileServer server;
};

// The entry of the table of contents clicked in its pane while the first page shows: the
// entry's page is read on the worker, and once it shows, the word at the entry's place is
// outlined and has the caret.
TEST_F(OnlineContents, AnEntryOnAPageStillDownloadingIsOutlinedOnceThePageShows) {
    server.Put("/cat/_bksinst.kva", Catalogue({{"Slow Book", "SLOW05"}}));
    server.Put("/cat/SLOW05/SLOW05.kvb", BookFile() + "Index4.0|Contents|3|2||enu\r\n");
    server.Put("/cat/SLOW05/pages/book.pdf", ContentsPdf(), OneKilobyteASecond());
    frame = varolis::testing::StartFrame(document, server.Url("/cat/_bksinst.kva"), "SLOW", "Pages",
                                         wxSize(1024, 768));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(
        PumpUntil([this] { return !view().IsReadingPlace(); }, "the first page read", 120s));
    ASSERT_EQ(view().GetPageIndex(), 0);
    auto* pane = search_testing::OpenViewPane<ShadeForFrontMatter>(
        view(), [this](wxWindow& header) { Click(header); });
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetTree(), nullptr);
    MFC_Controls::CCherryTree& tree = *pane->GetTree();
    const MFC_Controls::HTREEITEM entry = tree.GetRootItem();
    ASSERT_NE(entry, 0u);
    ASSERT_EQ(tree.GetItemText(entry), "Square");
    wxRect label;
    ASSERT_TRUE(PumpUntil([&] { return tree.GetItemPartRect(entry, label, true); },
                          "the entry shown in its pane"));

    ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
    PumpUntil([&] { return view().IsReadingPlace() || view().GetPageIndex() == 1; },
              "the entry's page asked for");
    ASSERT_TRUE(view().IsReadingPlace()) << "the entry's page should be read on the worker";
    EXPECT_EQ(view().GetPageIndex(), 0);

    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace(); }, "the page read", 120s));
    EXPECT_EQ(view().GetPageIndex(), 1);
    MFC_Controls::PdfCtrl& page = *view().GetPageControl();
    varolis::testing::SaveForInspection(varolis::testing::GrabWindow(page),
                                        "online-contents-entry-outlined");
    EXPECT_EQ(search_testing::ShownOutlines(view()).size(), 1u)
        << "the word at the entry's place outlined";
    std::string word;
    page.GetCaretWordText(word);
    EXPECT_EQ(word, "Square");
}

}  // namespace
