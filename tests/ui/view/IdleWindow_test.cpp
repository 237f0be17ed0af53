// The program's window on the sample left alone: once it has painted what a tab shows, it
// paints nothing more while nobody touches it, whichever tab's panes are open.
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>

#include <chrono>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "ui/app/KvView.h"
#include "ui/app/ViewTabs.h"
#include "ui/tabs/TabCtrl.h"

namespace varolis::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events of every window of the program.
class PaintCounter : public wxEventFilter {
public:
    PaintCounter() { wxEvtHandler::AddFilter(this); }
    ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT) ++paints;
        return Event_Skip;
    }
    int paints = 0;
};

// The paints while the program runs its event loop undisturbed for the span.
int PaintsWhileIdle(Clock::duration span) {
    PaintCounter counter;
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) {
        wxYield();
        wxMilliSleep(2);
    }
    return counter.paints;
}

// Waits until a quarter of a second passes without a paint: what the last click changed has
// been painted. A window that keeps painting never gets there; the wait then ends at its
// deadline and the count that follows tells.
void WaitUntilPainted() {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && PaintsWhileIdle(std::chrono::milliseconds(250)) > 0) {
    }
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
    // The mouse rests outside the window, so no hover repaints a button.
    mouse.MouseMove(1200, 1000);
    for (const ViewTabs::Kind kind : {ViewTabs::kView, ViewTabs::kDirectories}) {
        SCOPED_TRACE(kind == ViewTabs::kView ? "View tab" : "Directories tab");
        ClickTab(kind);
        mouse.MouseMove(1200, 1000);
        WaitUntilPainted();
        // A paint the toolkit still owed may come; a window that repaints itself paints
        // about sixty times a second.
        EXPECT_LE(PaintsWhileIdle(std::chrono::seconds(1)), 2);
    }
}

}  // namespace
}  // namespace varolis::testing
