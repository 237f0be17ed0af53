#pragma once
// The history of one view: its entries, the current one of which is the live state the view
// writes and the whole program reads as the current StateItem. Every navigation runs between
// BeginChange and EndChange; the outermost EndChange records an entry when what is shown
// changed. One per view, used on the user-interface thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "book/KvStateItem.h"

namespace Kv {

class KvStateHistory {
public:
    // Shows a target entry; false with a message when it cannot be shown.
    using Show = std::function<bool(const KvStateItem& target, std::string& message)>;

    // One reset entry, current and published.
    KvStateHistory();
    ~KvStateHistory() = default;
    KvStateHistory(const KvStateHistory&) = delete;
    KvStateHistory& operator=(const KvStateHistory&) = delete;

    void BeginChange();
    void EndChange();
    // Appends a reset entry and makes it current.
    void Push();
    // Drops the forward entries; the entry before the new current one holds before, the
    // current one the live state.
    void Record(const KvStateItem& before);
    // Move the current entry one back or forward, where there is one; publish in any case.
    void Back();
    void Forward();

    // The view's back and forward commands: the target entry is shown by show while nothing
    // is recorded, with the live entry holding what was on screen until then. A target that
    // cannot be shown is passed over for the next entry that way; when none can be shown the
    // history stays where it was and the last show's message is given. Empty when an entry
    // was shown or there is no entry that way.
    std::string StepBack(const Show& show) { return Step(-1, show); }
    std::string StepForward(const Show& show) { return Step(1, show); }

    KvStateItem GetCurrent() const { return entries_[current_]; }
    // The live state.
    KvStateItem& Live() { return entries_[current_]; }
    std::size_t GetCount() const { return entries_.size(); }
    std::size_t GetCurrentIndex() const { return current_; }
    const KvStateItem& GetEntry(std::size_t index) const { return entries_.at(index); }
    bool IsEnabled() const { return enabled_ != 0; }
    void SetEnabled(bool on) { enabled_ = on ? 1 : 0; }

    // The fields a recorded change compares, in order; the view kind, caret and scroll are
    // not among them.
    static bool SameShown(const KvStateItem& a, const KvStateItem& b);

private:
    void Publish();
    std::string Step(int direction, const Show& show);

    KvStateItem snapshot_;
    std::int32_t enabled_ = 1;
    std::int32_t depth_ = 0;
    std::vector<KvStateItem> entries_;
    std::size_t current_ = 0;
};

}  // namespace Kv
