#pragma once
// What the page-range name index asks of the page-description pages of its section: the
// listing on a page that matches a text best, a listing's text and where it stands. The
// section's pages answer; the index holds the pages only while its section lives.

#include <cstdint>
#include <string>

#include "book/PageLocation.h"

namespace Kv {

class ListingPages {
public:
    struct Match {
        // Listing number on the page; -1 when the page has none.
        std::int32_t listing = -1;
        // Leading characters of the text the listing matches; the text's whole length when
        // the listing begins with it; -1 when nothing was searched.
        std::int32_t length = -1;
    };

    virtual ~ListingPages() = default;
    // With replacePrefixes set, the page compares its listing names after the normaliser's
    // place and title prefixes are replaced, as the text was.
    virtual Match FindText(std::int32_t pageIndex, const std::string& text,
                           bool replacePrefixes) = 0;
    virtual std::string GetListingText(std::int32_t pageIndex, std::int32_t listing) = 0;
    virtual PageLocation LocationAt(std::int32_t pageIndex, std::int32_t listing) = 0;
};

}  // namespace Kv
