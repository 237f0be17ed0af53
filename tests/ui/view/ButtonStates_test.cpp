// Which toolbar buttons can be clicked, as the user meets them on the sample catalogue: on the
// yellow pages' picture cover, on the pages up to the section's last, on a web page, at the
// zoom limits, through the history, and on the white pages' PDF cover. A button that cannot be
// clicked shows its disabled picture, and a click on it changes nothing.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using V = KvView;

// A button's skin pictures: shown while it can be clicked, and while it cannot.
struct Looks {
    int normal;
    int disabled;
};

Looks LooksOf(int id) {
    switch (id) {
    case V::kBack: return {170, 344};
    case V::kForward: return {133, 345};
    case V::kZoomIn: return {249, 319};
    case V::kZoomOut: return {322, 325};
    case V::kPreviousPage: return {164, 320};
    case V::kNextPage: return {169, 321};
    case V::kPrint: return {151, 506};
    case V::kPageExport: return {495, 493};
    default: return {0, 0};
    }
}

class ButtonStates : public varolis::testing::YellowPagesFrame {
protected:
    // An idle pass of the program, then the paints.
    static void Idle() {
        wxTheApp->ProcessIdle();
        PageFrame::Settle();
    }
    // The mouse rests on the tab strip, away from every button, so none shows its hover look.
    void MouseAway() {
        const wxRect strip = view().GetTabs()->GetStrip().GetScreenRect();
        mouse.MouseMove(strip.GetLeft() + 4, strip.GetBottom() - 4);
        PageFrame::Settle();
    }
    void Click(int id) {
        const wxRect rect = view().GetButton(id)->GetScreenRect();
        mouse.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
        Idle();
        MouseAway();
    }
    // Whether the button's picture on the screen is its disabled one rather than its normal one.
    bool LooksDisabled(int id) {
        const Looks looks = LooksOf(id);
        const wxImage shown = varolis::testing::GrabWindow(*view().GetButton(id));
        const wxImage normal = UiResources::LoadBitmap(looks.normal).ConvertToImage();
        const wxImage disabled = UiResources::LoadBitmap(looks.disabled).ConvertToImage();
        const auto toNormal = varolis::testing::ComparePictures(shown, normal);
        const auto toDisabled = varolis::testing::ComparePictures(shown, disabled);
        EXPECT_TRUE(toNormal.sameSize && toDisabled.sameSize) << id;
        return toDisabled.meanDifference < toNormal.meanDifference;
    }
    // "+" for a button that can be clicked, "-" for one that cannot, in the order given; the
    // picture must agree with the state for the buttons whose skin has a disabled picture.
    std::string States(std::initializer_list<int> ids) {
        Idle();
        MouseAway();
        std::string states;
        for (int id : ids) {
            const bool enabled = view().GetButton(id)->IsEnabled();
            states += enabled ? "+" : "-";
            if (LooksOf(id).normal != 0 && view().GetButton(id)->IsShown()) {
                EXPECT_EQ(LooksDisabled(id), !enabled) << "button " << id << " does not look as it is";
            }
        }
        return states;
    }
    std::string PageButtons() {
        std::string states = States({V::kPreviousPage, V::kNextPage});
        states.insert(1, view().GetPageBox()->IsEnabled() ? "+" : "-");
        return states;
    }
    std::string ZoomButtons() {
        return States({V::kFacing, V::kFitPage, V::kFitWidth, V::kOptimal, V::kZoomIn, V::kZoomOut});
    }
    std::int32_t LivePage() { return view().GetHistory().Live().pageIndex; }
};

TEST_F(ButtonStates, ThePictureCoverLeadsOnToThePagesAndTheButtonsStopAtTheSectionsEnds) {
    ASSERT_TRUE(view().SetPage(V::kBookCover));
    ASSERT_EQ(LivePage(), V::kBookCover);
    ASSERT_EQ(view().GetHistory().Live().displayKind, V::kShowsWebPage) << "the yellow pages' cover is a picture";
    EXPECT_EQ(PageButtons(), "-++") << "previous, page box, next";
    EXPECT_EQ(States({V::kPageExport}), "-") << "the book's cover is no PDF";
    EXPECT_EQ(ZoomButtons(), "------") << "no page shows";
    Click(V::kPreviousPage);
    EXPECT_EQ(LivePage(), V::kBookCover) << "a click on a disabled button does nothing";

    Click(V::kNextPage);
    EXPECT_EQ(LivePage(), 0);
    EXPECT_EQ(PageButtons(), "-++");
    EXPECT_EQ(States({V::kPageExport, V::kPrint}), "++");
    Click(V::kNextPage);
    EXPECT_EQ(LivePage(), 1);
    EXPECT_EQ(PageButtons(), "+++");

    const std::int32_t last = view().GetSectionDocument()->GetPageCount() - 1;
    ASSERT_TRUE(view().SetPage(last));
    EXPECT_EQ(PageButtons(), "++-");
    Click(V::kNextPage);
    EXPECT_EQ(LivePage(), last) << "a click on a disabled button does nothing";
    Click(V::kPreviousPage);
    EXPECT_EQ(LivePage(), last - 1);
    EXPECT_EQ(PageButtons(), "+++");
}

TEST_F(ButtonStates, ZoomButtonsStopAtTheirLimitsAndAWebPageTurnsOffPagesZoomAndExport) {
    ASSERT_TRUE(view().SetPage(0));
    Click(V::kFitPage);
    EXPECT_EQ(ZoomButtons(), "++++" "+-") << "fit page is as small as the page gets";
    Click(V::kZoomOut);
    EXPECT_EQ(view().GetHistory().Live().zoom, V::kFitPageZoom) << "a click on a disabled button does nothing";
    Click(V::kFitWidth);
    EXPECT_EQ(ZoomButtons(), "++++" "++");
    Click(V::kZoomIn);
    EXPECT_GT(view().GetHistory().Live().zoom, 0.0);
    view().SetZoom(V::kMaxScale);
    EXPECT_EQ(ZoomButtons(), "++++" "-+");
    Click(V::kZoomIn);
    EXPECT_EQ(view().GetHistory().Live().zoom, V::kMaxScale);

    Click(V::kHelp);
    ASSERT_NE(view().GetWebControl(), nullptr);
    ASSERT_TRUE(view().GetWebControl()->IsShown());
    EXPECT_FALSE(view().GetCurrentPageControl()->IsShown()) << "the web control takes the page's place";
    EXPECT_EQ(PageButtons(), "---") << "a web page has no pages to turn";
    EXPECT_EQ(ZoomButtons(), "------");
    EXPECT_EQ(States({V::kPageExport, V::kBack, V::kForward}), "-+-");
    Click(V::kNextPage);
    EXPECT_TRUE(view().GetWebControl()->IsShown()) << "a click on a disabled button does nothing";

    Click(V::kBack);
    EXPECT_EQ(view().GetHistory().Live().displayKind, V::kShowsPage);
    EXPECT_EQ(PageButtons(), "-++");
    EXPECT_EQ(States({V::kPageExport, V::kForward}), "++");
    EXPECT_EQ(ZoomButtons().substr(0, 4), "++++");
}

TEST_F(ButtonStates, ThePdfCoverOfTheWhitePagesCanBeExported) {
    Kv::Archive& catalogue = *view().GetCurrentCatalogue();
    std::int32_t white = -1;
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        if (catalogue.GetBook(i)->GetCode() == "WHP") white = static_cast<std::int32_t>(i);
    }
    ASSERT_GE(white, 0);
    Kv::Book& book = *catalogue.GetBook(static_cast<std::size_t>(white));
    ASSERT_TRUE(view().OpenBookSection(nullptr, white, book.GetSection(0)->GetName(), 0));
    ASSERT_TRUE(view().SetPage(V::kBookCover));
    ASSERT_EQ(LivePage(), V::kBookCover);
    ASSERT_EQ(view().GetHistory().Live().displayKind, V::kShowsPage) << "the white pages' cover is a PDF";
    EXPECT_EQ(PageButtons(), "-++");
    EXPECT_EQ(States({V::kPageExport}), "+");
    EXPECT_EQ(ZoomButtons().substr(0, 4), "++++") << "the cover shows in the page control";
    Click(V::kNextPage);
    EXPECT_EQ(LivePage(), 0);
}

TEST_F(ButtonStates, WhileATearPageItemIsDeletedTheIdleStepLeavesTheButtonsAlone) {
    ASSERT_TRUE(view().SetPage(1));
    EXPECT_EQ(PageButtons(), "+++");
    view().GetButton(V::kNextPage)->Disable();
    KvApp::Get().SetTearPagesBusy(true);
    Idle();
    EXPECT_FALSE(view().GetButton(V::kNextPage)->IsEnabled());
    KvApp::Get().SetTearPagesBusy(false);
    EXPECT_EQ(PageButtons(), "+++") << "the next idle pass sets it again";
}

}  // namespace
