#pragma once
// The pages of a page-description section as the page-range name index asks them: a listing
// is numbered by its line's place among the page's lines from its first listing on.

#include <cstdint>
#include <string>

#include "indexes/ListingPages.h"

namespace KVF {
class KvPage;
struct PageItem;
}  // namespace KVF

namespace Kv {

class SectionKVF;

class SectionListingPages : public ListingPages {
public:
    // The section must outlive this object.
    explicit SectionListingPages(SectionKVF& section) : section_(section) {}

    Match FindText(std::int32_t pageIndex, const std::string& text, bool replacePrefixes) override;
    // The listing's search key.
    std::string GetListingText(std::int32_t pageIndex, std::int32_t listing) override;
    PageLocation LocationAt(std::int32_t pageIndex, std::int32_t listing) override;

private:
    // The line start of the listing number; null when the page has fewer lines.
    static const KVF::PageItem* Listing(const KVF::KvPage& page, std::int32_t listing);

    SectionKVF& section_;
};

}  // namespace Kv
