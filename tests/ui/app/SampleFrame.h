#pragma once
// The program's frame on a book and section of the sample catalogue, made as a start with the
// switches "-b" and "-s" makes it.

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "book/sections/BannerMgr.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/StillBannerClock.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/TabPage.h"
#include "ui/view/KvView.h"

namespace varolis::testing {

// The banners come from the rotation's thread at the view's next tick, and the strip's height
// follows them: takes them now, so that the windows the tests measure stay where they are.
inline void SettleBanners(KvView& view) {
    view.GetBanners().GetManager().WaitIdle();
    view.GetBanners().UpdateStrip();
    page_testing::PageFrame::Settle();
}

// The default zoom of the options stored in the profile, as the options dialog stores it:
// 0 fit page, 1 fit width, 2 the section's default, 3 the zoom saved on exit.
inline void StoreDefaultZoom(int level) {
    KvApp::Get().GetPreferences().WriteProfileString("DEFAULTS", "ZOOM_LEVEL",
                                                     std::to_string(level));
}

// Opens the catalogue's document (a folder or a URL) on the book and section into document and
// shows the frame on it as the program starts, on the book's cover, at the origin with the
// client size when one is given; the frame, null when the catalogue does not open. The banners
// do not rotate, so the window always shows the same ones.
inline KvFrame* StartFrame(std::unique_ptr<KvDoc>& document, const std::string& catalogue,
                           const std::string& book, const std::string& section,
                           wxSize client = wxDefaultSize, const std::string& heading = "") {
    KvApp& app = KvApp::Get();
    app.SetBannerClock(std::make_shared<StillBannerClock>());
    std::vector<std::string> args{"-d", catalogue, "-b", book, "-s", section};
    if (!heading.empty()) args.insert(args.end(), {"-h", heading});
    app.StoreArgs(KvCommandLine::Parse(args));
    document = std::make_unique<KvDoc>(app);
    if (!document->OnOpenDocument("")) return nullptr;
    auto* frame = new KvFrame(app, *document);
    if (client != wxDefaultSize) {
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(client);
    }
    frame->Show();
    frame->Raise();
    page_testing::PageFrame::Settle();
    return frame;
}

// The same on the sample's catalogue, its banners taken.
inline KvFrame* StartSampleFrame(std::unique_ptr<KvDoc>& document, const std::string& book,
                                 const std::string& section, wxSize client = wxDefaultSize) {
    KvFrame* frame = StartFrame(document, VAROLIS_SAMPLE_DIR, book, section, client);
    if (frame) SettleBanners(*frame->GetView());
    return frame;
}

// The frame on a local catalogue, its banners taken, turned from the cover to the section's
// first page at fit page (unless the start went elsewhere), where the tests of what a page
// shows begin.
inline KvFrame* ShowFrame(std::unique_ptr<KvDoc>& document, const std::string& catalogue,
                          const std::string& book, const std::string& section,
                          wxSize client = wxDefaultSize, const std::string& heading = "") {
    StoreDefaultZoom(0);
    KvFrame* frame = StartFrame(document, catalogue, book, section, client, heading);
    if (!frame) return nullptr;
    KvView& view = *frame->GetView();
    SettleBanners(view);
    if (view.GetHistory().Live().pageIndex < 0) view.OnNextPage();
    page_testing::PageFrame::Settle();
    return frame;
}

// The same on the sample's catalogue.
inline KvFrame* ShowSampleFrame(std::unique_ptr<KvDoc>& document, const std::string& book,
                                const std::string& section, wxSize client = wxDefaultSize) {
    return ShowFrame(document, VAROLIS_SAMPLE_DIR, book, section, client);
}

// Moves the mouse to the screen point and clicks there, letting the windows answer each.
inline void ClickOnScreen(const wxPoint& screen) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen.x, screen.y);
    page_testing::PageFrame::Settle();
    mouse.MouseClick();
    page_testing::PageFrame::Settle();
}

// Clicks the middle of the window.
inline void ClickMiddleOf(wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    ClickOnScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
}

// The view's tab strip, and the first pane of the type on a tab's page (null when it has none).
inline MFC_Controls::TabCtrl& TabStrip(KvView& view) {
    return dynamic_cast<MFC_Controls::TabCtrl&>(view.GetTabs()->GetStrip());
}
template <typename Pane>
Pane* FindTabPane(KvView& view, ViewTabs::Kind kind) {
    const int index = view.GetTabs()->IndexOf(kind);
    if (index < 0) return nullptr;
    for (MFC_Controls::SkinShadePage* pane : TabStrip(view).GetPage(index)->GetPanes()) {
        if (auto* found = dynamic_cast<Pane*>(pane)) return found;
    }
    return nullptr;
}
// The middle of the tab's item on the strip, on the screen.
inline wxPoint TabPoint(KvView& view, ViewTabs::Kind kind) {
    MFC_Controls::TabCtrl& strip = TabStrip(view);
    const wxRect item = strip.GetItemRect(view.GetTabs()->IndexOf(kind));
    return strip.ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2));
}

// A test on one of the program's frames over the sample, with a mouse that clicks as a person
// does. The test's SetUp opens the frame.
class SampleFrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!frame) return;
        frame->Destroy();
        frame = nullptr;
        page_testing::PageFrame::Settle();
    }

    KvView& view() { return *frame->GetView(); }

    void ClickAt(const wxPoint& screen) { ClickOnScreen(screen); }
    void Click(wxWindow& window) { ClickMiddleOf(window); }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
    wxUIActionSimulator mouse;
};

// The frame over the sample's yellow pages, at 1024 x 768 unless the test gives another client
// size (wxDefaultSize: the frame's own).
class YellowPagesFrame : public SampleFrameTest {
protected:
    explicit YellowPagesFrame(wxSize client = wxSize(1024, 768)) : client_(client) {}

    void SetUp() override {
        frame = ShowSampleFrame(document, "yel", "Yellow Pages", client_);
        ASSERT_NE(frame, nullptr);
    }

private:
    wxSize client_;
};

}  // namespace varolis::testing
