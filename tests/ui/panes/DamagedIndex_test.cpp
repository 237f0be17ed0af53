// Damaged index files on a copy of the sample, searched from the Directories tab's panes: the
// catalogue's communities or directory codes index cut short is told, when a search typed with
// the keys and sent with Return reads it, in the program's message box naming the file as
// damaged; the window stays up and the pane answers the next search the same way.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/TabPage.h"
#include "ui/tabs/directories/ShadeForDirectorySearch.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using Tabs::Directories::ShadeForCommunitySearch;
using Tabs::Directories::ShadeForDirectorySearch;
using Tabs::Directories::ShadeForVEDARSearch;

struct DamageCase {
    const char* indexFile;
    const char* query;
    // The pane searching the index, among the Directories tab's panes.
    ShadeForDirectorySearch* (*pane)(MFC_Controls::TabPage& tab);
};

template <typename Pane>
ShadeForDirectorySearch* PaneOf(MFC_Controls::TabPage& tab) {
    for (MFC_Controls::SkinShadePage* pane : tab.GetPanes()) {
        if (auto* found = dynamic_cast<Pane*>(pane)) return found;
    }
    return nullptr;
}

class DamagedIndex : public ::testing::TestWithParam<DamageCase> {
protected:
    KvView& view() { return *sample.frame->GetView(); }
    MFC_Controls::TabPage& DirectoriesTab() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        const int index = view().GetTabs()->IndexOf(ViewTabs::kDirectories);
        EXPECT_GE(index, 0);
        if (strip.GetCurSel() != index) {
            const wxRect item = strip.GetItemRect(index);
            ClickAt(strip.ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
        }
        return *strip.GetPage(index);
    }
    void ClickAt(const wxPoint& screen) {
        mouse.MouseMove(screen.x, screen.y);
        page_testing::PageFrame::Settle();
        mouse.MouseClick();
        page_testing::PageFrame::Settle();
    }
    void Click(wxWindow& window) {
        const wxRect rect = window.GetScreenRect();
        ClickAt(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }
    // Types the query into the pane's box as keys and sends it with Return; the text of the
    // message box shown meanwhile, whose picture is saved for inspection.
    std::string SearchTold(ShadeForDirectorySearch& pane, const std::string& query) {
        wxWindow& box = *pane.FindWindow(ShadeForDirectorySearch::kQuery);
        Click(box);
        dynamic_cast<wxTextCtrl&>(box).Clear();
        mouse.Text(query.c_str());
        page_testing::PageFrame::Settle();
        std::string told;
        ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
            if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
                told = label->GetText();
            // The box as it shows: drawn in the program's dark message colour, not blank.
            Pump();
            const wxImage shown = GrabScreen(dialog.GetScreenRect());
            const wxColour corner = PixelAt(shown, 4, 4);
            const std::string saved = SaveForInspection(shown, "damaged-index-told");
            EXPECT_LT(corner.Red() + corner.Green() + corner.Blue(), 300) << saved;
            ModalAnswers::Click(dialog, 1);
        });
        mouse.Char(WXK_RETURN);
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
        page_testing::PageFrame::Settle();
        return told;
    }

    CopiedSample sample;
    wxUIActionSimulator mouse;
};

TEST_P(DamagedIndex, ASearchOverAnIndexCutShortIsToldAsDamagedAndTheWindowGoesOn) {
    const fs::path file = sample.scratch / "sample" / "books" / "index" / GetParam().indexFile;
    fs::resize_file(file, fs::file_size(file) / 2);
    ASSERT_TRUE(sample.Open());
    ShadeForDirectorySearch* pane = GetParam().pane(DirectoriesTab());
    ASSERT_NE(pane, nullptr);
    if (!pane->header->GetCheck()) Click(*pane->header);
    ASSERT_TRUE(pane->IsShownOnScreen());
    const std::string expected = "V5R_MapFile::Attach(). The file is damaged: " + file.string();
    EXPECT_EQ(SearchTold(*pane, GetParam().query), expected);
    // Still up: the frame shows, the pane is usable and answers a second search.
    ASSERT_TRUE(sample.frame->IsShownOnScreen());
    EXPECT_TRUE(pane->FindWindow(ShadeForDirectorySearch::kSearch)->IsEnabled());
    EXPECT_EQ(SearchTold(*pane, GetParam().query), expected);
    EXPECT_EQ(pane->GetResultsText(), "Results:");
}

INSTANTIATE_TEST_SUITE_P(
    DirectoryPanes, DamagedIndex,
    ::testing::Values(DamageCase{"directories.map", "Northbank", &PaneOf<ShadeForCommunitySearch>},
                      DamageCase{"vedar.map", "008260", &PaneOf<ShadeForVEDARSearch>}));

}  // namespace
}  // namespace varolis::testing
