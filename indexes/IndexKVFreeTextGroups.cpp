// The keyword panes' result trees over the hits of a free-text index: categories, business
// names, listings by page, guides, multi-field listings and white-pages names.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "support/core/Ascii.h"
#include "support/core/StringUtils.h"

namespace Kv {

namespace {

// The record kind of multi-field listings drawn with the second picture.
constexpr std::int32_t kMarkedRecordKind = 4;

// What the builders use of one hit: its display text's fields, its target, its page and the
// record kind of its occurrence.
struct GroupHit {
    std::vector<std::string> fields;
    PageLocation target;
    std::int32_t page = 0;
    std::int32_t recordKind = 0;

    const std::string& Field(std::size_t i) const {
        // Static, because the method returns a reference that must outlive the call. A field the
        // hit lacks reads as empty, so builders can ask for field 1 even where the display text
        // has only one field.
        static const std::string empty;
        return i < fields.size() ? fields[i] : empty;
    }
    std::string Upper(std::size_t i) const { return v5r::AsciiUpperCopy(Field(i)); }
};

GroupHit ReadGroupHit(IndexKVFreeText& index, const IndexHit& hit) {
    // The order matters: braces evaluate from left to right, and GetRecordFields opens the reader,
    // which the target and page calls use without opening it themselves.
    return {index.GetRecordFields(hit), index.GetHitTarget(hit), index.GetHitPage(hit),
            index.GetHitRecordKind(hit)};
}

std::string Counted(std::size_t count, const std::string& text) {
    return "(" + std::to_string(count) + ") - " + text;
}

// Groups of runs of equal group fields with an item per run of equal item fields (and, when
// kinds count, equal record kinds) inside them; an item stands at the last hit of its run and
// a group is titled as the last hit of its run writes its field.
class TwoLevelGroups {
public:
    // Says which fields form the two levels, whether they are compared without regard to ASCII
    // case, and whether a change of record kind also starts a new item.
    struct Rule {
        std::size_t groupField;
        std::size_t itemField;
        bool upper;
        bool kinds;
    };

    TwoLevelGroups(std::vector<ResultGroup>& groups, Rule rule) : groups_(groups), rule_(rule) {}

    // Compares each hit with the one before it, so equal hits must arrive next to each other to
    // share a group. The hits (A,x), (A,x), (A,y), (B,z) give "(2) - A" with items x and y, then
    // "(1) - B" with z, and Finish returns 3.
    void Add(GroupHit hit) {
        if (previous_) {
            // The group is tested first, because a new group also ends the current item, and Close
            // does both.
            if (Key(hit, rule_.groupField) != Key(*previous_, rule_.groupField)) {
                Close();
            } else if (Key(hit, rule_.itemField) != Key(*previous_, rule_.itemField) ||
                       (rule_.kinds && hit.recordKind != previous_->recordKind)) {
                AddItem();
            }
        }
        previous_ = std::move(hit);
    }
    // Closes the last group; the number of items appended.
    std::int32_t Finish() {
        // The last run has no following hit to close it, so it is closed here. Call this once,
        // after the last Add: previous_ stays set, and a second call would append another group.
        // Without hits it appends nothing and returns 0.
        if (previous_) Close();
        return count_;
    }

private:
    std::string Key(const GroupHit& hit, std::size_t field) const {
        // Upper case serves the comparison only; titles are taken from the field as written.
        return rule_.upper ? hit.Upper(field) : hit.Field(field);
    }
    void AddItem() {
        const bool marker = rule_.kinds && previous_->recordKind == kMarkedRecordKind;
        // previous_ is still the last hit of the run that is ending, since Add replaces it only
        // after closing. It must hold a hit here.
        items_.push_back({previous_->Field(rule_.itemField), previous_->target, marker});
    }
    void Close() {
        // The item still pending has to be added before the items are counted for the title, so a
        // group has at least one item.
        AddItem();
        ResultGroup group;
        group.title = Counted(items_.size(), previous_->Field(rule_.groupField));
        count_ += static_cast<std::int32_t>(items_.size());
        group.items = std::move(items_);
        // A moved-from vector has no promised content, so it is emptied before the next group
        // fills it.
        items_.clear();
        groups_.push_back(std::move(group));
    }

    std::vector<ResultGroup>& groups_;
    Rule rule_;
    std::optional<GroupHit> previous_;
    std::vector<ResultItem> items_;
    std::int32_t count_ = 0;
};

// Field 0 makes the groups and field 1 the items, ignoring case and record kinds.
constexpr TwoLevelGroups::Rule kByNameAndDetail{0, 1, true, false};
// The levels are swapped: field 1 heads the group and field 0 is the item. Case counts, and so
// does the record kind, which also decides the item's marker.
constexpr TwoLevelGroups::Rule kByHeadingAndText{1, 0, false, true};

// A heading with a single box leads to the middle of the box's bottom line, unhighlighted.
PageLocation HeadingTarget(PageLocation target) {
    if (target.GetRectangles().size() != 1) return target;
    // Copied, not referenced, because the next line clears the list it comes from. A box at 10,20
    // of 100 by 30 gives the position 60,49, the last row inside the box. Targets with no box or
    // with several were returned unchanged.
    const v5r::Rect box = target.GetRectangles().front();
    target.SetRectangles({});
    target.SetPosition(box.x + box.width / 2, box.y + box.height - 1);
    return target;
}

// "** GUIDE - RESTAURANTS" is listed as " RESTAURANTS".
std::string GuideName(const std::string& key) {
    if (!v5r::StartsWithNoCase(key, "** GUIDE")) return key;
    const std::size_t dash = key.find('-');
    // Only the first '-' cuts, so later ones stay in the name; a guide heading without one is kept
    // whole.
    return dash == std::string::npos ? key : key.substr(dash + 1);
}

// The label the section's document gives a page; the page's number when it gives none.
class PageLabels {
public:
    explicit PageLabels(Section& section) : document_(section.GetDocument(false)) {}

    std::string Of(std::int32_t page) const {
        std::string label;
        // The range is tested before the document is asked, and a missing document, a failed call
        // or an empty label all fall through to the number.
        if (document_ && page >= 0 && page < document_->GetPageCount() &&
            document_->GetPageLabel(page, label) != 0 && !label.empty())
            return label;
        // Pages count from 0 inside and from 1 for the reader, so page 0 shows as "1". The sum is
        // 64-bit so that the largest page index cannot overflow.
        return std::to_string(std::int64_t{page} + 1);
    }

private:
    std::shared_ptr<Document> document_;
};

}  // namespace

std::int32_t IndexKVFreeText::GetHitPage(const IndexHit& hit) {
    // Does not open the reader, so it needs one from an earlier query; Entry throws first when the
    // last query's list has no such hit.
    return reader_->HitNumber(Entry(hit));
}

std::int32_t IndexKVFreeText::GetHitRecordKind(const IndexHit& hit) {
    return reader_->HitByte(Entry(hit));
}

bool IndexKVFreeText::HasRecordKinds() {
    Open();
    return reader_->GetFlag() != 0;
}

template <typename Build>
std::int32_t IndexKVFreeText::Grouped(const std::vector<IndexHit>& hits, Build build) {
    // Builders are thus never run on an empty list, and those that close a last group
    // unconditionally depend on that.
    if (hits.empty()) return 0;
    BeginAccess();
    // Ends the access on every way out, including a throw from a builder that meets a stale hit.
    // It is set up after BeginAccess, so a failed begin is not matched by an end.
    struct EndOnExit {
        IndexKVFreeText* self;
        ~EndOnExit() { self->EndAccess(); }
    } end{this};
    // The last argument is inclusive, hence the minus one.
    PrefetchHits(hits, 0, static_cast<std::int32_t>(hits.size()) - 1);
    return build();
}

std::int32_t IndexKVFreeText::AddCategoryHits(const std::vector<IndexHit>& hits,
                                              std::vector<ResultGroup>& groups) {
    return Grouped(hits, [&] {
        ResultGroup current;
        std::int32_t headings = 0;
        bool first = true;
        for (const IndexHit& hit : hits) {
            GroupHit read = ReadGroupHit(*this, hit);
            // Equal fields mark a heading; a hit whose fields differ is a listing under the
            // heading before it.
            if (read.Field(0) != read.Field(1)) {
                current.items.push_back({read.Field(0), read.target, true});
            } else {
                // Listings that come before any heading gather in an untitled group, which is
                // pushed when the first heading arrives. The hits listing, heading, heading
                // therefore append three groups, while the result is 2. If the very first hit is a
                // heading, there is nothing to push yet.
                if (!first) groups.push_back(std::move(current));
                current = ResultGroup{read.Field(1), true, HeadingTarget(read.target), {}};
                ++headings;
            }
            first = false;
        }
        // The group being filled is pushed only when the next heading comes, so the last one is
        // left to do here.
        groups.push_back(std::move(current));
        return headings;
    });
}

std::int32_t IndexKVFreeText::AddBusinessNameHits(const std::vector<IndexHit>& hits,
                                                  std::vector<ResultGroup>& groups) {
    return Grouped(hits, [&] {
        TwoLevelGroups builder(groups, kByNameAndDetail);
        for (const IndexHit& hit : hits) builder.Add(ReadGroupHit(*this, hit));
        return builder.Finish();
    });
}

std::int32_t IndexKVFreeText::AddMultiListingHits(const std::vector<IndexHit>& hits,
                                                  std::vector<ResultGroup>& groups) {
    return Grouped(hits, [&] {
        TwoLevelGroups builder(groups, kByHeadingAndText);
        for (const IndexHit& hit : hits) builder.Add(ReadGroupHit(*this, hit));
        return builder.Finish();
    });
}

std::int32_t IndexKVFreeText::AddListingHits(const std::vector<IndexHit>& hits,
                                             std::vector<ResultGroup>& groups, Section& section,
                                             const std::string& pageWord) {
    return AddPageHits(hits, groups, section, pageWord, false);
}

std::int32_t IndexKVFreeText::AddGuideHits(const std::vector<IndexHit>& hits,
                                           std::vector<ResultGroup>& groups, Section& section,
                                           const std::string& pageWord) {
    return AddPageHits(hits, groups, section, pageWord, true);
}

// A group per run of equal keys, an item per run of hits on one page, highlighting them all.
std::int32_t IndexKVFreeText::AddPageHits(const std::vector<IndexHit>& hits,
                                          std::vector<ResultGroup>& groups, Section& section,
                                          const std::string& pageWord, bool guides) {
    // Sections of type 4 group by the second field, the heading; others by the first.
    const std::size_t keyField = GetSectionType() == 4 ? 1 : 0;
    return Grouped(hits, [&] {
        const PageLabels labels(section);
        std::optional<GroupHit> previous;
        std::string previousKey;
        PageLocation onPage;
        std::vector<ResultItem> items;
        std::size_t pageCount = 0;
        std::size_t groupCount = 0;
        // Takes the page from previous, so it has to run before previous is replaced by the hit
        // that starts a new page.
        auto closePage = [&] {
            items.push_back(
                {Counted(pageCount, pageWord + " " + labels.Of(previous->page)), onPage, false});
        };
        for (const IndexHit& hit : hits) {
            GroupHit read = ReadGroupHit(*this, hit);
            std::string key = guides ? GuideName(read.Field(keyField)) : read.Field(keyField);
            if (!previous) {
                onPage = read.target;
            } else if (key != previousKey) {
                closePage();
                // The title counts hits, not pages: three hits for one name on pages 3, 3 and 7
                // give items counting 2 and 1 under a title counting 3.
                groups.push_back({Counted(groupCount, previousKey), false, {}, std::move(items)});
                items.clear();
                onPage = read.target;
                pageCount = 0;
                groupCount = 0;
            } else if (read.page == previous->page) {
                // Only the boxes are added to the target begun by the first hit of this page's
                // run.
                onPage.AppendRectangles(read.target);
            } else {
                closePage();
                onPage = read.target;
                pageCount = 0;
            }
            ++pageCount;
            ++groupCount;
            previous = std::move(read);
            // Kept apart from previous because a guide's key is shortened and no longer equals the
            // field it came from.
            previousKey = std::move(key);
        }
        // Closes the page and group still open after the last hit; Grouped guarantees that
        // previous is set.
        closePage();
        groups.push_back({Counted(groupCount, previousKey), false, {}, std::move(items)});
        return static_cast<std::int32_t>(hits.size());
    });
}

std::int32_t IndexKVFreeText::AddTextHits(const std::vector<IndexHit>& hits,
                                          std::vector<ResultGroup>& groups, Section& section,
                                          const std::string& pageWord) {
    // The two results count different things: items in the first case, hits in the second.
    if (HasRecordKinds()) return AddMultiListingHits(hits, groups);
    return AddListingHits(hits, groups, section, pageWord);
}

std::int32_t IndexKVFreeText::AddWhitePageHits(const std::vector<IndexHit>& hits,
                                               std::vector<ResultGroup>& groups, bool twoLevels) {
    // Returns before Grouped is entered, since AddBusinessNameHits makes its own access bracket.
    if (twoLevels) return AddBusinessNameHits(hits, groups);
    return Grouped(hits, [&] {
        std::optional<std::string> previousName;
        std::int32_t run = 0;
        for (const IndexHit& hit : hits) {
            GroupHit read = ReadGroupHit(*this, hit);
            const std::string& name = read.Field(0);
            // An empty optional equals no string, so the first hit starts a group even when its
            // name is empty, and groups.back() below has a group to work on.
            if (previousName != name) {
                groups.push_back({name, true, read.target, {}});
                run = 1;
            } else {
                ++run;
                // The title is rebuilt for each repeat: three hits for SMITH end as "SMITH (3)",
                // while a single one stays "SMITH". The target remains that of the first hit.
                groups.back().title = name + " (" + std::to_string(run) + ")";
            }
            previousName = name;
        }
        return static_cast<std::int32_t>(hits.size());
    });
}

}  // namespace Kv
