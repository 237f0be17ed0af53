/*
 * Works through a job's rows in batches on the event loop. Start runs the first batch itself; each
 * Step then arms a one-shot timer for the next batch or hands over to End. All ways out meet in
 * End, where running_ lets only the first call act.
 */
#include "ui/tabs/search/SteppedFill.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <exception>
#include <string>

#include "support/core/MachineInfo.h"
#include "ui/tabs/search/ResultsLine.h"
#include "ui/view/ListFillLock.h"
#include "ui/view/ViewFailureTexts.h"

namespace Tabs {

namespace {

std::size_t rowsPerStep = 50;
// Milliseconds between two steps: enough for the toolkit to read input in between.
constexpr int kStepPause = 1;

bool EscapePressed() {
    static v5r::MachineInfo_for_Windows machine;
    return machine.IsEscapePressed();
}

}  // namespace

SteppedFill::SteppedFill() = default;

// The done callback is not called here, since the pane that owns the fill is going away too.
SteppedFill::~SteppedFill() { End(Outcome::kStopped, false); }

// A step of 0 rows would never move next_, and the timer would rearm without end.
void SteppedFill::SetRowsPerStep(std::size_t rows) { rowsPerStep = rows == 0 ? 1 : rows; }

std::size_t SteppedFill::GetRowsPerStep() { return rowsPerStep; }

void SteppedFill::Start(Job job) {
    End(Outcome::kStopped, true);
    job_ = std::move(job);
    next_ = 0;
    running_ = true;
    lock_ = std::make_unique<ListFillLock>();
    EscapePressed();
    wxBeginBusyCursor();
    const wxWindow* focused = wxWindow::FindFocus();
    for (wxWindow* window : job_.disable) {
        if (!window) continue;
        if (window == focused && job_.focus) job_.focus->SetFocus();
        window->Disable();
    }
    Step();
}

void SteppedFill::Stop() { End(Outcome::kStopped, false); }

void SteppedFill::Step() {
    if (!running_) return;
    if (EscapePressed()) return End(Outcome::kEscaped, true);
    // With 120 rows and 50 a step, last is 50, then 100, then 120.
    const std::size_t last = std::min(job_.count, next_ + rowsPerStep);
    try {
        // next_ grows only after row returns, so a throwing row is not in the count that done
        // gets.
        for (; next_ < last; ++next_) job_.row(next_);
        if (job_.progress) job_.progress(next_);
    } catch (...) {
        const std::string text = FailureText(std::current_exception(), nullptr);
        End(Outcome::kFailed, true);
        ResultsLine::Tell(text);
        return;
    }
    if (next_ >= job_.count) return End(Outcome::kComplete, true);
    timer_.StartOnce(kStepPause);
}

void SteppedFill::End(Outcome outcome, bool callDone) {
    if (!running_) return;
    running_ = false;
    timer_.Stop();
    for (wxWindow* window : job_.disable) {
        if (window) window->Enable();
    }
    wxEndBusyCursor();
    lock_.reset();
    // done is moved out and job_ reset first, so the callback may call Start again.
    auto done = std::move(job_.done);
    job_ = Job();
    if (callDone && done) done(next_, outcome);
}

}  // namespace Tabs
