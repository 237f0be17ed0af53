/*
 * Keeps a palette's entries, count and base space in step, and marks each new content with a
 * serial number from one process-wide atomic counter.
 */
#include "pdf/content/color/PdfColorTable.h"

#include <atomic>

#include "support/core/V5R_Exception.h"

namespace {

std::uint64_t NextSerial() {
    // The first number handed out is 1, so 0 stays the mark of a default-constructed table that
    // was never filled or cleared.
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

PdfColorTable::PdfColorTable(const PdfColorTable& other)
    : count_(other.count_),
      entries_(other.entries_),
      base_(other.base_ ? other.base_->Clone() : nullptr),
      serial_(NextSerial()) {}

void PdfColorTable::Clear() {
    count_ = -1;
    entries_.clear();
    base_.reset();
    serial_ = NextSerial();
}

void PdfColorTable::Fill(std::unique_ptr<PdfColorSpace> base, std::vector<PdfColor> entries) {
    // Checked before Clear, so a refused fill leaves the old palette whole; 32767 is the most that
    // count_ can hold.
    if (entries.size() > 32767) throw V5R_EXCEPTION("PdfColorTable::Fill()");
    Clear();
    count_ = static_cast<std::int16_t>(entries.size());
    entries_ = std::move(entries);
    base_ = std::move(base);
}

std::int32_t PdfColorTable::GetBaseComponentCount() const {
    return base_ ? base_->GetComponentCount() : 0;
}
