/*
 * Answers the index's questions by walking a page's linked lines from its first listing, so a
 * listing number is simply a count of steps. FindText turns a found line into such a number, and
 * the other two methods walk the same way to turn it back.
 */
#include "indexes/SectionListingPages.h"

#include "book/sections/kvf/SectionKVF.h"

namespace Kv {

const KVF::PageItem* SectionListingPages::Listing(const KVF::KvPage& page, std::int32_t listing) {
    const KVF::PageItem* line = page.FirstListing();
    for (std::int32_t n = 0; line && n < listing; ++n) {
        const KVF::PageItem* next = page.NextItem(*line);
        // A line that is its own successor ends the chain, as null does.
        line = next == line ? nullptr : next;
    }
    return line;
}

ListingPages::Match SectionListingPages::FindText(std::int32_t pageIndex, const std::string& text,
                                                  bool replacePrefixes) {
    KVF::KvPage* page = section_.GetPage(pageIndex);
    Match match;
    const KVF::PageItem* found = nullptr;
    std::int32_t length = -1;
    // A missing page or a failed search returns the default match, with -1 in both fields.
    if (!page || !page->FindText(text, found, length, replacePrefixes)) return match;
    std::int32_t number = 0;
    for (const KVF::PageItem* line = page->FirstListing(); line; ++number) {
        if (line == found) return {number, length};
        const KVF::PageItem* next = page->NextItem(*line);
        // Without the self-successor check this loop would never end on a line the search did not
        // return.
        line = next == line ? nullptr : next;
    }
    return match;
}

std::string SectionListingPages::GetListingText(std::int32_t pageIndex, std::int32_t listing) {
    const KVF::KvPage* page = section_.GetPage(pageIndex);
    const KVF::PageItem* item = page ? Listing(*page, listing) : nullptr;
    return item ? page->ListingKey(*item) : std::string();
}

PageLocation SectionListingPages::LocationAt(std::int32_t pageIndex, std::int32_t listing) {
    const KVF::KvPage* page = section_.GetPage(pageIndex);
    const KVF::PageItem* item = page ? Listing(*page, listing) : nullptr;
    if (!item) return PageLocation(pageIndex, 0, 0);
    return page->ItemLocation(*item, section_.GetKvfDocument()->GetSettings().firstOffset);
}

}  // namespace Kv
