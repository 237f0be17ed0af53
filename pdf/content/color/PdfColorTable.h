#pragma once
// The palette of an Indexed colour space: its entries in the base space's component form and
// its own clone of the base space. Every fill or copy gives the table a new serial number, by
// which the nearest-colour cache tells whether it has seen this very table before.

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/content/color/PdfColor.h"
#include "pdf/content/color/PdfColorSpace.h"

class PdfColorTable {
public:
    PdfColorTable() = default;
    // The same entries over a clone of the other table's base space.
    PdfColorTable(const PdfColorTable& other);
    PdfColorTable& operator=(const PdfColorTable&) = delete;

    // Frees the entries and the base space; the count becomes -1.
    void Clear();
    // Takes the base space and the entries (at most 32767).
    void Fill(std::unique_ptr<PdfColorSpace> base, std::vector<PdfColor> entries);

    std::int16_t GetCount() const { return count_; }
    const std::vector<PdfColor>& GetEntries() const { return entries_; }
    PdfColorSpace* GetBase() const { return base_.get(); }
    std::uint64_t GetSerial() const { return serial_; }
    // The base space's component count; 0 without a base.
    std::int32_t GetBaseComponentCount() const;

private:
    std::int16_t count_ = -1;
    std::vector<PdfColor> entries_;
    std::unique_ptr<PdfColorSpace> base_;
    std::uint64_t serial_ = 0;
};
