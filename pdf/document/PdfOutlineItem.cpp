/*
 * Reads and edits outline items directly in their dictionaries, with no tree of its own in memory.
 * Walking follows the link entries from one dictionary to the next and wraps each in a new handle.
 * Each edit first finds the neighbours, then rewrites the links on both sides, and finally passes
 * the weight of the moved item to UpdateCounts, which carries it up the /Parent chain. That weight
 * comes from the item's own /Count, so a subtree must have a correct count before it is linked or
 * removed.
 */
#include "pdf/document/PdfOutlineItem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int32_t kView = PdfDirectObj::kDocumentView;

bool IsDict(const PdfDirectObj* value) {
    return value && value->GetKind() == PdfDirectObj::kDict;
}

// The dictionary an entry refers to, or null when the entry is absent, null or not one.
PdfDirectObj* Linked(PdfDirectObj* dictionary, std::string_view key) {
    PdfDirectObj* value = dictionary->Get(key);
    if (!value || value->GetKind() == PdfDirectObj::kNull) return nullptr;
    PdfDirectObj* resolved = value->GetRefObject(kView);
    return IsDict(resolved) ? resolved : nullptr;
}

// Items are linked by reference, so every item of a tree must be an object of its own.
void Link(PdfDirectObj* dictionary, std::string_view key, const PdfDirectObj* target,
          const char* failure) {
    if (!target || target->GetObjectNumber() <= 0) throw V5R_EXCEPTION(failure);
    (*dictionary)[key].MakeReference(target->GetRefString());
}

// The value is cleared in place and the key stays, so readers must treat a null value like an
// absent entry, as Linked and IsLast do.
void Unlink(PdfDirectObj* dictionary, std::string_view key) {
    if (PdfDirectObj* value = dictionary->Get(key)) value->Clear();
}

std::int32_t CountOf(PdfDirectObj* dictionary) {
    PdfDirectObj* count = dictionary->Get("/Count");
    PdfDirectObj* resolved = count ? count->GetRefObject(kView) : nullptr;
    return resolved && resolved->IsNumber() ? resolved->GetInteger() : 0;
}

// An item without descendants carries no /Count; the root always does.
void SetCount(PdfDirectObj* dictionary, std::int32_t count, bool root) {
    if (count == 0 && !root) return Unlink(dictionary, "/Count");
    (*dictionary)["/Count"].SetInteger(count);
}

// Adds delta visible entries below node (negative: removes them). An open node and its
// ancestors all see the change; a closed node only grows or shrinks its hidden count, and
// nothing above it changes.
void UpdateCounts(PdfDirectObj* node, std::int32_t delta) {
    // A /Parent chain that returns to a node already visited would never end, so it raises an
    // exception instead.
    std::set<std::int32_t> seen;
    while (node && delta != 0) {
        if (!seen.insert(node->GetObjectNumber()).second) {
            throw V5R_EXCEPTION("PdfOutlineItem::UpdateCounts()");
        }
        PdfDirectObj* parent = Linked(node, "/Parent");
        const std::int32_t count = CountOf(node);
        node->MarkDirty();
        // A negative count means closed. With delta 3, a closed node at -2 goes to -5 and the walk
        // ends, while an open node at 4 goes to 7 and its parent is next. A count of 0 is handled
        // as open, so a first child leaves its parent open.
        if (count < 0) {
            SetCount(node, count - delta, parent == nullptr);
            return;
        }
        SetCount(node, count + delta, parent == nullptr);
        node = parent;
    }
}

}  // namespace

PdfOutlineItem::PdfOutlineItem(PdfDirectObj* dictionary) : dictionary_(dictionary) {
    if (dictionary_) dictionary_->MarkUsed(kView);
}

bool PdfOutlineItem::IsValid() const { return IsDict(dictionary_); }

// Indexing creates a missing entry, unlike Get, so even a read-only walk may add a null value to
// the dictionary. /First and /Last come through here too and fail with the same message as /Next.
PdfOutlineItem PdfOutlineItem::Neighbour(std::string_view key) {
    if (!IsValid()) throw V5R_EXCEPTION("PdfOutlineItem::GetNext()");
    return PdfOutlineItem((*dictionary_)[key].GetRefObject(kView));
}

PdfOutlineItem PdfOutlineItem::GetFirstOrLast(bool first) {
    return Neighbour(first ? "/First" : "/Last");
}

PdfOutlineItem PdfOutlineItem::GetNext() { return Neighbour("/Next"); }

// An invalid handle counts as last, so a loop that tests this before GetNext ends there without an
// exception.
bool PdfOutlineItem::IsLast() const {
    PdfDirectObj* next = IsValid() ? dictionary_->Get("/Next") : nullptr;
    return !next || next->GetKind() == PdfDirectObj::kNull;
}

// The answer comes from /Count alone, not from /First; a closed item with a negative count has
// children as well.
bool PdfOutlineItem::HasChildren() const { return IsValid() && CountOf(dictionary_) != 0; }

std::string PdfOutlineItem::GetTitle() const {
    PdfDirectObj* title = IsValid() ? dictionary_->Get("/Title") : nullptr;
    title = title ? title->GetRefObject(kView) : nullptr;
    if (!title) return {};
    // The bytes of a hexadecimal string are returned as they are, without conversion of their text
    // encoding.
    if (title->GetKind() == PdfDirectObj::kHexString) {
        const std::string* bytes = title->GetHexString();
        return bytes ? *bytes : std::string();
    }
    return title->GetKind() == PdfDirectObj::kString ? title->GetText() : std::string();
}

void PdfOutlineItem::SetTitle(std::string_view text) {
    if (!IsValid()) throw V5R_EXCEPTION("PdfOutlineItem::SetTitle()");
    (*dictionary_)["/Title"].SetString(text);
    dictionary_->MarkDirty();
}

PdfLink PdfOutlineItem::GetLink() const { return PdfLink(dictionary_); }

void PdfOutlineItem::SetDestPoint(const PdfDirectObj& page, std::int32_t x, std::int32_t y) {
    // The destination is written as a reference, so the page needs an object number, and a table
    // to supply its generation.
    const std::int32_t number = page.GetObjectNumber();
    if (!IsValid() || number <= 0 || !page.GetTable()) {
        throw V5R_EXCEPTION("PdfOutlineItem::SetDestPoint()");
    }
    // For page object 12 of generation 0 with x 0 and y 793 the text is "[12 0 R /XYZ 0 793 null
    // ]"; the null leaves the viewer's zoom unchanged. The dictionary isn't marked dirty here, but
    // linking the item into the tree does so.
    const std::string text = "[" + std::to_string(number) + " " +
                             std::to_string(page.GetTable()->GetGeneration(number)) + " R /XYZ " +
                             std::to_string(x) + " " + std::to_string(y) + " null ]";
    (*dictionary_)["/Dest"].Parse(text);
    // An item takes a destination or an action, never both.
    Unlink(dictionary_, "/A");
}

void PdfOutlineItem::SetDestPage(const PdfDirectObj& page, const v5r::Rect& pageRect) {
    // Adding 1 before the cut keeps the point from falling below the top edge: a top of 841.89
    // gives 842, and 792 gives 793. The clamp comes before the cast because converting a double
    // outside the integer range is undefined.
    const double top = std::trunc(pageRect.y + pageRect.height + 1);
    SetDestPoint(page, 0, static_cast<std::int32_t>(std::clamp(top, -2147483648.0, 2147483647.0)));
}

// A closed item counts as 1 however much it hides: a count of -3 weighs 1, a count of 4 weighs 5.
std::int32_t PdfOutlineItem::VisibleWeight() const {
    return 1 + std::max<std::int32_t>(0, CountOf(dictionary_));
}

void PdfOutlineItem::MakeChildOf(PdfOutlineItem& parent) {
    constexpr const char* kFailure = "PdfOutlineItem::MakeChildOf()";
    if (!IsValid() || !parent.IsValid()) throw V5R_EXCEPTION(kFailure);
    PdfDirectObj* node = parent.dictionary_;
    // Children the parent had before are replaced, so what they showed goes first.
    const std::int32_t previous = CountOf(node);
    // Only an open parent has passed its count on to its ancestors. A closed one has a hidden
    // count that nothing above includes, so the reset on the next line is enough for it.
    if (previous > 0) UpdateCounts(node, -previous);
    SetCount(node, 0, Linked(node, "/Parent") == nullptr);
    Link(dictionary_, "/Parent", node, kFailure);
    Unlink(dictionary_, "/Prev");
    Unlink(dictionary_, "/Next");
    for (const char* key : {"/Child", "/First", "/Last"}) Link(node, key, dictionary_, kFailure);
    dictionary_->MarkDirty();
    // The parent's count is 0 by now, so it ends up open with exactly this item's weight, even if
    // it was closed before. This call also marks the parent dirty.
    UpdateCounts(node, VisibleWeight());
}

void PdfOutlineItem::InsertAfter(PdfOutlineItem& item) { LinkBeside(item, true); }

void PdfOutlineItem::InsertBefore(PdfOutlineItem& item) { LinkBeside(item, false); }

// Both directions share this code with the two sibling keys swapped. Inserting X after B in A, B,
// C makes C the item beyond; X then points to B and C, and both point back to X.
void PdfOutlineItem::LinkBeside(PdfOutlineItem& item, bool after) {
    const char* failure = after ? "PdfOutlineItem::InsertAfter()" : "PdfOutlineItem::InsertBefore()";
    if (!IsValid() || !item.IsValid() || item.dictionary_ == dictionary_) {
        throw V5R_EXCEPTION(failure);
    }
    PdfDirectObj* sibling = item.dictionary_;
    // The root has no /Parent, so nothing can be placed beside it.
    PdfDirectObj* parent = Linked(sibling, "/Parent");
    if (!parent) throw V5R_EXCEPTION(failure);
    const char* forward = after ? "/Next" : "/Prev";
    const char* backward = after ? "/Prev" : "/Next";
    // This must be read before the sibling's forward link is overwritten, or the rest of the chain
    // would be lost.
    PdfDirectObj* beyond = Linked(sibling, forward);
    Link(dictionary_, "/Parent", parent, failure);
    Link(dictionary_, backward, sibling, failure);
    Link(sibling, forward, dictionary_, failure);
    if (beyond) {
        Link(dictionary_, forward, beyond, failure);
        Link(beyond, backward, dictionary_, failure);
        beyond->MarkDirty();
    } else {
        // The sibling was at the end of the list, so the item takes over as the parent's last or
        // first child.
        Unlink(dictionary_, forward);
        Link(parent, after ? "/Last" : "/First", dictionary_, failure);
        parent->MarkDirty();
    }
    dictionary_->MarkDirty();
    sibling->MarkDirty();
    UpdateCounts(parent, VisibleWeight());
}

void PdfOutlineItem::Remove() {
    constexpr const char* kFailure = "PdfOutlineItem::Remove()";
    if (!IsValid()) throw V5R_EXCEPTION(kFailure);
    PdfDirectObj* parent = Linked(dictionary_, "/Parent");
    if (!parent) throw V5R_EXCEPTION(kFailure);
    // The item's own links are left as they are. Linking it again overwrites /Parent, /Prev and
    // /Next, and its descendants stay attached, so a whole subtree can be moved.
    PdfDirectObj* previous = Linked(dictionary_, "/Prev");
    PdfDirectObj* next = Linked(dictionary_, "/Next");
    if (previous && next) {
        Link(previous, "/Next", next, kFailure);
        Link(next, "/Prev", previous, kFailure);
    } else if (previous) {
        Unlink(previous, "/Next");
        Link(parent, "/Last", previous, kFailure);
    } else if (next) {
        Unlink(next, "/Prev");
        Link(parent, "/First", next, kFailure);
    } else {
        for (const char* key : {"/Child", "/First", "/Last"}) Unlink(parent, key);
    }
    if (previous) previous->MarkDirty();
    if (next) next->MarkDirty();
    parent->MarkDirty();
    // This takes off what linking added: an open item with two visible descendants lowers an open
    // parent and its open ancestors by 3.
    UpdateCounts(parent, -VisibleWeight());
}
