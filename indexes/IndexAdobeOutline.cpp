/*
 * Lists a PDF's outline, or its article threads when it has none, and edits the first level of an
 * editable outline. Load fills entries_ from one of the two sources, in document order and
 * unsorted; both kinds of entry carry a PdfLink, so GetHitTarget serves them alike. An edit loads
 * the list, changes the outline item in the document, then mirrors the change in entries_ and
 * renumbers where positions moved. Edits take a list position as a first-level position, which
 * holds while no nested items are listed before it.
 */
#include "indexes/IndexAdobeOutline.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfOutlineItem.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"

namespace Kv {

namespace {

// The point a destination rectangle leads to: its middle, just below its top.
PageLocation PointOf(std::int32_t page, const v5r::Rect& rect) {
    // A rectangle at x 100, y 600, 50 wide and 20 high gives the point (125, 616).
    return PageLocation(page, rect.x + rect.width / 2, rect.y + rect.height - 4);
}

}  // namespace

IndexAdobeOutline::IndexAdobeOutline(std::string name, std::int32_t roleId,
                                     std::int32_t sectionType, std::string languageCode,
                                     SectionPDF* section)
    : RecordedIndex(Record{std::move(name), roleId, sectionType, std::move(languageCode), kOutline,
                           {}, false, section}),
      section_(section) {}

IndexAdobeOutline::IndexAdobeOutline(Record record)
    : RecordedIndex(record), section_(dynamic_cast<SectionPDF*>(record.owner)) {}

IndexAdobeOutline::~IndexAdobeOutline() = default;

void IndexAdobeOutline::Install() {
    InstallKind(kOutline, [](Record record) -> std::unique_ptr<RecordedIndex> {
        return std::make_unique<IndexAdobeOutline>(std::move(record));
    });
}

// The query and both flags are left as the caller set them.
std::vector<IndexHit> IndexAdobeOutline::FindMatches(std::string&, bool*, bool*) { return {}; }

IndexHit IndexAdobeOutline::FirstEntry() {
    Load();
    return FirstOf(entries_, cursor_);
}

IndexHit IndexAdobeOutline::NextEntry() { return NextOf(entries_, cursor_); }

const IndexAdobeOutline::Entry& IndexAdobeOutline::EntryOf(const IndexHit& hit) const {
    return EntryByNumber(entries_, hit);
}

std::string IndexAdobeOutline::GetHitText(const IndexHit& hit) {
    return EntryOf(hit).title;
}

PageLocation IndexAdobeOutline::GetHitTarget(const IndexHit& hit) {
    PdfLink link = EntryOf(hit).link;
    // Links with another action have no page and give an empty location. A destination that is not
    // a page reference keeps page 0.
    if (link.GetActionType() != PdfLink::kGoTo) return {};
    std::int32_t page = 0;
    PdfDirectObj* destination = link.GetDestObject();
    if (destination && destination->GetKind() == PdfDirectObj::kRef && document_) {
        page = v5r::ReadFile([&] { return document_->GetPageNumber(destination->GetRefNum()); },
                             [this] { return section_->FaultOfRead(*document_); });
    }
    return PointOf(page, link.GetDestRect());
}

void IndexAdobeOutline::Unload() {
    document_.reset();
    entries_.clear();
    cursor_ = 0;
    loaded_ = false;
}

// The walkers append to entries_ and read document_, so both are filled in place; on an error both
// are cleared again, and loaded_ stays false so that the next use starts afresh. Threads are
// listed when the document has no outline, not when its outline turns out empty.
void IndexAdobeOutline::Load() {
    if (loaded_ || !section_) return;
    document_ = section_->GetPdfDocument(false);
    entries_.clear();
    // A damaged outline or thread is told by the file it is in.
    try {
        v5r::ReadFile(
            [this] {
                if (document_ && document_->HasOutline()) {
                    if (PdfOutlineItem* root = document_->GetOutlineRoot()) {
                        std::int32_t counter = 0;
                        std::set<PdfDirectObj*> visited;
                        WalkOutline(*root, counter, 0, visited);
                    }
                } else if (document_ && PdfArticleIndex(*document_).HasThreads()) {
                    LoadThreads();
                }
            },
            [this] { return section_->FaultOfRead(*document_); });
    } catch (...) {
        entries_.clear();
        document_.reset();
        throw;
    }
    loaded_ = true;
}

// Lists an item before its children, and these before its next sibling. The counter is shared by
// all levels, so an entry's number equals its position in entries_. The visited set is shared too:
// meeting an item again ends the walk of that level.
void IndexAdobeOutline::WalkOutline(PdfOutlineItem& parent, std::int32_t& counter,
                                    std::size_t depth, std::set<PdfDirectObj*>& visited) {
    PdfOutlineItem item = parent.GetFirstOrLast(true);
    // A damaged outline may link its items in a ring: each item is listed once.
    while (item.IsValid() && visited.insert(item.GetObject()).second) {
        Entry entry;
        entry.number = counter++;
        const std::string title = item.GetTitle();
        // At depth 2 the title gets 12 blanks in front; the key is made from the bare title.
        entry.title = std::string(kIndent * depth, ' ') + title;
        entry.key = title;
        NormaliseKey(entry.key, GetDataEncoding());
        entry.link = item.GetLink();
        entries_.push_back(std::move(entry));
        // The depth limit bounds the recursion: items at depth 64 are still listed, their children
        // are not.
        if (item.HasChildren() && depth < kMaxDepth) WalkOutline(item, counter, depth + 1, visited);
        if (item.IsLast()) break;
        item = item.GetNext();
    }
}

void IndexAdobeOutline::LoadThreads() {
    PdfDirectObj* threads = PdfArticleIndex(*document_).GetThreads();
    for (std::size_t i = 0; threads && i < threads->GetElementCount(); ++i) {
        PdfDirectObj* thread = PdfFetch(&(*threads)[static_cast<int>(i)], PdfDirectObj::kDocumentView);
        if (!thread || thread->GetKind() != PdfDirectObj::kDict) continue;
        PdfArticle article(thread);
        std::string title;
        article.GetTitle(title, false);
        if (title.starts_with('*')) continue;
        const std::unique_ptr<PdfBead> bead = article.GetFirstBead();
        // The destination below is written with the page's object and generation numbers, so a
        // bead whose /P is not a reference cannot be linked and its thread is left out.
        PdfDirectObj* page = bead ? bead->GetObject()->Get("/P") : nullptr;
        if (!page || page->GetKind() != PdfDirectObj::kRef) continue;
        const v5r::Rect& rect = bead->GetRect();
        char destination[128];
        // Gives the thread a link of the same kind as an outline item's, for example "[12 0 R /XYZ
        // 125.0 616.0]" for page object 12.
        std::snprintf(destination, sizeof destination, "[%ld %ld R /XYZ %.1f %.1f]",
                      static_cast<long>(page->GetRefNum()), static_cast<long>(page->GetRefGen()),
                      rect.x + rect.width / 2, rect.y + rect.height - 4);
        Entry entry;
        entry.number = static_cast<std::int32_t>(entries_.size());
        entry.title = title;
        entry.key = title;
        NormaliseKey(entry.key, GetDataEncoding());
        entry.link = PdfLink(std::string_view(destination));
        entries_.push_back(std::move(entry));
    }
}

// Keeps number equal to position after an insertion or removal. A hit taken before the edit may
// therefore name another entry afterwards.
void IndexAdobeOutline::Renumber() {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i].number = static_cast<std::int32_t>(i);
}

// Follows the sibling chain from the first item, so position 2 takes two GetNext steps. Running
// out of items on the way gives an invalid item, which callers take as a sign to change nothing.
PdfOutlineItem IndexAdobeOutline::FirstLevelItem(std::int32_t position) {
    PdfOutlineItem* root = document_ ? document_->GetOutlineRoot() : nullptr;
    if (!root || position < 0) return {};
    PdfOutlineItem item = root->GetFirstOrLast(true);
    for (std::int32_t i = 0; i < position; ++i) {
        if (!item.IsValid() || item.IsLast()) return {};
        item = item.GetNext();
    }
    return item;
}

void IndexAdobeOutline::DeleteEntry(std::int32_t position) {
    if (!IsEditable()) return;
    Load();
    // Checked after Load, since entries_ is empty until then.
    if (position < 0 || static_cast<std::size_t>(position) >= entries_.size()) return;
    PdfOutlineItem item = FirstLevelItem(position);
    if (!item.IsValid()) return;
    item.Remove();
    entries_.erase(entries_.begin() + position);
    Renumber();
}

void IndexAdobeOutline::InsertEntryBefore(std::int32_t position, const std::string& title) {
    if (!IsEditable()) return;
    Load();
    Insert(std::clamp<std::int32_t>(position, 0, static_cast<std::int32_t>(entries_.size())),
           title, false);
}

// On an empty list the position becomes -1, which Insert accepts: its page is then -1 + 1 = 0 and
// its anchor is looked up at 0.
void IndexAdobeOutline::InsertEntryAfter(std::int32_t position, const std::string& title) {
    if (!IsEditable()) return;
    Load();
    // A position outside the list (the section's "after the last page") means the last entry.
    if (position < 0 || static_cast<std::size_t>(position) >= entries_.size())
        position = static_cast<std::int32_t>(entries_.size()) - 1;
    Insert(position, title, true);
}

void IndexAdobeOutline::Insert(std::int32_t position, const std::string& title, bool after) {
    if (!document_) return;
    PdfOutlineItem* root = document_->GetOutlineRoot();
    std::int32_t page = 0;
    if (root) page = after ? position + 1 : std::max(position - 1, 0);
    // Keeps the destination on an existing page: inserting after entry 9 of a 10-page document
    // asks for page 10 and gets page 9. Without pages the result is 0, and the item gets no
    // destination.
    page = std::clamp(page, 0, std::max(document_->GetPageCount() - 1, 0));

    PdfOutlineItem item;
    document_->NewOutlineItem(item);
    item.SetTitle(title);
    if (document_->GetPageCount() > 0)
        item.SetDestPage(*document_->GetPageObj(page), document_->GetPageBox(page));
    Entry entry;
    // Read back from the item, so the list shows the title as the document holds it.
    entry.title = item.GetTitle();
    entry.key = entry.title;
    NormaliseKey(entry.key, GetQueryEncoding());
    entry.link = item.GetLink();

    // Without a root there is no sibling to serve as anchor, so a root is created and the item
    // becomes its child.
    if (!root) {
        PdfOutlineItem newRoot;
        document_->CreateOutlineRoot(newRoot);
        item.MakeChildOf(newRoot);
        entries_.push_back(std::move(entry));
        Renumber();
        return;
    }
    PdfOutlineItem anchor = FirstLevelItem(std::max(position, 0));
    // Returns before entries_ is touched, so the list does not show an item that was not linked
    // into the outline.
    if (!anchor.IsValid()) return;
    if (after)
        item.InsertAfter(anchor);
    else
        item.InsertBefore(anchor);
    // After entry 2 the new entry goes to index 3, before entry 2 to index 2, and after position
    // -1 to index 0. The limit keeps the insertion within the list.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(position + (after ? 1 : 0)),
                                          entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    Renumber();
}

void IndexAdobeOutline::RenameEntry(std::int32_t position, const std::string& title) {
    if (!IsEditable()) return;
    Load();
    if (position < 0 || static_cast<std::size_t>(position) >= entries_.size()) return;
    PdfOutlineItem item = FirstLevelItem(position);
    if (!item.IsValid()) return;
    item.SetTitle(title);
    // The title is stored without blanks, as first-level entries have no indentation. No position
    // changes, so the numbers stay valid.
    Entry& entry = entries_[static_cast<std::size_t>(position)];
    entry.title = title;
    entry.key = title;
    NormaliseKey(entry.key, GetQueryEncoding());
}

}  // namespace Kv
