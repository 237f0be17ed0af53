#pragma once
// Fills a pane's result list in steps run from the event loop, a few rows a step, so that a
// long list shows as it grows and Escape stops it. Escape is read through the machine's
// Escape latch, which the application feeds from its key events; a press left over from
// before the fill is dropped when it starts.
//
// While a fill runs it holds a ListFillLock (the frame does not close and the book does not
// switch), the wait cursor shows and the windows given to Start are disabled. However the
// fill ends (the last row, Escape, an exception from a row, Stop or the fill going away),
// those windows are enabled again, the cursor restored and the lock released; an exception's
// text is shown in the message box. The steps follow one another on a one-shot timer, so the
// toolkit reads the user's input between two steps; the fill is a member of its pane, and a
// pane destroyed mid-fill stops the timer with it.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <wx/timer.h>

class ListFillLock;
class wxWindow;

namespace Tabs {

class SteppedFill {
public:
    enum class Outcome { kComplete, kEscaped, kFailed, kStopped };
    struct Job {
        std::size_t count = 0;
        // Adds row i.
        std::function<void(std::size_t)> row;
        // After each step: the rows added so far.
        std::function<void(std::size_t)> progress;
        // Once, at the end: the rows added and how the fill ended.
        std::function<void(std::size_t, Outcome)> done;
        // Disabled while the fill runs.
        std::vector<wxWindow*> disable;
        // Takes the focus when one of those had it, so that keys (Escape) still reach the
        // program while the fill runs.
        wxWindow* focus = nullptr;
    };

    SteppedFill();
    ~SteppedFill();
    SteppedFill(const SteppedFill&) = delete;
    SteppedFill& operator=(const SteppedFill&) = delete;

    // Ends a running fill (Stopped), then adds the first step's rows at once and queues the
    // rest.
    void Start(Job job);
    // Ends a running fill without calling its done.
    void Stop();
    bool IsRunning() const { return running_; }

    // Rows added a step (tests make it small to stop a fill midway).
    static void SetRowsPerStep(std::size_t rows);
    static std::size_t GetRowsPerStep();

private:
    class StepTimer : public wxTimer {
    public:
        explicit StepTimer(SteppedFill& fill) : fill_(fill) {}
        void Notify() override { fill_.Step(); }

    private:
        SteppedFill& fill_;
    };

    void Step();
    void End(Outcome outcome, bool callDone);

    Job job_;
    std::size_t next_ = 0;
    bool running_ = false;
    std::unique_ptr<ListFillLock> lock_;
    StepTimer timer_{*this};
};

}  // namespace Tabs
