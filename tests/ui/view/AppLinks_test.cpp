// App links on the guide's links page of a copy of the sample catalogue, clicked with the mouse:
// a link to a book that only the parent catalogue holds opens it from there, and a parent
// catalogue that cannot be read says the connection is missing; a link to a section whose PDF
// cannot be read says so and stays; back from the book cover a link opened shows the link's
// page at its own zoom. An app link followed from the
// Reverse Search tab (the logo button's link, set by the resource module) shows its page in the
// View tab, and the Reverse Search tab keeps its list.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "support/core/FileFault.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;
using varolis::testing::ScratchDir;

// The row of the links page (tools/sample_guide.py) with the app link to the page-description
// book.
constexpr int kBookRow = 2;

// Replaces the only occurrence of the text in the file by one of the same length.
void ReplaceOnce(const fs::path& file, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = ScratchDir::Read(file);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " in " << file;
    bytes.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class AppLinks : public varolis::testing::SampleFrameTest {
protected:
    AppLinks() { fs::copy(VAROLIS_SAMPLE_DIR, sample, fs::copy_options::recursive); }
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
    }
    // The book link of the links page leads to the earlier book of the parent catalogue (code
    // OLD, its folder OLD25 without the year).
    void LinkToTheParentsBook() {
        ReplaceOnce(sample / "books" / "Guide" / "COM26" / "guide" / "links.pdf", "app:book=KVF&",
                    "app:book=OLD&");
    }
    // The catalogue names a parent catalogue file that is not there.
    void LoseTheParentCatalogue() {
        const fs::path catalogue = sample / "books" / "_bksinst.kva";
        std::string text = ScratchDir::Read(catalogue);
        const std::string head = "** Parent Archive **\r\n";
        const std::size_t start = text.find(head);
        ASSERT_NE(start, std::string::npos);
        const std::size_t from = start + head.size();
        text.replace(from, text.find("\r\n", from) - from, (scratch / "gone.kva").string());
        std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << text;
    }
    void OpenTheLinksPage() {
        KvApp& app = KvApp::Get();
        app.StoreArgs(
            KvCommandLine::Parse({"-d", sample.string(), "-b", "COM", "-s", "Guide Links"}));
        document = std::make_unique<KvDoc>(app);
        ASSERT_TRUE(document->OnOpenDocument(""));
        frame = new KvFrame(app, *document);
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(wxSize(1024, 768));
        frame->Show();
        frame->Raise();
        PageFrame::Settle();
        varolis::testing::SettleBanners(view());
    }
    // Clicks the link of the row on the page shown (tools/sample_guide.py places the rows).
    void Follow(int row) {
        MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
        const v5r::Point client = pdf.PageToDevicePoint({236, 700.0 - 30 * row + 5});
        ClickAt(
            pdf.ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y))));
    }
    // What the program's message box said, answered with OK.
    void CatchTold() {
        ModalAnswers::Instance().ExpectShown([this](wxDialog& dialog) {
            if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096))) {
                told = label->GetText();
            }
            ModalAnswers::Click(dialog, 1);
        });
    }
    std::string BookCode() { return view().GetSection()->GetBook()->GetCode(); }

    ScratchDir scratch;
    const fs::path sample = scratch / "sample";
    std::string told;
};

TEST_F(AppLinks, ABookOnlyTheParentCatalogueHoldsOpensFromIt) {
    LinkToTheParentsBook();
    OpenTheLinksPage();
    CatchTold();
    Follow(kBookRow);
    EXPECT_EQ(told, "");
    EXPECT_EQ(BookCode(), "OLD");
}

TEST_F(AppLinks, AParentCatalogueThatCannotBeReadSaysTheConnectionIsMissing) {
    LinkToTheParentsBook();
    LoseTheParentCatalogue();
    OpenTheLinksPage();
    CatchTold();
    Follow(kBookRow);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(told,
              "This operation requires a connection to the Internet.\n\nYour computer may not be "
              "connected to the Internet or it may be temporarily unavailable.");
    EXPECT_EQ(BookCode(), "COM");
    EXPECT_EQ(view().GetSection()->GetName(), "Guide Links");
}

// The rows of the links page with a link to the guide's PDF: through another section's file
// and through an app link naming the section.
constexpr int kGuideFileRow = 1;
constexpr int kGuideSectionRow = 3;

// A link to a section whose PDF cannot be read any more is told as the section list tells it,
// naming the file, and the view stays on its page.
TEST_F(AppLinks, ALinkToASectionWhosePdfCannotBeReadIsToldAndTheViewStays) {
    OpenTheLinksPage();
    const fs::path guide = sample / "books" / "Guide" / "COM26" / "guide" / "guide.pdf";
    std::ofstream(guide, std::ios::binary | std::ios::trunc) << "This is no PDF file.\n";
    const std::int32_t page = view().GetHistory().GetCurrent().pageIndex;
    for (int row : {kGuideFileRow, kGuideSectionRow}) {
        told.clear();
        CatchTold();
        Follow(row);
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << row;
        EXPECT_EQ(told, v5r::FileFault::Text(guide.string(), v5r::FileFault::Kind::kDamaged))
            << row;
        EXPECT_EQ(view().GetSection()->GetName(), "Guide Links") << row;
        EXPECT_EQ(view().GetHistory().GetCurrent().pageIndex, page) << row;
        EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen()) << row;
    }
}

// A link that opens a section and shows its cover, a cover PDF cut short: the cover is told
// naming its file, and the section opens on its first page. The guide's chapters are given the
// cover.
TEST_F(AppLinks, ASectionCoverThatCannotBeReadIsToldAndTheSectionOpensOnItsFirstPage) {
    const fs::path book = sample / "books" / "Guide" / "COM26";
    const fs::path cover = book / "guide" / "cover.pdf";
    fs::copy_file(sample / "books" / "WHP26" / "banners" / "cover.pdf", cover);
    fs::resize_file(cover, 300);
    std::string records = ScratchDir::Read(book / "COM26.kvb");
    const std::string guideRecord = "Guide Chapters|1|guide\\guide.pdf|9\r\n";
    const std::size_t at = records.find(guideRecord);
    ASSERT_NE(at, std::string::npos);
    records.insert(at + guideRecord.size(), "SectionImage|guide\\cover.pdf\r\n");
    std::ofstream(book / "COM26.kvb", std::ios::binary | std::ios::trunc) << records;
    // The link names the chapters and no page, so the section's cover shows.
    ReplaceOnce(book / "guide" / "links.pdf", "Community Guide&pageLabel=2",
                "Guide Chapters&zzzzzzzzzz=2");
    OpenTheLinksPage();
    ModalAnswers::Instance().ExpectShown([this](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096))) {
            told = label->GetText();
        }
        varolis::testing::Pump();
        varolis::testing::SaveForInspection(
            varolis::testing::GrabScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize())),
            "damaged-section-cover");
        ModalAnswers::Click(dialog, 1);
    });
    Follow(kGuideSectionRow);
    varolis::testing::PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; },
                                "the cover to be told");
    EXPECT_EQ(told, v5r::FileFault::Text(cover.string(), v5r::FileFault::Kind::kDamaged));
    EXPECT_EQ(view().GetSection()->GetName(), "Guide Chapters");
    EXPECT_EQ(view().GetHistory().Live().pageIndex, 0);
    EXPECT_NE(view().GetPageControl()->GetPage(), nullptr);
    EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());
}

// Back from the book cover a link opened shows the page the link was on at the zoom it had, not
// at the zoom a first page after a cover takes.
TEST_F(AppLinks, BackFromABooksCoverShowsTheLinksPageAtItsOwnZoom) {
    ReplaceOnce(sample / "books" / "Guide" / "COM26" / "guide" / "links.pdf",
                "app:book=KVF&page=1", "app:book=WHP&zzzz=1");
    varolis::testing::StoreDefaultZoom(0);
    OpenTheLinksPage();
    Click(*view().GetButton(KvView::kFitWidth));
    const Kv::KvStateItem& live = view().GetHistory().Live();
    ASSERT_EQ(live.zoom, KvView::kFitWidthZoom);
    const std::int32_t page = live.pageIndex;
    Follow(kBookRow);
    ASSERT_EQ(BookCode(), "WHP");
    ASSERT_EQ(view().GetHistory().Live().pageIndex, KvView::kBookCover);
    Click(*view().GetButton(KvView::kBack));
    EXPECT_EQ(BookCode(), "COM");
    EXPECT_EQ(view().GetSection()->GetName(), "Guide Links");
    EXPECT_EQ(view().GetHistory().Live().pageIndex, page);
    EXPECT_EQ(view().GetHistory().Live().zoom, KvView::kFitWidthZoom);
    EXPECT_DOUBLE_EQ(view().GetPageControl()->GetZoom(), KvView::kFitWidthZoom);
}

class AppLinkTab : public varolis::testing::SampleFrameTest {
protected:
    void SetUp() override {
        builtIn = &UiResources::Module();
        fs::create_directories(scratch / "extres");
        scratch.Write("extres/strings.txt", "143\tapp:pageLabel=2\n");
        module = std::make_unique<Kv::ResourceModule>(scratch / "extres");
        UiResources::SetModule(module.get());
        frame = varolis::testing::ShowSampleFrame(document, "KVF", "Residence", wxSize(1200, 900));
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        SampleFrameTest::TearDown();
        UiResources::SetModule(builtIn);
    }

    ScratchDir scratch;
    std::unique_ptr<Kv::ResourceModule> module;
    const Kv::ResourceModule* builtIn = nullptr;
};

TEST_F(AppLinkTab, ALinkFollowedFromTheReverseSearchTabShowsItsPageInTheViewTab) {
    ViewTabs& tabs = *view().GetTabs();
    const int reverse = tabs.IndexOf(ViewTabs::kReverseSearch);
    ASSERT_GE(reverse, 0) << "the book has databases";
    std::int32_t target = -1;
    ASSERT_TRUE(view().GetSection()->GetDocument(false)->FindPageByLabel("2", target));
    ASSERT_NE(view().GetHistory().GetCurrent().pageIndex, target);
    view().SelectTab(reverse);
    page_testing::PageFrame::Settle();
    ASSERT_EQ(tabs.GetCurSel(), reverse);
    wxWindow* logo = view().GetButton(KvView::kLogo);
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(logo->IsShownOnScreen());
    Click(*logo);
    EXPECT_EQ(tabs.GetCurSel(), tabs.IndexOf(ViewTabs::kView));
    EXPECT_EQ(view().GetHistory().GetCurrent().tabIndex, tabs.IndexOf(ViewTabs::kView));
    EXPECT_EQ(view().GetHistory().GetCurrent().pageIndex, target);
    EXPECT_EQ(view().GetPageIndex(), target);
    EXPECT_TRUE(view().GetCurrentPageControl()->IsShownOnScreen());
    EXPECT_EQ(view().GetTabState(ViewTabs::kReverseSearch).displayKind, KvView::kShowsResultList);
}

}  // namespace
