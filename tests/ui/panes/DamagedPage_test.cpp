// A damaged page in a copy of the sample's yellow pages: every road a user takes to the page
// (the page box, the page buttons, facing pages, a link) tells the damage in
// the program's own words naming the file, and the view stays on the page it showed, which
// the program goes on showing and turning.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

#include "book/sections/Document.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

using page_testing::PageFrame;

// The page labelled Y-13. The contents page carries links to it; the page after it, Y-14,
// links to it too and is read with its link's target, so it is left out of the roads.
constexpr std::int32_t kDamaged = 15;
constexpr std::int32_t kContents = 1;
const v5r::Point kContentsLinkToDamaged{492, 560};

class DamagedPage : public ::testing::Test {
protected:
    void SetUp() override {
        sample.DamageYellowPage(kDamaged);
        ASSERT_TRUE(sample.Open());
    }
    void TearDown() override { EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u); }

    KvView& view() { return *sample.frame->GetView(); }
    std::string Label(std::int32_t page) {
        std::string label;
        view().GetSectionDocument()->GetPageLabel(page, label);
        return label;
    }
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }
    bool Facing() { return view().GetHistory().Live().facingPages != 0; }
    void Key(int key, int modifiers = wxMOD_NONE) {
        mouse.Char(key, modifiers);
        PageFrame::Settle();
    }
    // The label typed over the box's text, then Return.
    void TypeLabel(std::int32_t page) {
        ClickMiddleOf(*view().GetPageBox());
        Key('a', wxMOD_CONTROL);
        mouse.Text(Label(page).c_str());
        Key(WXK_RETURN);
    }
    void ClickButton(int id) { ClickMiddleOf(*view().GetButton(id)); }
    void FacingOff() {
        if (Facing()) ClickButton(KvView::kFacing);
        ASSERT_FALSE(Facing());
    }
    void ClickPage(const v5r::Point& at) {
        MFC_Controls::PdfCtrl& pdf = *view().GetPageControl();
        const v5r::Point client = pdf.PageToDevicePoint(at);
        ClickOnScreen(
            pdf.ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y))));
    }
    // The next message box's text, answered with OK; the window with the message over it is
    // saved for inspection under the picture's name.
    void CatchTold(const std::string& picture) {
        ModalAnswers::Instance().ExpectShown([this, picture](wxDialog& dialog) {
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
            told.push_back(label ? label->GetText() : std::string("(no text)"));
            Pump();
            SaveForInspection(GrabScreen(sample.frame->GetScreenRect()), picture);
            ModalAnswers::Click(dialog, 1);
        });
    }

    CopiedSample sample;
    wxUIActionSimulator mouse;
    std::vector<std::string> told;
};

TEST_F(DamagedPage, EveryRoadToItTellsTheDamageNamingTheFileAndStaysOnThePageShown) {
    const std::string expected =
        "Unable to access data at:\n\n" + sample.YellowPdf().string() + "\n\nThe file is damaged.";
    const struct Road {
        const char* name;
        std::function<void()> before;
        std::function<void()> go;
    } roads[] = {
        {"the page box", [&] { TypeLabel(kDamaged - 1); }, [&] { TypeLabel(kDamaged); }},
        {"the next page button", [&] { TypeLabel(kDamaged - 1); },
         [&] { ClickButton(KvView::kNextPage); }},
        // The page before pairs with the damaged page in a spread.
        {"facing pages", [&] { TypeLabel(kDamaged - 1); }, [&] { ClickButton(KvView::kFacing); }},
        {"the spread before turned",
         [&] {
             TypeLabel(kDamaged - 3);
             ClickButton(KvView::kFacing);
             ASSERT_TRUE(Facing());
         },
         [&] { ClickButton(KvView::kNextPage); }},
        {"a link on the contents page", [&] { TypeLabel(kContents); },
         [&] { ClickPage(kContentsLinkToDamaged); }},
    };
    int number = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string picture = "damaged-page-" + std::to_string(++number);
        FacingOff();
        road.before();
        ASSERT_EQ(ModalAnswers::Instance().Pending(), 0u);
        const Kv::KvStateItem shown = view().GetHistory().Live();
        const std::string box = Box();
        told.clear();
        CatchTold(picture);
        road.go();
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
        PageFrame::Settle();
        EXPECT_EQ(told, std::vector<std::string>{expected});
        EXPECT_EQ(view().GetHistory().Live().pageIndex, shown.pageIndex);
        EXPECT_EQ(view().GetHistory().Live().facingPages, shown.facingPages);
        EXPECT_EQ(Box(), box);
        ASSERT_NE(view().GetPageControl()->GetPage(), nullptr);
        EXPECT_TRUE(view().GetPageControl()->IsShownOnScreen());
    }
    FacingOff();
    TypeLabel(kDamaged - 2);
    EXPECT_EQ(view().GetPageIndex(), kDamaged - 2);
    EXPECT_EQ(Box(), Label(kDamaged - 2));
}

}  // namespace
}  // namespace varolis::testing
