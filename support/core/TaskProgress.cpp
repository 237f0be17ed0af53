/*
 * Passes progress, status, messages and the cancel request between a task and its watcher under
 * one mutex. Messages wait in a queue for PopMessage unless a sink is set, in which case they go
 * straight to it.
 */
#include "support/core/TaskProgress.h"

namespace v5r {

void TaskProgress::SetProgress(double fraction) {
    std::lock_guard lock(mutex_);
    fraction_ = fraction;
}

void TaskProgress::SetRunning(bool running) {
    std::lock_guard lock(mutex_);
    running_ = running;
    // Drops a request left from an earlier run. Stopping leaves the flag set, so it can still be
    // read afterwards.
    if (running) cancelRequested_ = false;
}

void TaskProgress::SetStatusText(const std::string& text) {
    std::lock_guard lock(mutex_);
    // Compared before the new text is stored, so repeating the same status does not call the sink
    // again.
    if (sink_ && text != status_) sink_(Line::kStatus, text);
    status_ = text;
}

void TaskProgress::PushMessage(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (sink_) {
        sink_(Line::kMessage, text);
        return;
    }
    messages_.push_back(text);
}

void TaskProgress::SetLineSink(LineSink sink) {
    // Messages already queued are not passed to the new sink; PopMessage still returns them.
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

bool TaskProgress::IsCancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancelRequested_;
}

void TaskProgress::RequestCancel() {
    std::lock_guard lock(mutex_);
    cancelRequested_ = true;
}

double TaskProgress::GetProgress() const {
    std::lock_guard lock(mutex_);
    return fraction_;
}

bool TaskProgress::IsRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::string TaskProgress::GetStatusText() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool TaskProgress::PopMessage(std::string& text) {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return false;
    text = std::move(messages_.front());
    messages_.pop_front();
    return true;
}

}  // namespace v5r
