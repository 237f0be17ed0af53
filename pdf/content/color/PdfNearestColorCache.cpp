/*
 * Finds the palette entry nearest to an RGB value and remembers the answers for one palette at a
 * time. Find first has Adopt take over the given table when its count or serial number differs,
 * then looks up the colour's cell and runs Search only if that cell has no answer yet. The flags
 * in known_ say which bytes of answers_ are valid, so a change of palette resets the flags alone.
 * Adopt, SameEntries and Search take no lock and rely on Find holding mutex_.
 */
#include "pdf/content/color/PdfNearestColorCache.h"

#include <algorithm>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/color/PdfColorTable.h"

PdfNearestColorCache& PdfNearestColorCache::Instance() {
    static PdfNearestColorCache cache;
    return cache;
}

std::int32_t PdfNearestColorCache::SelectMode(std::int32_t mode) {
    std::lock_guard lock(mutex_);
    const std::int32_t previous = mode_;
    if (mode == mode_) return previous;
    mode_ = mode;
    // A count of -1 sends the next Find on a filled table into Adopt, where the count_ > 0 test
    // fails and known_ is cleared. Without this, answers found under the old mode would be reused.
    count_ = -1;
    baseComponents_ = 0;
    entries_.clear();
    entryRGB_.clear();
    lastSerial_ = 0;
    return previous;
}

bool PdfNearestColorCache::SameEntries(const PdfColorTable& table) const {
    return count_ == table.GetCount() && baseComponents_ == table.GetBaseComponentCount() &&
           entries_ == table.GetEntries();
}

void PdfNearestColorCache::Adopt(const PdfColorTable& table) {
    // A copied palette has a new serial number but equal entries. Taking over the serial keeps the
    // answers and spares later calls the comparison.
    if (count_ > 0 && SameEntries(table)) {
        lastSerial_ = table.GetSerial();
        return;
    }
    // The colours are all converted before anything changes, so a conversion that throws
    // leaves the cache as it was.
    std::vector<PdfRGB> colours;
    PdfColorSpace* base = table.GetBase();
    for (const PdfColor& entry : table.GetEntries())
        colours.push_back(base ? base->ColorToRGB(entry) : PdfRGB{255, 255, 255});
    known_.fill(0);
    count_ = table.GetCount();
    baseComponents_ = table.GetBaseComponentCount();
    entries_ = table.GetEntries();
    entryRGB_ = std::move(colours);
    lastSerial_ = table.GetSerial();
}

std::uint8_t PdfNearestColorCache::Find(const PdfColorTable& table, std::uint32_t rgb) {
    std::lock_guard lock(mutex_);
    if (count_ != table.GetCount() || lastSerial_ != table.GetSerial()) Adopt(table);
    const PdfRGB colour = UnpackRGB(rgb);
    // Five bits per channel give an index from 0 to 32767: (255, 128, 0) becomes 31 * 1024 + 16 *
    // 32 + 0 = 32256.
    const std::size_t cell = (std::size_t{colour.red} >> 3) * 1024 +
                             (std::size_t{colour.green} >> 3) * 32 +
                             (std::size_t{colour.blue} >> 3);
    if (known_[cell]) return answers_[cell];
    answers_[cell] = Search(colour);
    known_[cell] = 1;
    return answers_[cell];
}

std::uint8_t PdfNearestColorCache::Search(PdfRGB rgb) const {
    const bool greyOnly = mode_ != 0 && rgb.red == rgb.green && rgb.green == rgb.blue;
    // The start value, 196609, lies above the largest possible distance, 3 * 255 * 255 = 195075,
    // so the first entry that qualifies is taken however far away it is.
    std::int32_t best = 0x30001;
    std::uint8_t winner = 255;
    // An answer is one byte: entries past 255 cannot be chosen.
    const std::size_t count = std::min<std::size_t>(entryRGB_.size(), 256);
    for (std::size_t i = 0; i < count; ++i) {
        const PdfRGB entry = entryRGB_[i];
        if (greyOnly && !(entry.red == entry.green && entry.green == entry.blue)) continue;
        const std::int32_t dr = entry.red - rgb.red;
        const std::int32_t dg = entry.green - rgb.green;
        const std::int32_t db = entry.blue - rgb.blue;
        const std::int32_t distance = dr * dr + dg * dg + db * db;
        // A tie keeps the earlier entry, so among duplicate colours the lowest index wins.
        if (distance >= best) continue;
        best = distance;
        winner = static_cast<std::uint8_t>(i);
    }
    return winner;
}
