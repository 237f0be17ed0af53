#pragma once
// The process-wide cache of nearest palette entries. Colours are grouped into 32,768 cells by
// the top five bits of red, green and blue; the first search in a cell finds the entry of the
// palette nearest in RGB and every later colour of that cell gets the same answer. The cache
// keeps a copy of the last palette searched (its entries and their RGB values), so it survives
// as long as the same palette, or one with the same entries, is searched.
//
// One mutex guards the whole cache; a search holds it from start to end.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pdf/content/color/PdfColor.h"

class PdfColorTable;

class PdfNearestColorCache {
public:
    static constexpr std::size_t kCells = 32768;

    static PdfNearestColorCache& Instance();

    // Sets the mode and answers the previous one. A change empties the copy and forgets the
    // last palette. With a mode other than 0, grey inputs are matched to grey entries only.
    std::int32_t SelectMode(std::int32_t mode);
    // The index of the entry of the table nearest to an RGB value (red in the low byte); 255
    // when no entry qualifies.
    std::uint8_t Find(const PdfColorTable& table, std::uint32_t rgb);

private:
    void Adopt(const PdfColorTable& table);
    bool SameEntries(const PdfColorTable& table) const;
    std::uint8_t Search(PdfRGB rgb) const;

    std::mutex mutex_;
    std::int32_t mode_ = 0;
    std::int32_t count_ = -1;
    std::int32_t baseComponents_ = 0;
    std::vector<PdfColor> entries_;
    std::vector<PdfRGB> entryRGB_;
    std::uint64_t lastSerial_ = 0;
    std::array<std::uint8_t, kCells> known_{};
    std::array<std::uint8_t, kCells> answers_{};
};
