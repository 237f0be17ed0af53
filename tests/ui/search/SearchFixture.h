#pragma once
// A frame on a section of the sample catalogue with its View tab, the page-view reports
// caught, and the pane of a search pane type opened by a click on its header; typing,
// clicking and reading what the panes and the view show.

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/PageLocation.h"
#include "book/sections/Section.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace search_testing {

using page_testing::PageFrame;

// The View tab of the view's tab strip.
inline Tabs::View::TabPageForView& ViewTab(KvView& view) {
    auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view.GetTabs()->GetStrip());
    return dynamic_cast<Tabs::View::TabPageForView&>(
        *strip.GetPage(view.GetTabs()->IndexOf(ViewTabs::kView)));
}

// The View tab's pane of the type, opened by a click on its header when it is closed; null
// when the tab has none.
template <typename Pane>
Pane* OpenViewPane(KvView& view, const std::function<void(wxWindow&)>& click) {
    Tabs::View::TabPageForView& tab = ViewTab(view);
    for (std::size_t i = 0; i < tab.GetPanes().size(); ++i) {
        auto* pane = dynamic_cast<Pane*>(tab.GetPanes()[i]);
        if (!pane) continue;
        if (!pane->IsShown()) click(*tab.GetShades()[i]);
        return pane;
    }
    return nullptr;
}

// The outlines drawn on the view's shown page, in page space.
inline std::vector<v5r::Rect> ShownOutlines(KvView& view) {
    std::vector<v5r::Rect> rects;
    for (const auto& record : view.GetPageControl()->GetDevice().GetHighlights()) {
        rects.push_back(record.rect);
    }
    return rects;
}

class SearchFixture : public ::testing::Test {
protected:
    void Open(const std::string& book, const std::string& section) {
        frame = varolis::testing::ShowSampleFrame(document, book, section);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetSection(), nullptr);
        view().GetPageViews().SetSender(
            [this](v5r::WebLogParams& pairs, const std::string&, std::int32_t) {
                requests.push_back(pairs.TakeRequest());
            });
    }
    void TearDown() override {
        varolis::testing::ModalAnswers::Instance().Clear();
        if (!frame) return;
        frame->Destroy();
        PageFrame::Settle();
    }

    KvView& view() { return *frame->GetView(); }
    Kv::Section& section() { return *view().GetSection(); }
    Tabs::View::TabPageForView& viewTab() { return ViewTab(view()); }
    template <typename Pane>
    Pane* OpenPane() {
        return OpenViewPane<Pane>(view(), [this](wxWindow& header) { Click(header); });
    }
    void ClickAt(const wxPoint& screen) { varolis::testing::ClickOnScreen(screen); }
    void Click(wxWindow& window) { varolis::testing::ClickMiddleOf(window); }
    // Clicks into the box, empties it and types the text as keys.
    void Type(wxWindow& box, const std::string& text) {
        Click(box);
        dynamic_cast<wxTextCtrl&>(box).Clear();
        mouse.Text(text.c_str());
        PageFrame::Settle();
    }
    // Lets the queued steps of a list being filled run until none is left.
    static void SettleFill(const std::function<bool()>& running) {
        varolis::testing::PumpUntil([&] { return !running(); }, "the list to be filled");
        PageFrame::Settle();
    }
    // The page-view reports of the log type.
    std::vector<std::string> Reports(int type) const {
        std::vector<std::string> found;
        // "&type=": the request's "section_type=" must not count.
        const std::string key = "&type=" + std::to_string(type) + "&";
        for (const std::string& request : requests) {
            if ((request + "&").find(key) != std::string::npos) found.push_back(request);
        }
        return found;
    }
    std::vector<v5r::Rect> Outlines() { return ShownOutlines(view()); }
    std::int32_t ShownPage() { return view().GetHistory().Live().pageIndex; }
    // Checks that the view moved to the location's page, outlined it and reported it.
    void ExpectShown(const Kv::PageLocation& location, int reportType, std::size_t reportsBefore) {
        EXPECT_EQ(ShownPage(), location.GetPageIndex());
        EXPECT_FALSE(Outlines().empty());
        EXPECT_EQ(Reports(reportType).size(), reportsBefore + 1);
    }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
    wxUIActionSimulator mouse;
    std::vector<std::string> requests;
};

}  // namespace search_testing
