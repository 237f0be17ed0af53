// The help pages the sample ships beside the program, as the program shows them: the Help
// button's page and the pages of the Directories tab's two help buttons each come up in the
// view with their own title, never an error page.
#include <wx/webview.h>

#include <filesystem>
#include <string>

#include "book/KvStateHistory.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/tabs/directories/ShadeBtnForPopup.h"

namespace {

namespace fs = std::filesystem;
using panes_testing::PaneFixture;
using Tabs::Directories::ShadeBtnForPopup;
using varolis::testing::PumpUntil;

// The text between two marks of the shipped page.
std::string Between(const std::string& page, const std::string& open, const std::string& close) {
    const std::size_t start = page.find(open);
    if (start == std::string::npos) return {};
    const std::size_t from = start + open.size();
    return page.substr(from, page.find(close, from) - from);
}

class ShippedHelpPages : public PaneFixture {
protected:
    void SetUp() override { ShowSample("yel", "Yellow Pages"); }

    // Waits for the view's web page to be the shipped page, known by its title.
    void ExpectShown(const std::string& page) {
        const std::string text =
            varolis::testing::ScratchDir::Read(fs::path(VAROLIS_SHIPPED_PAGES) / page);
        const wxString title = wxString::FromUTF8(Between(text, "<title>", "</title>"));
        ASSERT_FALSE(title.empty()) << page;
        ASSERT_NE(view().GetWebControl(), nullptr);
        wxWebView& web = *view().GetWebControl()->GetWebView();
        PumpUntil([&] { return !web.IsBusy() && web.GetCurrentTitle() == title; },
                  "the web page titled " + title.utf8_string());
        EXPECT_TRUE(view().GetWebControl()->IsShownOnScreen()) << page;
        EXPECT_EQ(view().GetHistory().GetCurrent().displayKind, KvView::kShowsWebPage);
    }
    ShadeBtnForPopup* HelpButton(const std::string& page) {
        for (MFC_Controls::SkinShadeCtrl* shade : tab(ViewTabs::kDirectories).GetShades()) {
            auto* button = dynamic_cast<ShadeBtnForPopup*>(shade);
            if (button && fs::path(button->pagePath).filename() == page) return button;
        }
        return nullptr;
    }
};

TEST_F(ShippedHelpPages, TheHelpButtonShowsTheProgramsHelpPage) {
    Click(*view().GetButton(KvView::kHelp));
    ExpectShown("help/index.htm");
}

TEST_F(ShippedHelpPages, TheDirectoriesTabsHelpButtonsShowTheirPages) {
    ClickTab(ViewTabs::kDirectories);
    for (const char* page : {"userface.htm", "dsource.htm"}) {
        SCOPED_TRACE(page);
        ShadeBtnForPopup* button = HelpButton(page);
        ASSERT_NE(button, nullptr);
        Click(*button);
        ExpectShown(std::string("xtr/") + page);
    }
}

}  // namespace
