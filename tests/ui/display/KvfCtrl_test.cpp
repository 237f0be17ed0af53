// The page-description page control on a page written for the test: links by their kind, the
// selection kept across a zoom change, Page Down from the bottom of the view, and a page
// without a box that is not printed.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <fstream>
#include <string>
#include <vector>

#include "book/sections/kvf/KVFDocument.h"
#include "book/sections/kvf/KvPage.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/PrintToFile.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvfCtrl.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;

// With the first listing at y 60 and steps of 12, the fortieth (n = 39) sits at 60 + 12 * 39 =
// 528, which keeps the rows clear of the two links at 560 and 580.
constexpr int kLines = 40;

// The folder is made first because an ofstream does not create directories. Binary mode keeps each
// "\r\n" exactly as written on every platform. The stream closes on return, so the file is
// complete before a document reads it.
void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
}

// SetUp writes a font header and one page into a scratch folder, loads them as a document and
// shows the page in a control inside a panel. What the control sends to that panel lands in
// `messages`, and what it tells through its teller lands in `told`, so a test acts on the control
// and then reads these two lists.
class KvfPage : public ::testing::Test {
protected:
    void SetUp() override {
        WriteLines(scratch.path() / "wp.fnt",
                   {"1 9 1.0 |Arial| FT", "600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD", "0 TA"});
        std::vector<std::string> page = {"0 0 COL", "0 30 (f1:9) C(0) |TEST PAGE| H1", "1 40 COL"};
        // For n = 10 this gives y = 60 + 120 = 180 and the text "Listing 10 Harbour Rd 555-0120";
        // the zoom test clicks that row.
        for (int n = 0; n < kLines; ++n) {
            page.push_back("40 " + std::to_string(60 + 12 * n) + " (f1:9) C(0) |Listing " +
                           std::to_string(n) + " Harbour Rd 555-01" + std::to_string(10 + n) + "| T");
        }
        page.push_back("-1 560 (f1:9) C(0) |Write to us|MAILTO:desk@harbour.test| CU");
        page.push_back("-1 580 (f1:9) C(0) |Old files|ftp://files.harbour.test/| CU");
        WriteLines(scratch.path() / "00" / "wp0001.kvf", page);
        KVF::KVFDocument::Settings settings;
        settings.prefix = scratch.path().string() + "/";
        settings.headerPath = (scratch.path() / "wp.fnt").string();
        settings.fontFolder = scratch.path().string() + "/";
        settings.firstOffset = 1;
        settings.pageCount = 1;
        document = std::make_unique<KVF::KVFDocument>(settings);

        frame = new wxFrame(nullptr, wxID_ANY, wxS("kvf"), wxPoint(0, 0));
        frame->SetClientSize(wxSize(500, 300));
        auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
        // The handlers sit on the panel because it is the control's parent. Both kinds go into one
        // list in order of arrival, with the type kept so that a test can tell them apart.
        for (const wxEventType type : {PAGECTRL_MESSAGE_URL_V5R, PAGECTRL_MESSAGE_SELECTION_V5R}) {
            panel->Bind(wxEventTypeTag<RegisteredMessageEvent>(type), [this](RegisteredMessageEvent& event) {
                messages.emplace_back(event.GetEventType(), event.text);
            });
        }
        control = new MFC_Controls::KvfCtrl(panel, 1024, wxPoint(0, 0), wxSize(500, 300));
        control->SetTeller([this](const std::string& text) { told.push_back(text); });
        control->SetZoom(1.0);
        control->SetPage(document->GetPage(0));
        frame->Show();
        page_testing::Grab(*control);
    }
    void TearDown() override {
        // The page is taken off while the document still exists. Destroying the frame also deletes
        // its children, the panel and the control, but for a top-level window the deletion is only
        // queued, hence the Settle afterwards.
        control->SetPage(nullptr);
        frame->Destroy();
        PageFrame::Settle();
    }
    KVF::KvPage& Page() { return *dynamic_cast<KVF::KvPage*>(control->GetPage()); }
    // Takes a point on the page image at the current zoom. Subtracting the scroll position and
    // adding the view area's corner gives client coordinates: with the view scrolled down by 100
    // and its top at 0, y 177 becomes 77. It does not scroll, so the point must already be in
    // view.
    void ClickPageImage(int x, int y) {
        const MFC_Controls::PageBox& area = control->GetViewArea();
        std::int32_t h = 0;
        std::int32_t v = 0;
        control->GetScrollPos(h, v);
        mouse.MouseMove(control->ClientToScreen(wxPoint(area.left + x - h, area.top + y - v)));
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    }
    std::string SelectedText() {
        std::string text;
        control->GetCaretWordText(text);
        return text;
    }

    // Declared before the document so that it is destroyed after it.
    varolis::testing::ScratchDir scratch;
    std::unique_ptr<KVF::KVFDocument> document;
    wxFrame* frame = nullptr;
    MFC_Controls::KvfCtrl* control = nullptr;
    std::vector<std::pair<wxEventType, std::string>> messages;
    std::vector<std::string> told;
    wxUIActionSimulator mouse;
};

TEST_F(KvfPage, MailLinksInAnyCaseGoToTheParentAndOtherKindsAreToldAsUnsupported) {
    const struct {
        const char* target;
        bool sent;
    } cases[] = {{"MAILTO:desk@harbour.test", true}, {"ftp://files.harbour.test/", false}};
    // Links get their rectangles when they are drawn.
    control->ScrollTo(0, 500);
    page_testing::Grab(*control);
    for (const auto& c : cases) {
        const KVF::PageLink* link = nullptr;
        for (const KVF::PageLink& l : Page().GetLinks()) {
            if (l.target == c.target) link = &l;
        }
        ASSERT_NE(link, nullptr) << c.target;
        // A left edge of -1 means the link has no rectangle yet, and the click point computed from
        // it would be meaningless.
        ASSERT_NE(link->rect[0], -1) << c.target;
        control->ScrollTo(0, link->rect[1] - 20);
        page_testing::Grab(*control);
        // Cleared after the scroll and redraw, so that only the click's own effects are counted.
        messages.clear();
        told.clear();
        ClickPageImage((link->rect[0] + link->rect[2]) / 2, (link->rect[1] + link->rect[3]) / 2);
        std::vector<std::string> urls;
        for (const auto& [type, text] : messages) {
            // Selection messages share the list and are left out, as only the link's target
            // matters here.
            if (type == PAGECTRL_MESSAGE_URL_V5R) urls.push_back(text);
        }
        if (c.sent) {
            EXPECT_EQ(urls, std::vector<std::string>{c.target});
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_EQ(told, std::vector<std::string>{UiResources::LoadString(141) + c.target});
        }
    }
}

TEST_F(KvfPage, AZoomChangeKeepsTheSelectedListingAndScrollsItIntoView) {
    // Listing 10 has its y at 180, so the click lands 3 above that, at 177, and 20 right of the
    // row's start at 40.
    ClickPageImage(60, 60 + 12 * 10 - 3);
    ASSERT_TRUE(control->HasSelection());
    const std::string before = SelectedText();
    EXPECT_NE(before.find("Listing 10 "), std::string::npos) << before;
    control->SetZoom(2.0);
    page_testing::Grab(*control);
    // The control takes a factor while the page holds a percentage: 2.0 becomes 200.
    EXPECT_EQ(Page().GetZoom(), 200);
    EXPECT_EQ(SelectedText(), before);
    const KVF::PageItem* item = control->GetSelectedItem();
    std::int32_t h = 0;
    std::int32_t v = 0;
    control->GetScrollPos(h, v);
    // Item and scroll positions are compared on the same enlarged page image. At double zoom the
    // listing lies near 360, below what a 300 high window shows from the top, so the view has to
    // move.
    EXPECT_GE(item->y, v);
    EXPECT_LE(item->y, v + control->GetViewArea().Height());
}

TEST_F(KvfPage, PageDownAtTheBottomOfTheViewMovesOnAndTellsTheParent) {
    control->SetZoom(2.0);
    page_testing::Grab(*control);
    std::int32_t h = 0;
    std::int32_t v = 0;
    control->GetScrollPos(h, v);
    // Four pixels above the lower edge of the view, on the page image. The next call turns it back
    // into client coordinates; its 80 is the listings' left edge of 40 at double zoom.
    const int bottom = v + control->GetViewArea().Height() - 4;
    control->SetCaretAt(80 + control->GetViewArea().left - h, bottom + control->GetViewArea().top - v, false);
    ASSERT_TRUE(control->HasSelection());
    const KVF::PageItem* last = control->GetSelectedItem();
    // Without a window manager the keyboard follows the pointer: it rests on the page.
    mouse.MouseMove(control->ClientToScreen(wxPoint(250, 150)));
    PageFrame::Settle();
    control->SetFocus();
    // Placing the caret may have reported a selection already; emptying the list here lets the
    // count of one below stand for the key alone.
    messages.clear();
    mouse.Char(WXK_PAGEDOWN);
    varolis::testing::PumpUntil([&] { return !messages.empty(); }, "the page down to be told");
    ASSERT_NE(control->GetSelectedItem(), nullptr);
    EXPECT_GT(control->GetSelectedItem()->y, last->y);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, PAGECTRL_MESSAGE_SELECTION_V5R);
}

// A page whose header gives it no size has no box to fit onto the sheet: printing it answers
// that nothing was printed.
TEST(KvfPrint, APageWithoutABoxIsNotPrinted) {
    varolis::testing::ScratchDir scratch;
    // Unlike the fixture's header, this one has no PD line, which leaves the page without a size.
    WriteLines(scratch.path() / "wp.fnt", {"1 9 1.0 |Arial| FT", "0 TA"});
    WriteLines(scratch.path() / "00" / "wp0001.kvf", {"0 0 COL"});
    KVF::KVFDocument::Settings settings;
    settings.prefix = scratch.path().string() + "/";
    settings.headerPath = (scratch.path() / "wp.fnt").string();
    settings.fontFolder = scratch.path().string() + "/";
    settings.firstOffset = 1;
    settings.pageCount = 1;
    KVF::KVFDocument document(settings);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("kvf"), wxPoint(0, 0));
    frame->SetClientSize(wxSize(500, 300));
    auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
    auto* control = new MFC_Controls::KvfCtrl(panel, 1024, wxPoint(0, 0), wxSize(500, 300));
    control->SetZoom(1.0);
    control->SetPage(document.GetPage(0));
    frame->Show();
    page_testing::Grab(*control);
    // Shows that a page is loaded, so the 0 from Print cannot come from an empty control.
    ASSERT_NE(control->GetPage(), nullptr);
    const v5r::Rect box = control->GetPage()->GetPageRect();
    // One side of zero or less is enough to leave no box.
    ASSERT_FALSE(box.width > 0 && box.height > 0) << box.width << " x " << box.height;
    const fs::path printed = scratch.path() / "page.pdf";
    // Any job that did start would go to a file in the scratch folder instead of a printer.
    control->SetPrintJob(
        [&](wxPrintout& job) { return varolis::testing::PrintToFile(job, printed, 150); });
    EXPECT_EQ(control->Print(0), 0);
    control->SetPage(nullptr);
    frame->Destroy();
    PageFrame::Settle();
}

}  // namespace
