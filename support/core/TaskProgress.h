#pragma once
// State shared between a long task (the section exports) and the dialog that shows its
// progress and lets the user cancel. Every operation holds the one mutex for its duration.
//
// The task polls IsCancelRequested between steps; when it is set the task calls
// SetRunning(false) and throws v5r::AbortException.

#include <deque>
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

private:
    mutable std::mutex mutex_;
    std::string status_;
    std::deque<std::string> messages_;
    double fraction_ = 0;
    bool cancelRequested_ = false;
    bool running_ = false;
};

}  // namespace v5r
