/*
 * Keeps the kids as adjoining page ranges, each starting where the last ended, so their ends never
 * fall and can be bisected.
 */
#include "pdf/document/PdfKidIndex.h"

#include <algorithm>
#include <limits>

void PdfKidIndex::Check(std::size_t kidCount) {
    if (kidCount == kidCount_) return;
    kids_.clear();
    kidCount_ = kidCount;
}

std::optional<std::size_t> PdfKidIndex::Find(std::int64_t page) const {
    // With ends 1, 4, 4, 6, page 3 finds the second kid and page 4 the fourth; the empty third is
    // passed over.
    auto found = std::upper_bound(kids_.begin(), kids_.end(), page,
                                  [](std::int64_t p, const Kid& kid) { return p < kid.end; });
    if (found == kids_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - kids_.begin());
}

const PdfKidIndex::Kid& PdfKidIndex::Add(std::int32_t number, bool isPage, std::int32_t count) {
    std::int64_t start = kids_.empty() ? 0 : kids_.back().end;
    // A negative count keeps this end; a page added after it would overflow.
    std::int64_t end = std::numeric_limits<std::int64_t>::max();
    if (isPage) {
        end = start + 1;
    } else if (count >= 0) {
        end = start + count;
    }
    kids_.push_back(Kid{number, isPage, start, end});
    return kids_.back();
}
