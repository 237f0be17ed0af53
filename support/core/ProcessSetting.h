#pragma once
// One process-wide setting: set by the application (at start-up and when a catalogue opens)
// and read by any thread. Every read returns a copy taken under the setting's own lock, so a
// reader never holds a reference into a value that another thread may be replacing.

#include <mutex>
#include <utility>

namespace v5r {

template <typename T>
class ProcessSetting {
public:
    constexpr explicit ProcessSetting(T initial) : value_(std::move(initial)) {}
    ProcessSetting(const ProcessSetting&) = delete;
    ProcessSetting& operator=(const ProcessSetting&) = delete;

    void Set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    T Get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace v5r
