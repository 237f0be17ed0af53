/*
 * Keeps the entries as a vector in which the current element doubles as the live state, so
 * navigation overwrites it in place. BeginChange therefore copies it first, and EndChange compares
 * the two and records the copy as the entry behind the live one. Stepping swaps the live state
 * into another slot while recording is off.
 */
#include "book/KvStateHistory.h"

namespace Kv {

KvStateHistory::KvStateHistory() {
    KvStateItem::Reset(snapshot_);
    Push();
}

// The published address points into entries_, which may reallocate when it grows, so code that
// adds an entry or moves current_ must publish again.
void KvStateHistory::Publish() { StateItem::SetCurrent(&entries_[current_]); }

void KvStateHistory::BeginChange() {
    // Nested changes keep the outermost snapshot.
    if (depth_ == 0) snapshot_ = entries_[current_];
    ++depth_;
}

bool KvStateHistory::SameShown(const KvStateItem& a, const KvStateItem& b) {
    return a.tabIndex == b.tabIndex && a.catalogue == b.catalogue && a.bookIndex == b.bookIndex &&
           a.sectionIndex == b.sectionIndex && a.pageIndex == b.pageIndex && a.text == b.text &&
           a.zoom == b.zoom && a.facingPages == b.facingPages;
}

void KvStateHistory::EndChange() {
    const std::int32_t before = depth_;
    if (depth_ > 0) --depth_;
    // Only the outermost end goes on; an end without a begin finds 0 and stops here too.
    if (before != 1) return;
    if (SameShown(entries_[current_], snapshot_) || !enabled_) return;
    Record(snapshot_);
}

void KvStateHistory::Push() {
    KvStateItem item;
    KvStateItem::Reset(item);
    entries_.push_back(item);
    current_ = entries_.size() - 1;
    Publish();
}

void KvStateHistory::Record(const KvStateItem& before) {
    // before may be the snapshot or an entry; copied first, since the erase below may free it.
    const KvStateItem earlier = before;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, entries_.end());
    Push();
    // With A, B, C, current at B and B changed to B', recording B drops C and leaves A, B, B' with
    // B' current.
    entries_[current_] = entries_[current_ - 1];
    entries_[current_ - 1] = earlier;
    Publish();
}

void KvStateHistory::Back() {
    if (current_ > 0) --current_;
    Publish();
}

void KvStateHistory::Forward() {
    if (current_ + 1 < entries_.size()) ++current_;
    Publish();
}

std::string KvStateHistory::Step(int direction, const Show& show) {
    const std::size_t from = current_;
    const KvStateItem onScreen = entries_[from];
    std::string message;
    bool tried = false;
    // Entries that cannot be shown any more are passed over to the next one that way.
    for (std::size_t to = from; direction < 0 ? to > 0 : to + 1 < entries_.size();) {
        to = direction < 0 ? to - 1 : to + 1;
        // Copied because the live state takes over this slot, and show may write to it while it
        // still reads the target.
        const KvStateItem target = entries_[to];
        current_ = to;
        entries_[to] = onScreen;
        Publish();
        message.clear();
        tried = true;
        // Keeps an EndChange inside show from recording the step as a new navigation.
        enabled_ = 0;
        const bool shown = show(target, message);
        enabled_ = 1;
        if (shown) return {};
        // Not shown: the slot gets its own entry back before the next one is tried.
        entries_[to] = target;
    }
    current_ = from;
    // A failed show may have altered the live state, so what was on screen is put back.
    entries_[from] = onScreen;
    Publish();
    if (!tried) return {};
    return message.empty() ? std::string("The page cannot be shown.") : message;
}

}  // namespace Kv
