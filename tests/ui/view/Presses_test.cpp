// Presses a person makes while the view is still busy with an earlier one reach the windows
// they were made on: they wait in the queue together, as when the program is drawing, and are
// checked by where the section list and the view end up.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <string>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/QueuedInput.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using varolis::testing::QueuedInput;

// The sample's yellow pages list their sections in this order.
constexpr int kQuickReference = 3;

class Presses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(queued.Ready()) << "no XTest on the display";
        frame = varolis::testing::ShowSampleFrame(document, "yel", "Yellow Pages");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetTabs(), nullptr);
        view().GetPageControl()->SetFocus();
        PageFrame::Settle();
    }
    void TearDown() override {
        if (!frame) return;
        frame->Destroy();
        PageFrame::Settle();
    }
    KvView& view() { return *frame->GetView(); }
    MFC_Controls::KvCascadeCB& combo() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        auto& tab = dynamic_cast<Tabs::View::TabPageForView&>(
            *strip.GetPage(view().GetTabs()->IndexOf(ViewTabs::kView)));
        return *tab.GetSectionCombo();
    }
    static wxPoint Centre(wxWindow& window) {
        const wxRect rect = window.GetScreenRect();
        return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    }
    void Key(int key) {
        keys.Char(key);
        PageFrame::Settle();
    }
    // The section list was opened by the queued click: the quick reference is typed and taken.
    void ExpectListTakesTheQuickReference() {
        ASSERT_TRUE(combo().GetDroppedState()) << "the click on the section list was lost";
        EXPECT_EQ(wxWindow::FindFocus(), &combo()) << "the section list lost the focus";
        Key('q');
        Key(WXK_RETURN);
        EXPECT_FALSE(combo().GetDroppedState());
        EXPECT_EQ(view().GetHistory().GetCurrent().sectionIndex, kQuickReference);
        EXPECT_EQ(combo().GetCurSel(), kQuickReference);
    }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
    QueuedInput queued;
    wxUIActionSimulator keys;
};

// The page turn asks for the focus for the page control at its next paint; the click on the
// section list, made before that paint, keeps it.
TEST_F(Presses, AClickMadeBeforeATurnedPageIsDrawnKeepsTheFocusItGave) {
    queued.Key(XK_F6).Click(Centre(combo())).Send();
    PageFrame::Settle();
    EXPECT_EQ(view().GetPageIndex(), 1);
    ExpectListTakesTheQuickReference();
}

// A toolbar button takes the mouse while it is pressed and lets it go when it is released; the
// click on the section list that waited behind it still reaches the list.
TEST_F(Presses, AClickWaitingBehindAToolbarButtonsClickReachesTheSectionList) {
    const double zoom = view().GetHistory().GetCurrent().zoom;
    queued.Click(Centre(*view().GetButton(KvView::kFitWidth))).Click(Centre(combo())).Send();
    PageFrame::Settle();
    EXPECT_NE(view().GetHistory().GetCurrent().zoom, zoom) << "the toolbar button's click was lost";
    ExpectListTakesTheQuickReference();
}

}  // namespace
