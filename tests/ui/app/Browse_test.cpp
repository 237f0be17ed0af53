// The main view on the sample catalogue, driven with the mouse and the keyboard: the first page
// of the requested yellow pages section on start, page turns by button, key and typed label, zoom
// steps, back and forward; pages are compared with pdftoppm's pictures of them. The file sorts
// before Document_test.cpp because the error-guard test there runs the program's exit steps,
// after which no catalogue opens in this test program.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>

#include "book/sections/SectionPDF.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

// Opens a fresh frame on the yellow pages for each test and drives it through wxUIActionSimulator,
// which sends real input events, so the window must be on screen and able to take the focus. Page
// indexes count from 0; labels are the text shown in the page box, asked from the document so that
// the tests hold no label of the sample.
class View : public ::testing::Test {
protected:
    void SetUp() override {
        frame = varolis::testing::ShowSampleFrame(document, "yel", "Yellow Pages");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetSectionDocument(), nullptr);
        // The history test goes to index 3, so four pages are the least the tests can run on.
        ASSERT_GE(view().GetSectionDocument()->GetPageCount(), 4);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no frame.
        if (!frame) return;
        // wxWidgets puts off deleting a frame to its event handling, which is why Settle follows.
        frame->Destroy();
        PageFrame::Settle();
    }

    KvView& view() { return *frame->GetView(); }
    std::string Label(int page) {
        std::string label;
        view().GetSectionDocument()->GetPageLabel(page, label);
        return label;
    }
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }
    void Click(wxWindow& window) {
        const wxRect rect = window.GetScreenRect();
        // The simulator takes screen coordinates; this is the window's middle.
        mouse.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    }
    void ClickButton(int id) { Click(*view().GetButton(id)); }
    void TypeLabel(const std::string& text) {
        // The click moves the keyboard focus to the box, where the typed characters must arrive.
        Click(*view().GetPageBox());
        mouse.Text(text.c_str());
        mouse.Char(WXK_RETURN);
        PageFrame::Settle();
    }
    // The painted page against pdftoppm's picture of the same page at the same scale, without
    // the link frames that the view draws over it.
    void ExpectPageLikePdftoppm(int page, const std::string& name) {
        view().GetPageControl()->SetLinkFrameStyle('.', '.');
        auto* section = dynamic_cast<Kv::SectionPDF*>(view().GetSection());
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(section, nullptr);
        const auto d = page_testing::PaintedAgainstPdftoppm(*view().GetPageControl(),
                                                            section->GetPdfPath(), page, name);
        EXPECT_LT(d.meanChannel, 3.0) << name;
        EXPECT_LT(d.farShare, 0.01) << name;
    }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
    wxUIActionSimulator mouse;
};

TEST_F(View, StartsOnTheFirstPageOfTheDefaultSectionLaidOutBesideTheColumn) {
    EXPECT_EQ(view().GetPageIndex(), 0);
    EXPECT_FALSE(Label(0).empty());
    EXPECT_EQ(Box(), Label(0));
    const wxRect area = view().GetPageArea();
    const wxSize client = view().GetClientSize();
    // The left edge is 254. A right edge in wxRect is the last pixel inside, so a client 1000 wide
    // gives 1000 + 1 - 9 - 1 = 991, and 8 pixels stay free beside it.
    EXPECT_EQ(area.GetLeft(), 252 - 8 + 10);
    EXPECT_EQ(area.GetRight(), client.GetWidth() + 1 - 9 - 1);
    EXPECT_EQ(area.GetBottom(), client.GetHeight() + 1 - 9 - 1);
    EXPECT_FALSE(view().GetButton(KvView::kPreviousPage)->IsEnabled());
    EXPECT_TRUE(view().GetButton(KvView::kBack)->IsEnabled()) << "the book's cover came first";
    ExpectPageLikePdftoppm(0, "view_start");
}

TEST_F(View, TheNextPageButtonTurnsToPageTwoAndBackReturns) {
    ClickButton(KvView::kNextPage);
    EXPECT_EQ(view().GetPageIndex(), 1);
    EXPECT_EQ(Box(), Label(1));
    ExpectPageLikePdftoppm(1, "view_next_page");
    // The return goes by the previous-page button, not by the history's back button.
    ClickButton(KvView::kPreviousPage);
    EXPECT_EQ(view().GetPageIndex(), 0);
    EXPECT_EQ(Box(), Label(0));
}

TEST_F(View, F6AndF5TurnPagesFromTheKeyboard) {
    view().GetPageControl()->SetFocus();
    PageFrame::Settle();
    mouse.Char(WXK_F6);
    PageFrame::Settle();
    EXPECT_EQ(view().GetPageIndex(), 1);
    mouse.Char(WXK_F5);
    PageFrame::Settle();
    EXPECT_EQ(view().GetPageIndex(), 0);
}

TEST_F(View, ATypedPageLabelTurnsToItsPage) {
    TypeLabel("Page " + Label(1));
    EXPECT_EQ(view().GetPageIndex(), 1);
    EXPECT_EQ(Box(), Label(1));
    ExpectPageLikePdftoppm(1, "view_typed_label");
    // A number past the end turns to the last page, unlike a word that matches nothing, which is
    // reported. With 4 pages that is index 3.
    TypeLabel("9999");
    EXPECT_EQ(view().GetPageIndex(), view().GetSectionDocument()->GetPageCount() - 1);
}

// The toolkit's plain message box with OK tells it, not the skinned one.
TEST_F(View, AnUnknownPageLabelIsReportedAndLeavesThePage) {
    std::string told;
    long style = 0;
    // Registered before the label is typed, since the modal dialog opens and must be answered
    // within TypeLabel. Its text is copied here because the dialog may be gone afterwards.
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
        auto& box = dynamic_cast<wxMessageDialog&>(dialog);
        told = box.GetMessage().utf8_string();
        style = box.GetMessageDialogStyle();
    });
    TypeLabel("nowhere");
    EXPECT_EQ(told, "The page you entered does not exist.");
    // The mask leaves just the button bits, so an icon style does not matter.
    EXPECT_EQ(style & (wxOK | wxYES_NO | wxCANCEL), wxOK);
    EXPECT_EQ(view().GetPageIndex(), 0);
}

TEST_F(View, ZoomInAndOutStepFromFitPageAndBackToIt) {
    MFC_Controls::PdfCtrl& page = *view().GetPageControl();
    const double fit = page.GetScale();
    EXPECT_DOUBLE_EQ(page.GetZoom(), KvView::kFitPageZoom);
    ClickButton(KvView::kZoomIn);
    // A fit scale of 0.5 becomes 0.665, and zooming out divides by the same 1.33 again.
    EXPECT_NEAR(page.GetScale(), fit * 1.33, 1e-9);
    ExpectPageLikePdftoppm(0, "view_zoom_in");
    ClickButton(KvView::kZoomOut);
    EXPECT_NEAR(page.GetScale(), fit, 1e-9);
    ClickButton(KvView::kFitWidth);
    EXPECT_DOUBLE_EQ(page.GetZoom(), KvView::kFitWidthZoom);
    // Holds while the height limits the whole-page fit: the page area must be wider in proportion
    // than the page.
    EXPECT_GT(page.GetScale(), fit);
    ExpectPageLikePdftoppm(0, "view_fit_width");
    ClickButton(KvView::kFitPage);
    EXPECT_DOUBLE_EQ(page.GetZoom(), KvView::kFitPageZoom);
}

// The history is cover, 0, 1, 3: leaving out 2 shows that back and forward follow the visits and
// not the page order.
TEST_F(View, BackAndForwardRetraceThePagesShown) {
    ClickButton(KvView::kNextPage);
    TypeLabel(Label(3));
    ASSERT_EQ(view().GetPageIndex(), 3);
    ClickButton(KvView::kBack);
    EXPECT_EQ(view().GetPageIndex(), 1);
    EXPECT_EQ(Box(), Label(1));
    ExpectPageLikePdftoppm(1, "view_back");
    ClickButton(KvView::kBack);
    EXPECT_EQ(view().GetPageIndex(), 0);
    ClickButton(KvView::kBack);
    EXPECT_EQ(view().GetHistory().Live().pageIndex, KvView::kBookCover) << "the start";
    EXPECT_FALSE(view().GetButton(KvView::kBack)->IsEnabled());
    ClickButton(KvView::kForward);
    EXPECT_EQ(view().GetPageIndex(), 0);
    ClickButton(KvView::kForward);
    EXPECT_EQ(view().GetPageIndex(), 1);
    ClickButton(KvView::kForward);
    EXPECT_EQ(view().GetPageIndex(), 3);
    EXPECT_EQ(Box(), Label(3));
    EXPECT_FALSE(view().GetButton(KvView::kForward)->IsEnabled());
}

}  // namespace
