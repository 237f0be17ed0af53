// The toolbar's print and listing export buttons on the Reverse Search tab, clicked as a user
// clicks them: they can be clicked only while rows of the result list are chosen (and show
// their disabled pictures otherwise), each reaches its dialog, more than 1000 chosen rows are
// refused before the export dialog, and print works again on the View tab.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <string>

#include "tests/ui/reverse/ReverseFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/CDlgExport.h"
#include "ui/dialogs/CDlgPrintSetDlg.h"

namespace varolis::testing {
namespace {

// The skin's pictures of print and listing export: normal, then disabled.
constexpr int kPrintLooks[] = {151, 506};
constexpr int kExportLooks[] = {495, 493};

class ListingButtons : public ReverseFixture {
protected:
    wxWindow& Button(int id) { return *view().GetButton(id); }
    void ClickButton(int id) {
        Click(Button(id));
        MouseAway();
    }
    void MouseAway() {
        const wxRect strip = view().GetTabs()->GetStrip().GetScreenRect();
        mouse.MouseMove(strip.GetLeft() + 4, strip.GetBottom() - 4);
        page_testing::PageFrame::Settle();
    }
    // Whether the button on the screen shows its disabled picture rather than its normal one.
    bool LooksDisabled(int id, const int (&looks)[2]) {
        const wxImage shown = GrabWindow(Button(id));
        const auto toNormal = ComparePictures(shown, UiResources::LoadBitmap(looks[0]).ConvertToImage());
        const auto toDisabled = ComparePictures(shown, UiResources::LoadBitmap(looks[1]).ConvertToImage());
        EXPECT_TRUE(toNormal.sameSize && toDisabled.sameSize) << id;
        return toDisabled.meanDifference < toNormal.meanDifference;
    }
    // "+" or "-" for print, then for export, checked against what the screen shows.
    std::string States() {
        wxTheApp->ProcessIdle();
        page_testing::PageFrame::Settle();
        MouseAway();
        std::string states;
        for (const auto& [id, looks] : {std::pair{KvView::kPrint, &kPrintLooks}, std::pair{KvView::kListingExport, &kExportLooks}}) {
            const bool enabled = Button(id).IsEnabled();
            states += enabled ? "+" : "-";
            EXPECT_TRUE(Button(id).IsShown()) << id;
            EXPECT_EQ(LooksDisabled(id, *looks), !enabled) << "button " << id << " does not look as it is";
        }
        return states;
    }
};

TEST_F(ListingButtons, PrintAndExportFollowTheChosenRowsAndReachTheirDialogs) {
    EXPECT_EQ(States(), "--") << "an empty list";
    Type(Pane::kLastName, "b");
    Search();
    ASSERT_GT(results().GetItemCount(), 3);
    EXPECT_EQ(States(), "--") << "nothing chosen";
    // A click on a disabled button shows nothing: an unexpected dialog would fail the test.
    ClickButton(KvView::kPrint);
    ClickButton(KvView::kListingExport);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);

    ClickRow(2);
    EXPECT_EQ(States(), "++");
    bool exportShown = false;
    ModalAnswers::Instance().ExpectShown([&exportShown](wxDialog& dialog) {
        exportShown = dynamic_cast<CDlgExport*>(&dialog) != nullptr;
        ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL);
    });
    ClickButton(KvView::kListingExport);
    EXPECT_TRUE(exportShown) << "the export command reaches the export dialog";
    bool printShown = false;
    ModalAnswers::Instance().ExpectShown([&printShown](wxDialog& dialog) {
        printShown = dynamic_cast<CDlgPrintSetDlg*>(&dialog) != nullptr;
        ModalAnswers::Click(dialog, CDlgPrintSetDlg::kCancel);
    });
    ClickButton(KvView::kPrint);
    EXPECT_TRUE(printShown) << "the print command reaches the print layout dialog";
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);

    // Choosing the row again with control held leaves nothing chosen.
    ClickRow(2, WXK_CONTROL);
    ASSERT_EQ(results().GetSelectedItemCount(), 0);
    EXPECT_EQ(States(), "--");

    // The View tab prints its page: print can be clicked there.
    ClickRow(1);
    view().SelectTab(view().GetTabs()->IndexOf(ViewTabs::kView));
    page_testing::PageFrame::Settle();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(Button(KvView::kPrint).IsEnabled());
    view().SelectTab(view().GetTabs()->IndexOf(ViewTabs::kReverseSearch));
    page_testing::PageFrame::Settle();
    EXPECT_EQ(States(), "++") << "the chosen row is still chosen";
}

TEST_F(ListingButtons, MoreThanAThousandChosenRowsAreRefusedBeforeTheExportDialog) {
    Type(Pane::kLastName, "b");
    Search();
    const ReverseListCtrl::Fields first = data().GetRow(0);
    std::string record;
    for (const std::string& field : first) record += field + "|";
    while (results().GetRowCount() < 1001) results().AddRecordRow(record, results().GetRowCount());
    ClickRow(0);
    ClickRow(1000, WXK_SHIFT);
    ASSERT_EQ(results().GetSelectedItemCount(), 1001);

    std::string told;
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& message) {
        told = dynamic_cast<wxMessageDialog&>(message).GetMessage().utf8_string();
    });
    ClickButton(KvView::kListingExport);
    EXPECT_EQ(told, "The maximum number of records that can be exported at one time is 1000.  "
                    "Please decrease the number of listings to export.");
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "only the message, no export dialog";

    ClickRow(500, WXK_CONTROL);
    ASSERT_EQ(results().GetSelectedItemCount(), 1000);
    bool exportShown = false;
    ModalAnswers::Instance().ExpectShown([&exportShown](wxDialog& dialog) {
        exportShown = dynamic_cast<CDlgExport*>(&dialog) != nullptr;
        ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL);
    });
    ClickButton(KvView::kListingExport);
    EXPECT_TRUE(exportShown) << "1000 rows may be exported";
}

}  // namespace
}  // namespace varolis::testing
