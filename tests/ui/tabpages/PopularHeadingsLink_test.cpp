// The View tab's popular-categories pane on a copy of the sample whose popular-headings page
// holds an "app:" link: a click on the link opens another section or another book, which
// rebuilds or removes the tab with the pane and its web control, and the program goes on; the
// link is followed only once the web control's own handler has returned.
#include <gtest/gtest.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/ShadeForPopularHeadings.h"
#include "ui/tabs/view/TabPageForView.h"

namespace {

namespace fs = std::filesystem;
using Tabs::View::ShadeForPopularHeadings;
using varolis::testing::PumpUntil;

// Pages load in WebKit's own process: waits longer than the other steps.
bool WaitForWeb(const std::function<bool()>& condition) {
    for (int round = 0; round < 10 && !condition(); ++round) PumpUntil(condition);
    return condition();
}

// Whether WebKit's process has drawn the link's green block where the test clicks: a load
// reported done may still wait for its first paint on a busy machine.
bool LinkDrawn(const wxWebView& web) {
    const wxImage pixel = varolis::testing::GrabScreen(
        wxRect(web.GetScreenRect().GetTopLeft() + wxPoint(60, 40), wxSize(1, 1)));
    return pixel.IsOk() && std::abs(pixel.GetRed(0, 0) - 0x88) < 8 &&
           std::abs(pixel.GetGreen(0, 0) - 0xcc) < 8 && std::abs(pixel.GetBlue(0, 0) - 0x88) < 8;
}

class PopularHeadingsLink : public varolis::testing::SampleFrameTest {
protected:
    // The sample copied with the Quick Reference's popular-headings page made one large link.
    void OpenWithLink(const std::string& link) {
        fs::copy(VAROLIS_SAMPLE_DIR, scratch_ / "sample", fs::copy_options::recursive);
        std::ofstream(scratch_ / "sample" / "books" / "yel26" / "yellow" / "popular.htm")
            << "<html><body style=\"margin:0\"><a href=\"" << link
            << "\" style=\"display:block;width:100%;height:300px;background:#8c8\">go</a>"
               "</body></html>\n";
        KvApp& app = KvApp::Get();
        app.SetBannerClock(std::make_shared<varolis::testing::StillBannerClock>());
        app.StoreArgs(KvCommandLine::Parse(
            {"-d", (scratch_ / "sample").string(), "-b", "yel", "-s", "Quick Reference"}));
        document = std::make_unique<KvDoc>(app);
        ASSERT_TRUE(document->OnOpenDocument(""));
        frame = new KvFrame(app, *document);
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(wxSize(1024, 768));
        frame->Show();
        page_testing::PageFrame::Settle();
        ASSERT_NE(view().GetSection(), nullptr);
        ASSERT_EQ(view().GetSection()->GetName(), "Quick Reference");
    }
    ShadeForPopularHeadings* Pane() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        const int index = view().GetTabs()->IndexOf(ViewTabs::kView);
        if (index < 0) return nullptr;
        for (auto* pane : strip.GetPage(index)->GetPanes()) {
            if (auto* found = dynamic_cast<ShadeForPopularHeadings*>(pane)) return found;
        }
        return nullptr;
    }
    void TearDown() override {
        varolis::testing::ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
    }

    varolis::testing::ScratchDir scratch_;
};

TEST_F(PopularHeadingsLink, ALinkToAnotherSectionOpensItOnceTheWebControlIsDone) {
    OpenWithLink("app:sectionName=Front%20Matter");
    const Kv::Book* book = view().GetCurrentBook();
    ShadeForPopularHeadings* pane = Pane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsShownOnScreen());
    wxWebView& web = *pane->GetHtml()->GetWebView();
    ASSERT_TRUE(WaitForWeb([&] {
        return web.GetCurrentURL().EndsWith(wxS("popular.htm")) && !web.IsBusy() && LinkDrawn(web);
    })) << "the popular-headings page to load and show its link";
    ClickAt(web.GetScreenRect().GetTopLeft() + wxPoint(60, 40));
    ASSERT_TRUE(WaitForWeb([&] { return view().GetSection()->GetName() == "Front Matter"; }))
        << "the link's section to open";
    EXPECT_EQ(view().GetCurrentBook(), book);
    EXPECT_EQ(Pane(), nullptr);
    page_testing::PageFrame::Settle();
}

TEST_F(PopularHeadingsLink, ALinkToAnotherBookOpensItOnceTheWebControlIsDone) {
    OpenWithLink("app:book=KVF");
    const std::string title = view().GetCurrentBook()->GetTitle();
    ShadeForPopularHeadings* pane = Pane();
    ASSERT_NE(pane, nullptr);
    wxWebView& web = *pane->GetHtml()->GetWebView();
    ASSERT_TRUE(WaitForWeb([&] {
        return web.GetCurrentURL().EndsWith(wxS("popular.htm")) && !web.IsBusy() && LinkDrawn(web);
    })) << "the popular-headings page to load and show its link";
    ClickAt(web.GetScreenRect().GetTopLeft() + wxPoint(60, 40));
    ASSERT_TRUE(WaitForWeb([&] { return view().GetCurrentBook()->GetTitle() != title; }))
        << "the link's book to open";
    page_testing::PageFrame::Settle();
}

// The web control tells its pane of the link from inside its own navigation handler: the pane
// leaves the link until that handler has returned, since following it deletes the control.
TEST_F(PopularHeadingsLink, TheLinkIsFollowedOnlyAfterTheWebControlsHandlerReturned) {
    OpenWithLink("app:sectionName=Front%20Matter");
    ShadeForPopularHeadings* pane = Pane();
    ASSERT_NE(pane, nullptr);
    MFC_Controls::HtmlCtrl& html = *pane->GetHtml();
    RegisteredMessageEvent app(HTMLCTRL_MESSAGE_APP_JX, &html);
    app.text = "sectionName=Front Matter";
    RegisteredMessages::SendToParent(&html, app);
    EXPECT_EQ(view().GetSection()->GetName(), "Quick Reference");
    EXPECT_EQ(Pane(), pane);
    ASSERT_TRUE(WaitForWeb([&] { return view().GetSection()->GetName() == "Front Matter"; }))
        << "the link's section to open";
}

}  // namespace
