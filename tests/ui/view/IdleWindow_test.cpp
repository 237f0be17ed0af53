// The program's window on the sample left alone: once it has painted what a tab shows, it
// paints nothing more while nobody touches it, whichever tab's panes are open. Idle is measured
// in frames of the toolkit's frame clock, not in time: a window that invalidates itself while
// it paints is painted again in the very next frame, however slow the machine.
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/webview.h>

#include <chrono>
#include <set>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewTabs.h"

namespace varolis::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events of every window of the program, but for those that only repaint the
// banner strip's area: the strip shows its banners and logos in turn, on its own clock.
class PaintCounter : public wxEventFilter {
public:
    explicit PaintCounter(wxWindow& strip) : strip_(strip) { wxEvtHandler::AddFilter(this); }
    ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_PAINT) return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!window) return Event_Skip;
        wxRect painted = window->GetUpdateRegion().GetBox();
        painted.SetPosition(window->ClientToScreen(painted.GetPosition()));
        if (strip_.GetScreenRect().Contains(painted)) return Event_Skip;
        ++paints;
        painters.insert(window->GetClassInfo()->GetClassName());
        return Event_Skip;
    }
    int paints = 0;
    // The kinds of the windows that painted.
    std::set<wxString> painters;

private:
    wxWindow& strip_;
};

// The paints of the program over a number of frames of every shown window.
int PaintsOverFrames(wxWindow& strip, int frames) {
    PaintCounter counter(strip);
    for (int i = 0; i < frames; ++i) Pump();
    return counter.paints;
}

// Waits until the window has gone the frames without a paint: what the last click changed has
// been painted, and so has a web page, which WebKit's process may draw in several goes after
// its load on a busy machine. A window that keeps painting never gets there.
bool WaitForFramesWithoutPaint(wxWindow& strip, int frames) {
    const Clock::time_point deadline = Clock::now() + kWindowWait;
    while (Clock::now() < deadline) {
        if (PaintsOverFrames(strip, frames) == 0) return true;
    }
    return false;
}

class IdleWindow : public YellowPagesFrame {
protected:
    // Clicks the tab of the kind on the tab strip.
    void ClickTab(ViewTabs::Kind kind) {
        const int index = view().GetTabs()->IndexOf(kind);
        ASSERT_GE(index, 0);
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        const wxRect item = strip.GetItemRect(index);
        ClickAt(
            strip.ClientToScreen(item.GetPosition() + wxPoint(item.width / 2, item.height / 2)));
        ASSERT_EQ(strip.GetCurSel(), index);
    }
};

TEST_F(IdleWindow, PaintsNothingWhileNobodyTouchesIt) {
    const struct {
        ViewTabs::Kind kind;
        const char* name;
    } tabs[] = {{ViewTabs::kView, "View tab, search pane open"},
                {ViewTabs::kDirectories, "Directories tab, title pane open"}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.name);
        ClickTab(tab.kind);
        // The mouse rests outside the window, so no hover repaints a button.
        mouse.MouseMove(1900, 1150);
        // A tab that shows its own web page has painted what it shows once the page is in.
        if (MFC_Controls::HtmlCtrl* web = view().GetWebControl(); web && web->IsShown()) {
            ASSERT_TRUE(PumpUntil([web] { return !web->GetWebView()->IsBusy(); },
                                  "the tab's web page to load"));
        }
        // The banners a tab shows paint once each when their pages are in, later on a busy
        // machine.
        ASSERT_TRUE(PumpUntil([this] { return view().HasSettled(); },
                              "the tab's banners and web pages to be in"));
        wxWindow& strip = *view().GetBannerStrip();
        // Quiet for three times the frames looked at next: a web page that WebKit drew in
        // several goes has had its last.
        ASSERT_TRUE(WaitForFramesWithoutPaint(strip, 24)) << "the window keeps painting";
        PaintCounter counter(strip);
        for (int i = 0; i < 8; ++i) Pump();
        wxString painters;
        for (const wxString& painter : counter.painters) painters += painter + wxS(" ");
        EXPECT_EQ(counter.paints, 0) << "painted: " << painters.utf8_string();
    }
}

}  // namespace
}  // namespace varolis::testing
