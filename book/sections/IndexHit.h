#pragma once
// One matched entry of a search index. The entry number is the index's own key to the entry
// (a position in the free-text index's last result list, a record number in a map file); the
// index that made the hit answers for its display text and its page location.

#include <cstdint>
#include <string>

#include "book/PageLocation.h"

namespace Kv {

class IndexHit {
public:
    // A hit for one entry, with empty text and location; entry 0 stands for no entry.
    explicit IndexHit(std::int32_t entry) : entry_(entry) {}
    // A hit with a second number: the power-search kinds keep a record's byte offset in the
    // entry number and its length here.
    IndexHit(std::int32_t entry, std::int32_t second) : entry_(entry), second_(second) {}

    std::int32_t GetEntry() const { return entry_; }
    std::int32_t GetSecondNumber() const { return second_; }
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const PageLocation& GetLocation() const { return location_; }
    PageLocation& GetLocation() { return location_; }
    void SetLocation(PageLocation location) { location_ = std::move(location); }
    // The map file's cluster search keeps here how many records the hit stands for.
    std::int32_t GetTrailingNumber() const { return trailing_; }
    void SetTrailingNumber(std::int32_t number) { trailing_ = number; }

    bool operator==(const IndexHit&) const = default;

private:
    std::int32_t entry_;
    std::int32_t second_ = 0;
    std::string text_;
    PageLocation location_;
    std::int32_t trailing_ = 0;
};

}  // namespace Kv
