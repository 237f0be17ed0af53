// The white-pages keyword groups of a map-file index's hits. Listings whose sequence number
// was already seen stand for the same line of the book and are left out.
#include <optional>
#include <set>

#include "indexes/IndexKVMapFile.h"
#include "support/core/Ascii.h"
#include "support/core/FieldList.h"

namespace Kv {

namespace {

// One hit's text split into its fields. The upper-case copies serve the grouped form, which
// ignores case; the flat form compares names as written.
struct WhitePageListing {
    std::string name;
    std::string nameUpper;
    std::string detail;
    std::string detailUpper;
    std::string sequence;
    PageLocation target;
};

// A text with too few fields gives empty strings instead of a read past the end.
std::string FieldOr(const v5r::FieldList& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

// Compares the lower edges of the first rectangles: y 100 with height 12 and y 104 with height 8
// both end at 112 and count as equal. Without a rectangle on both sides the answer is false.
bool BottomsDiffer(const PageLocation& a, const PageLocation& b) {
    if (a.GetRectangles().empty() || b.GetRectangles().empty()) return false;
    const v5r::Rect& x = a.GetRectangles().front();
    const v5r::Rect& y = b.GetRectangles().front();
    return x.y + x.height != y.y + y.height;
}

// The group of the listings since the last one closed, with the previous listing's item.
std::int32_t CloseGroup(const WhitePageListing& previous, std::vector<ResultItem>& items,
                        std::vector<ResultGroup>& groups) {
    // The previous listing is still waiting at this point, so it must be added before the items
    // are counted for the title.
    items.push_back({previous.detail, previous.target, false});
    ResultGroup group;
    group.title = "(" + std::to_string(items.size()) + ") - " + previous.name;
    group.items = std::move(items);
    // A moved-from vector has no guaranteed content, and the caller fills the same one for the
    // next group.
    items.clear();
    groups.push_back(std::move(group));
    return static_cast<std::int32_t>(groups.back().items.size());
}

}  // namespace

// Reads all hits within one access period. The result counts items in the grouped form and counted
// lines in the flat form.
std::int32_t IndexKVMapFile::AddWhitePageHits(const std::vector<IndexHit>& hits,
                                              std::vector<ResultGroup>& groups) {
    BeginAccess();
    PrefetchHits(hits, 0, static_cast<std::int32_t>(hits.size()) - 1);
    const std::int32_t count =
        IsAggregate() ? AddGroupedWhitePageHits(hits, groups) : AddFlatWhitePageHits(hits, groups);
    EndAccess();
    return count;
}

namespace {

WhitePageListing ListingOf(IndexKVMapFile& index, const IndexHit& hit) {
    WhitePageListing listing;
    listing.target = index.GetHitTarget(hit);
    const v5r::FieldList fields(index.GetHitText(hit), "|\r");
    listing.name = FieldOr(fields, 0);
    listing.nameUpper = v5r::AsciiUpperCopy(listing.name);
    listing.detail = FieldOr(fields, 1);
    listing.detailUpper = v5r::AsciiUpperCopy(listing.detail);
    listing.sequence = FieldOr(fields, 2);
    return listing;
}

}  // namespace

// Holds each listing back until the next different one shows whether its group goes on. With
// distinct sequences, A/1, A/1, A/2, B/1 give "(2) - A" and "(1) - B", and the count is 3. Only
// neighbours are compared, so a name that returns later opens a new group.
std::int32_t IndexKVMapFile::AddGroupedWhitePageHits(const std::vector<IndexHit>& hits,
                                                     std::vector<ResultGroup>& groups) {
    std::set<std::string> seen;
    std::vector<ResultItem> items;
    std::optional<WhitePageListing> previous;
    std::int32_t count = 0;
    for (const IndexHit& hit : hits) {
        WhitePageListing listing = ListingOf(*this, hit);
        if (seen.count(listing.sequence)) continue;
        seen.insert(listing.sequence);
        if (previous && listing.nameUpper != previous->nameUpper) {
            count += CloseGroup(*previous, items, groups);
        } else if (previous && listing.detailUpper != previous->detailUpper) {
            items.push_back({previous->detail, previous->target, false});
        } else if (previous) {
            // Same name and detail: the earlier listing stays the waiting one and keeps its
            // target.
            continue;
        }
        previous = std::move(listing);
    }
    // The last group has no following name to close it.
    if (previous) count += CloseGroup(*previous, items, groups);
    return count;
}

// Makes one group for each run of equal names, with the first listing's target. Bottoms at 112,
// 112 and 124 under SMITH give the title "SMITH (2)" and a count of 2.
std::int32_t IndexKVMapFile::AddFlatWhitePageHits(const std::vector<IndexHit>& hits,
                                                  std::vector<ResultGroup>& groups) {
    std::set<std::string> seen;
    std::optional<WhitePageListing> previous;
    std::int32_t run = 0;
    std::int32_t count = 0;
    for (const IndexHit& hit : hits) {
        WhitePageListing listing = ListingOf(*this, hit);
        if (seen.count(listing.sequence)) continue;
        if (!previous || listing.name != previous->name) {
            ResultGroup group;
            group.title = listing.name;
            group.hasTarget = true;
            group.location = listing.target;
            groups.push_back(std::move(group));
            run = 1;
            ++count;
        } else if (BottomsDiffer(listing.target, previous->target)) {
            // A listing at the same height as the one before it is not counted again.
            ++run;
            groups.back().title = listing.name + " (" + std::to_string(run) + ")";
            ++count;
        }
        seen.insert(listing.sequence);
        previous = std::move(listing);
    }
    return count;
}

}  // namespace Kv
