#pragma once
// The search fixture's frame on the sample catalogue with what the tab pages' pane tests add:
// any tab page and its panes, a pane opened by its header, keys, and the addresses the view
// hands to the browser, caught by a stand-in launcher so nothing is opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/OpenLink.h"
#include "tests/ui/search/SearchFixture.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/TabPage.h"

namespace panes_testing {

using page_testing::PageFrame;

class PaneFixture : public search_testing::SearchFixture {
protected:
    void ShowSample(const std::string& book, const std::string& section) {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            if (arguments.size() == 2) launched.push_back(arguments[1]);
            return true;
        });
        Open(book, section);
        ASSERT_NE(view().GetTabs(), nullptr);
    }
    void TearDown() override {
        platform::shell::SetLauncher({});
        SearchFixture::TearDown();
    }

    MFC_Controls::TabCtrl& strip() { return varolis::testing::TabStrip(view()); }
    MFC_Controls::TabPage& tab(ViewTabs::Kind kind) {
        return *strip().GetPage(view().GetTabs()->IndexOf(kind));
    }
    // The first pane of the type on the tab page; null when it has none.
    template <typename Pane>
    Pane* FindPane(ViewTabs::Kind kind) {
        return varolis::testing::FindTabPane<Pane>(view(), kind);
    }
    void ClickTab(ViewTabs::Kind kind) {
        ASSERT_GE(view().GetTabs()->IndexOf(kind), 0);
        ClickAt(varolis::testing::TabPoint(view(), kind));
    }
    // Opens the pane by a click on its header unless it is open.
    void OpenByHeader(MFC_Controls::SkinShadePage& pane) {
        ASSERT_NE(pane.header, nullptr);
        if (!pane.header->GetCheck()) Click(*pane.header);
        ASSERT_TRUE(pane.IsShownOnScreen());
    }
    void Key(int key) {
        mouse.Char(key);
        PageFrame::Settle();
    }

    std::vector<std::string> launched;
};

}  // namespace panes_testing
