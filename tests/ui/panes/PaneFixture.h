#pragma once
// The program's frame on the sample catalogue with the helpers the pane tests share: the tab
// pages and their panes, clicks and typing as a user does them, and the addresses the view
// hands to the browser, caught by a stand-in launcher so nothing is opened.

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/shell/OpenLink.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/app/KvView.h"
#include "ui/controls/SkinShadeCtrl.h"
#include "ui/controls/SkinShadePage.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/TabPage.h"

namespace panes_testing {

using page_testing::PageFrame;

class PaneFixture : public ::testing::Test {
protected:
    void ShowSample(const std::string& book, const std::string& section) {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            if (arguments.size() == 2) launched.push_back(arguments[1]);
            return true;
        });
        frame = varolis::testing::ShowSampleFrame(document, book, section);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetTabs(), nullptr);
    }
    void TearDown() override {
        platform::shell::SetLauncher({});
        if (!frame) return;
        frame->Destroy();
        PageFrame::Settle();
    }

    KvView& view() { return *frame->GetView(); }
    MFC_Controls::TabCtrl& strip() {
        return dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
    }
    MFC_Controls::TabPage& tab(ViewTabs::Kind kind) {
        return *strip().GetPage(view().GetTabs()->IndexOf(kind));
    }
    // The first pane of the type on the tab page; null when it has none.
    template <typename Pane>
    Pane* FindPane(ViewTabs::Kind kind) {
        for (MFC_Controls::SkinShadePage* pane : tab(kind).GetPanes()) {
            if (auto* found = dynamic_cast<Pane*>(pane)) return found;
        }
        return nullptr;
    }

    void ClickAt(const wxPoint& screen) {
        mouse.MouseMove(screen.x, screen.y);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    }
    void Click(wxWindow& window) {
        const wxRect rect = window.GetScreenRect();
        ClickAt(wxPoint(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2));
    }
    void ClickTab(ViewTabs::Kind kind) {
        const int index = view().GetTabs()->IndexOf(kind);
        ASSERT_GE(index, 0);
        const wxRect item = strip().GetItemRect(index);
        ClickAt(strip().ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
    }
    // Opens the pane by a click on its header unless it is open.
    void OpenPane(MFC_Controls::SkinShadePage& pane) {
        ASSERT_NE(pane.header, nullptr);
        if (!pane.header->GetCheck()) Click(*pane.header);
        ASSERT_TRUE(pane.IsShownOnScreen());
    }
    // Clicks into the control and types the text.
    void TypeInto(wxWindow& control, const std::string& text) {
        Click(control);
        mouse.Text(text.c_str());
        PageFrame::Settle();
    }
    void Key(int key) {
        mouse.Char(key);
        PageFrame::Settle();
    }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
    wxUIActionSimulator mouse;
    std::vector<std::string> launched;
};

}  // namespace panes_testing
