#pragma once
// State shared between a long task (the section exports) and the dialog that shows its
// progress and lets the user cancel. Every operation holds the one mutex for its duration.
//
// The task polls IsCancelRequested between steps; when it is set the task calls
// SetRunning(false) and throws v5r::AbortException.

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace v5r {

class TaskProgress {
public:
    // Task side.
    void SetProgress(double fraction);
    void SetRunning(bool running);  // true also forgets an earlier cancel request
    void SetStatusText(const std::string& text);
    void PushMessage(const std::string& text);
    bool IsCancelRequested() const;

    // Dialog side.
    void RequestCancel();
    double GetProgress() const;
    bool IsRunning() const;
    std::string GetStatusText() const;
    // Takes the oldest queued message; false when there is none.
    bool PopMessage(std::string& text);

    // For a watcher that writes the lines out rather than polling: from now on every new status
    // text and every message is handed to the sink as it is set or pushed, on the task's thread
    // with the mutex held (so calls never overlap, and the sink must not call this object), and
    // messages are no longer queued. Set before the task starts.
    enum class Line { kStatus, kMessage };
    using LineSink = std::function<void(Line, const std::string&)>;
    void SetLineSink(LineSink sink);

private:
    mutable std::mutex mutex_;
    std::string status_;
    std::deque<std::string> messages_;
    LineSink sink_;
    double fraction_ = 0;
    bool cancelRequested_ = false;
    bool running_ = false;
};

}  // namespace v5r
