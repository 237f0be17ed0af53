// The Directories tab on the sample catalogue with the program's folder holding both help
// pages: under the panes and the divider stand the two help buttons with their captions and
// pictures, and a click on one shows its page in the view.
#include <filesystem>
#include <string>
#include <vector>

#include "book/KvStateHistory.h"
#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/directories/ShadeBtnForPopup.h"

namespace {

using panes_testing::PageFrame;
using panes_testing::PaneFixture;
using Tabs::Directories::ShadeBtnForPopup;

class DirectoriesTab : public PaneFixture {
protected:
    void SetUp() override {
        ShowSample("yel", "Yellow Pages");
        ClickTab(ViewTabs::kDirectories);
    }
    std::vector<ShadeBtnForPopup*> HelpButtons() {
        std::vector<ShadeBtnForPopup*> buttons;
        for (MFC_Controls::SkinShadeCtrl* shade : tab(ViewTabs::kDirectories).GetShades()) {
            auto* button = dynamic_cast<ShadeBtnForPopup*>(shade);
            if (button && !button->pagePath.empty()) buttons.push_back(button);
        }
        return buttons;
    }
};

TEST_F(DirectoriesTab, TheHelpButtonsShowTheirCaptionsAndPicturesAndOpenTheirPages) {
    const std::vector<ShadeBtnForPopup*> buttons = HelpButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const struct {
        const char* caption;
        const char* page;
        int picture;
    } expected[] = {{"Access Online Site", "userface.htm", 300},
                    {"Order C D  ROM Online", "dsource.htm", 305}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(expected[i].caption);
        ShadeBtnForPopup& button = *buttons[i];
        EXPECT_EQ(button.GetLabel().utf8_string(), expected[i].caption);
        const wxBitmap picture = UiResources::LoadBitmap(expected[i].picture);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(button.GetSize(), picture.GetSize());
        ASSERT_TRUE(button.IsShownOnScreen());
        // The picture's colour shows at the button's left end, where no caption is written.
        const wxImage shown = varolis::testing::GrabWindow(button);
        const wxImage drawn = picture.ConvertToImage();
        const wxColour at = varolis::testing::PixelAt(shown, 3, shown.GetHeight() / 2);
        const wxColour want = varolis::testing::PixelAt(drawn, 3, drawn.GetHeight() / 2);
        EXPECT_NEAR(at.Red(), want.Red(), 8);
        EXPECT_NEAR(at.Green(), want.Green(), 8);
        EXPECT_NEAR(at.Blue(), want.Blue(), 8);
    }
    Click(*buttons[1]);
    const Kv::KvStateItem state = view().GetHistory().GetCurrent();
    EXPECT_EQ(state.displayKind, KvView::kShowsWebPage);
    EXPECT_EQ(std::filesystem::path(state.text).filename(), "dsource.htm");
}

}  // namespace
