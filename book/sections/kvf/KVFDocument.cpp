/*
 * Maps page indexes to printed page numbers and hands out loaded page objects from a small ring.
 * An index is first clamped to a page number, which is then looked up in the cache; a miss loads
 * into the slot under the cursor, and only a finished load moves the cursor on.
 */
#include "book/sections/kvf/KVFDocument.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace KVF {

KVFDocument::KVFDocument(Settings settings) : settings_(std::move(settings)) {}

KVFDocument::~KVFDocument() = default;

std::int32_t KVFDocument::GetPageLabel(std::int32_t pageIndex, std::string& label) {
    label = std::to_string(std::int64_t{pageIndex} + settings_.firstOffset);
    return 1;
}

// With first number 5 and 10 pages, "7b" gives index 2, "3" gives 0 and "99" gives 9.
std::int32_t KVFDocument::FindPageByLabel(const std::string& label, std::int32_t& pageIndex) {
    // The leading decimal number of the label, as atoi reads it.
    const long long number = std::strtoll(label.c_str(), nullptr, 10);
    const long long index = number - settings_.firstOffset;
    if (index < 0) {
        pageIndex = 0;
    } else if (index >= settings_.pageCount) {
        pageIndex = settings_.pageCount - 1;
    } else {
        pageIndex = static_cast<std::int32_t>(index);
    }
    return 1;
}

std::int32_t KVFDocument::PageNumberOf(std::int32_t pageIndex) const {
    const std::int64_t first = settings_.firstOffset;
    const std::int64_t last = first + settings_.pageCount - 1;
    // With no pages last is first - 1; the max keeps the bounds in order, as std::clamp requires.
    const std::int64_t number =
        std::clamp<std::int64_t>(pageIndex + first, first, std::max(first, last));
    return static_cast<std::int32_t>(number);
}

KVFDocument::CachedPage& KVFDocument::NextSlot() {
    if (cursor_ == cache_.size()) {
        if (cache_.size() >= kCacheSize) {
            cursor_ = 0;
        } else {
            cache_.push_back({std::make_unique<KvPage>(), false});
        }
    }
    return cache_[cursor_];
}

KvPage* KVFDocument::GetPage(std::int32_t pageIndex) {
    const std::int32_t number = PageNumberOf(pageIndex);
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
        if (it->loaded && it->page->GetPageNumber() == number) return it->page.get();
    }
    CachedPage& slot = NextSlot();
    // Cleared before the load, which may throw: the half-read slot is then passed over by the
    // search above, and the unmoved cursor offers it again at the next miss.
    slot.loaded = false;
    slot.page->Load(settings_.kind, settings_.prefix, settings_.headerPath, settings_.fontFolder,
                    number, settings_.firstOffset);
    slot.page->SetBackground(settings_.colour);
    slot.loaded = true;
    ++cursor_;
    return slot.page.get();
}

}  // namespace KVF
