// Damaged section files on a copy of the sample, opened from the Directories tab's title pane:
// a section file cut short or overwritten is a failed open of that section, told in the
// program's own words naming the file, and a file put back whole while the program runs opens;
// neither ends the program.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "support/core/FileFault.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/lists/KvCascadeLB.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/TabPage.h"
#include "ui/tabs/directories/ShadeForTitleSearch.h"
#include "ui/tabs/view/TabPageForView.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using Tabs::Directories::ShadeForTitleSearch;

// The sample copied with the white pages' file cut short and the community guide's file
// overwritten with text, opened on the yellow pages with the Directories tab's title pane
// at hand.
class DamagedSections : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path books = sample.scratch / "sample" / "books";
        white = books / "WHP26" / "white" / "white.pdf";
        whole = ScratchDir::Read(white);
        fs::resize_file(white, whole.size() / 3);
        guide = books / "Guide" / "COM26" / "guide" / "guide.pdf";
        std::ofstream(guide, std::ios::binary | std::ios::trunc)
            << std::string(4096, 'x') << "\nnot a PDF file\n";
        ASSERT_TRUE(sample.Open());
        ShowTitles();
    }

    // Clicks the Directories tab unless it is shown; the title pane's installed list.
    void ShowTitles() {
        KvView& view = *sample.frame->GetView();
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view.GetTabs()->GetStrip());
        const int tab = view.GetTabs()->IndexOf(ViewTabs::kDirectories);
        ASSERT_GE(tab, 0);
        if (strip.GetCurSel() != tab) {
            const wxRect item = strip.GetItemRect(tab);
            ClickAt(
                strip.ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
        }
        installed = nullptr;
        for (MFC_Controls::SkinShadePage* pane : strip.GetPage(tab)->GetPanes()) {
            if (auto* titles = dynamic_cast<ShadeForTitleSearch*>(pane))
                installed =
                    dynamic_cast<wxListCtrl*>(titles->FindWindow(ShadeForTitleSearch::kInstalled));
        }
        ASSERT_NE(installed, nullptr);
        ASSERT_TRUE(installed->IsShownOnScreen());
    }

    void ClickAt(const wxPoint& screen) {
        mouse.MouseMove(screen.x, screen.y);
        page_testing::PageFrame::Settle();
        mouse.MouseClick();
        page_testing::PageFrame::Settle();
    }
    // Clicks the book's title in the installed list and waits for the click's work to be done.
    void OpenByTitle(const std::string& title) {
        ShowTitles();
        const long item = installed->FindItem(-1, wxString::FromUTF8(title));
        ASSERT_GE(item, 0) << title;
        wxRect rect;
        ASSERT_TRUE(installed->GetItemRect(item, rect));
        ClickAt(installed->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
        page_testing::PageFrame::Settle();
    }
    // The next open is told in a message box; its text goes to the list.
    void ExpectTold() {
        ModalAnswers::Instance().ExpectShown([this](wxDialog& dialog) {
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
            told.push_back(label ? label->GetText() : std::string("(no text)"));
            ModalAnswers::Click(dialog, 1);
        });
    }
    std::string ShownBook() { return sample.frame->GetView()->GetCurrentBook()->GetCode(); }

    CopiedSample sample;
    fs::path white;
    fs::path guide;
    std::string whole;
    wxListCtrl* installed = nullptr;
    std::vector<std::string> told;
    wxUIActionSimulator mouse;
};

TEST_F(DamagedSections, ADamagedOrChangedSectionFileIsAFailedOrANewOpenNeverTheEnd) {
    ExpectTold();
    OpenByTitle("Harbour City White Pages");
    ASSERT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the cut white pages were not told";
    EXPECT_EQ(ShownBook(), "yel") << "the yellow pages stay";
    ExpectTold();
    OpenByTitle("Harbour City Community Guide");
    ASSERT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the guide's garbage was not told";
    EXPECT_EQ(ShownBook(), "yel");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], v5r::FileFault::Text(white.string(), v5r::FileFault::Kind::kDamaged));
    EXPECT_EQ(told[1], v5r::FileFault::Text(guide.string(), v5r::FileFault::Kind::kDamaged));

    OpenByTitle("Harbour City Yellow Pages");
    EXPECT_EQ(ShownBook(), "yel");
    std::ofstream(white, std::ios::binary | std::ios::trunc) << whole;
    OpenByTitle("Harbour City White Pages");
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(told.size(), 2u) << told.back();
    EXPECT_EQ(ShownBook(), "WHP") << "the white pages put back whole open";
    EXPECT_GT(sample.frame->GetView()->GetSectionDocument()->GetPageCount(), 1);
}

// The View tab's section box of the view.
MFC_Controls::KvCascadeCB& SectionBox(KvView& view) {
    const int tab = view.GetTabs()->IndexOf(ViewTabs::kView);
    auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view.GetTabs()->GetStrip());
    return *dynamic_cast<Tabs::View::TabPageForView&>(*strip.GetPage(tab)).GetSectionCombo();
}

// The section of the book's flat list chosen in the section box: the box opened with the Down
// key, the section's row clicked.
void ChooseSection(KvView& view, std::size_t section) {
    MFC_Controls::KvCascadeCB& combo = SectionBox(view);
    combo.SetFocus();
    page_testing::PageFrame::Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_DOWN);
    page_testing::PageFrame::Settle();
    ASSERT_TRUE(combo.GetDroppedState());
    MFC_Controls::KvCascadeLB& list = *combo.GetLevel(0);
    int row = 0;
    while (row < list.GetCount() && list.LeafIndexOf(row) != static_cast<int>(section)) ++row;
    ASSERT_LT(row, list.GetCount());
    const int height = list.GetItemHeight();
    ClickOnScreen(list.ClientToScreen(
        wxPoint(list.GetClientSize().GetWidth() / 2, row * height + height / 2 + 1)));
}

// The name of the section the section box shows.
std::string BoxShows(KvView& view) {
    MFC_Controls::KvCascadeCB& combo = SectionBox(view);
    return combo.GetCurSel() < 0 ? std::string() : combo.GetLBText(combo.GetCurSel());
}

// The book's default section cut short: the damage is told naming the file, the book opens
// on another of its sections with its View tab, and the section box reaches the others.
TEST(DamagedDefaultSection, TheBookOpensOnAnotherSectionAndTheSectionBoxReachesTheRest) {
    CopiedSample sample;
    const fs::path listings =
        sample.scratch / "sample" / "books" / "yel26" / "yellow" / "yellow_lin.pdf";
    fs::resize_file(listings, fs::file_size(listings) / 3);
    std::vector<std::string> told;
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
        told.push_back(label ? label->GetText() : std::string("(no text)"));
        ModalAnswers::Click(dialog, 1);
    });
    ASSERT_TRUE(sample.Open("yel", "Linearised Listings"));
    PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
    EXPECT_EQ(told, std::vector<std::string>{v5r::FileFault::Text(
                        listings.string(), v5r::FileFault::Kind::kDamaged)});
    KvView& view = *sample.frame->GetView();
    ASSERT_NE(view.GetCurrentBook(), nullptr);
    EXPECT_EQ(view.GetCurrentBook()->GetCode(), "yel");
    ASSERT_NE(view.GetSection(), nullptr);
    EXPECT_NE(view.GetSection()->GetName(), "Linearised Listings");
    const int tab = view.GetTabs()->IndexOf(ViewTabs::kView);
    ASSERT_GE(tab, 0) << "the yellow pages have no View tab";
    EXPECT_EQ(view.GetTabs()->GetCurSel(), tab);
    EXPECT_NE(view.GetPageControl()->GetPage(), nullptr);
    EXPECT_EQ(BoxShows(view), view.GetSection()->GetName());

    // Front Matter, a section of the book's first level, chosen in the section box.
    const std::size_t front = view.GetCurrentBook()->FindSectionByName("Front Matter");
    ASSERT_EQ(view.GetCurrentBook()->GetSection(front)->GetName(), "Front Matter");
    ChooseSection(view, front);
    EXPECT_EQ(view.GetSection()->GetName(), "Front Matter");
    EXPECT_EQ(BoxShows(view), "Front Matter");
    EXPECT_EQ(told.size(), 1u);
}

// A section whose file is cut short, chosen in the section box: the damage is told naming the
// file, and the view and the box stay on the section shown.
TEST(DamagedChosenSection, TheSectionBoxShowsTheSectionTheViewStaysOn) {
    CopiedSample sample;
    const fs::path listings = sample.YellowPdf();
    fs::resize_file(listings, fs::file_size(listings) / 3);
    ASSERT_TRUE(sample.Open("yel", "Linearised Listings"));
    KvView& view = *sample.frame->GetView();
    ASSERT_EQ(view.GetSection()->GetName(), "Linearised Listings");
    ASSERT_EQ(BoxShows(view), "Linearised Listings");
    const std::int32_t page = view.GetHistory().Live().pageIndex;
    std::vector<std::string> told;
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096));
        told.push_back(label ? label->GetText() : std::string("(no text)"));
        ModalAnswers::Click(dialog, 1);
    });
    // The quick reference, a section of the book's first level over the cut file.
    ChooseSection(view, view.GetCurrentBook()->FindSectionByName("Quick Reference"));
    PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
    EXPECT_EQ(told, std::vector<std::string>{v5r::FileFault::Text(
                        listings.string(), v5r::FileFault::Kind::kDamaged)});
    EXPECT_EQ(view.GetSection()->GetName(), "Linearised Listings");
    EXPECT_EQ(view.GetHistory().Live().pageIndex, page);
    EXPECT_EQ(BoxShows(view), "Linearised Listings");
}

}  // namespace
}  // namespace varolis::testing
