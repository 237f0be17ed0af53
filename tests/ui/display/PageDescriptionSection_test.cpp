// A page-description section in the running view: its page printed from the toolbar's print
// button, and the PDF section entered after it still taking its own page-control settings.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "book/Archive.h"
#include "book/sections/Section.h"
#include "book/sections/kvf/KvPage.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/PrintToFile.h"
#include "ui/app/KvDoc.h"
#include "ui/controls/page/KvfCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;
using varolis::testing::SampleFrameTest;
using varolis::testing::ScratchDir;

// A copy of the sample whose yellow pages list their page-description pages (the first has a
// web link and a picture link) as a section of their own, "Page Descriptions".
struct DescribedYellowPages : varolis::testing::CopiedSample {
    // Both files are written before the caller runs Open, so the program reads the book with the
    // added section already in place. Each stream is a temporary that is flushed and closed at the
    // end of its statement.
    DescribedYellowPages() {
        const fs::path book = scratch / "sample" / "books" / "yel26";
        // Append mode keeps the sections the book already has, and binary mode writes the \r\n
        // line ends exactly as given.
        std::ofstream(book / "yel26.kvb", std::ios::binary | std::ios::app)
            << "** Section0 **\r\nPage Descriptions\r\n2\r\ns00\\pages.lst\r\n\r\n"
               "RGB(255,255,255)\r\ns00\\wp.fnt\r\n";
        std::ofstream(book / "s00" / "pages.lst", std::ios::binary)
            << "Business\r\n2\r\n1|A\r\n1|M\r\n2|N\r\n2|Z\r\n";
    }
};

// Drives a view through its real buttons and mouse clicks. Tests on the unchanged sample call Open
// first, which fills the inherited `frame`; the link test uses the frame of its own edited copy
// instead.
class PageDescriptionSection : public SampleFrameTest {
protected:
    void Open(const std::string& book, const std::string& section) {
        frame = varolis::testing::ShowSampleFrame(document, book, section, wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
    }
    // Clicks down the shown PDF page until the caret lands on a word; the point clicked.
    std::optional<wxPoint> ClickUntilCaret() {
        const wxRect page = view().GetPageControl()->GetScreenRect();
        // Walks from a tenth of the page's height almost to its foot, cycling through one, two and
        // three fifths of the width so that a gap between columns cannot defeat each try. On a
        // page 600 by 800, step 4 clicks at (240, 80), step 5 at (360, 100) and step 6 at (120,
        // 120) from the page's corner.
        for (int step = 4; step < 40; ++step) {
            const wxPoint at(page.GetLeft() + page.GetWidth() * (1 + step % 3) / 5,
                             page.GetTop() + page.GetHeight() * step / 40);
            ClickAt(at);
            if (view().GetPageControl()->HasSelection()) return at;
        }
        return std::nullopt;
    }
    // Turns a book code into the position that OpenBookSection takes, or -1 when the catalogue has
    // no such book.
    std::int32_t BookIndex(const std::string& code) {
        Kv::Archive& catalogue = *view().GetCurrentCatalogue();
        for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
            if (catalogue.GetBook(i)->GetCode() == code) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
};

TEST_F(PageDescriptionSection, ThePrintButtonPrintsTheShownPageInItsFrame) {
    Open("KVF", "Residence");
    MFC_Controls::KvfCtrl& kvf = *view().GetKvfControl();
    ASSERT_EQ(view().GetCurrentPageControl(), &kvf);
    auto* page = dynamic_cast<KVF::KvPage*>(kvf.GetPage());
    ASSERT_NE(page, nullptr);
    // Taken before printing, so that the last check can tell whether the print job left the
    // screen's zoom changed.
    const std::int32_t zoom = page->GetZoom();
    std::string listing;
    ASSERT_NE(page->FirstListing(), nullptr);
    std::string key;
    std::string start;
    page->GetListingText(*page->FirstListing(), listing, key, start);
    ScratchDir scratch;
    const fs::path printed = scratch / "printed.pdf";
    // Sends the job to a PDF file in place of a printer. The lambda refers to the local `printed`,
    // so the job is cleared at the end of the test, before that path goes out of scope.
    kvf.SetPrintJob(
        [&](wxPrintout& job) { return varolis::testing::PrintToFile(job, printed, 150); });
    MFC_Controls::SkinButtonCtrl& print = *view().GetButton(KvView::kPrint);
    ASSERT_TRUE(print.IsShown());
    ASSERT_TRUE(print.IsEnabled());
    Click(print);
    ASSERT_TRUE(fs::exists(printed)) << "nothing was printed";
    ASSERT_EQ(varolis::testing::RunProgram(
                  {"pdftotext", "-layout", printed.string(), (scratch / "p.txt").string()}),
              0);
    const std::string text = ScratchDir::Read(scratch / "p.txt");
    // The listing's first word is on the sheet.
    const std::string word = listing.substr(0, listing.find(' '));
    ASSERT_FALSE(word.empty());
    EXPECT_NE(text.find(word), std::string::npos) << text;
    // The frame: the sheet's picture is black at the frame's edge and the screen keeps its zoom.
    ASSERT_EQ(varolis::testing::RunProgram({"pdftoppm", "-r", "50", "-gray", "-singlefile",
                                            printed.string(), (scratch / "sheet").string()}),
              0);
    const auto sheet = varolis::testing::images::ReadPnm((scratch / "sheet.pgm").string());
    ASSERT_GT(sheet.width, 0);
    std::size_t black = 0;
    for (const std::uint8_t sample : sheet.samples) black += sample < 64 ? 1 : 0;
    // A closed frame one pixel thick has about 2 * (width + height) dark samples, so the bound
    // asks for half of that. A Letter sheet at 50 dpi is 425 by 550 and needs more than 975.
    EXPECT_GT(black, static_cast<std::size_t>(sheet.width + sheet.height))
        << "no frame around the page";
    EXPECT_EQ(page->GetZoom(), zoom);
    kvf.SetPrintJob({});
}

TEST_F(PageDescriptionSection, APdfSectionEnteredAfterItKeepsItsTextLayer) {
    Open("yel", "Listings");
    for (int turn = 0; turn < 3; ++turn) Click(*view().GetButton(KvView::kNextPage));
    ASSERT_EQ(view().GetPageIndex(), 3);
    // Found while the listings page is known to take a caret. Clicking the same point after the
    // return means that a miss cannot be put down to a blank spot.
    const std::optional<wxPoint> word = ClickUntilCaret();
    ASSERT_TRUE(word) << "no click put the caret on a word of the listings page";
    // Goes to the other book's section so that the view changes to the KVF control; the Back
    // button then has to bring the PDF control into use again.
    ASSERT_TRUE(view().OpenBookSection(nullptr, BookIndex("KVF"), "Residence", 0));
    ASSERT_EQ(view().GetCurrentPageControl(), view().GetKvfControl());
    Click(*view().GetButton(KvView::kBack));
    ASSERT_EQ(view().GetSection()->GetName(), "Listings");
    ASSERT_EQ(view().GetCurrentPageControl(), view().GetPageControl());
    ClickAt(*word);
    EXPECT_TRUE(view().GetPageControl()->HasSelection()) << "the click put no caret on the word";
}

TEST_F(PageDescriptionSection, ALinkOfAnotherKindIsToldInQuotationMarksAndNotOpened) {
    DescribedYellowPages sample;
    ASSERT_TRUE(sample.Open("yel", "Page Descriptions"));
    KvView& shown = *sample.frame->GetView();
    MFC_Controls::KvfCtrl& kvf = *shown.GetKvfControl();
    ASSERT_EQ(shown.GetCurrentPageControl(), &kvf);
    ASSERT_EQ(shown.GetPageIndex(), 0);
    // Paints the control before the links' rectangles are read for the click.
    page_testing::Grab(kvf);
    auto* page = dynamic_cast<KVF::KvPage*>(kvf.GetPage());
    ASSERT_NE(page, nullptr);
    const KVF::PageLink* other = nullptr;
    for (const KVF::PageLink& link : page->GetLinks()) {
        // rfind with position 0 tests only the start of the target, so both http and https links
        // are passed over, as are links whose rectangle starts with -1. With several matches the
        // last one is kept.
        if (link.target.rfind("http", 0) != 0 && link.rect[0] != -1) other = &link;
    }
    ASSERT_NE(other, nullptr);
    std::string told;
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        // A plain `if` rather than an assertion: without the label `told` stays empty and fails
        // the comparison later, while the dialog is still answered.
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told = label->GetText();
        ModalAnswers::Click(dialog, 1);
    });
    // The link's rectangle is in page pixels, so its centre is shifted by the draw offset and then
    // taken to the screen: edges 100 and 140 with an offset of 30 give a client x of 150.
    ClickAt(kvf.ClientToScreen(
        wxPoint((other->rect[0] + other->rect[2]) / 2 + page->GetDrawOffset().x,
                (other->rect[1] + other->rect[3]) / 2 + page->GetDrawOffset().y)));
    // The closing quotation mark comes after the two line breaks, so the target itself stands
    // outside the quotation.
    EXPECT_EQ(told, "\"Unsupported file type in link:\n\n\"" + other->target);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the link was not told";
}

}  // namespace
