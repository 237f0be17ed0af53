/*
 * Edits the page tree in place: changes keys of a page, inserts, deletes and extracts pages, and
 * builds a one-page document from nothing. EditablePage turns a page index into the object held in
 * the table. The structural edits then change the parent's /Kids, keep /Parent and /Count in step
 * up to the root, and split a node that has grown past kMaxKids. Insert and delete call
 * PageTreeChanged once the tree is consistent, so that no page lookup works from stale caches.
 */
#include <sstream>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"

namespace {

// A page tree deeper than this is a loop of /Parent, not a real document.
constexpr int kMaxTreeDepth = 256;
// A page-tree node with more kids than this is split in two.
constexpr std::size_t kMaxKids = 10;

// A missing or non-numeric entry reads as 0. SplitPagesNode relies on this to tell a page, which
// has no /Count, from an inner node.
std::int32_t IntegerOf(PdfDirectObj* dictionary, std::string_view key) {
    PdfDirectObj* value = PdfFetchKey(dictionary, key, 0);
    return value && value->IsNumber() ? value->GetInteger() : 0;
}

PdfDirectObj* KidsOf(PdfDirectObj* node, const char* failure) {
    PdfDirectObj* kids = PdfFetchKey(node, "/Kids", 0);
    if (!kids || kids->GetKind() != PdfDirectObj::kArray) throw V5R_EXCEPTION(failure);
    return kids;
}

// Matches by object number alone and skips kids that are not references. With kids 4 0 R and 9 0
// R, number 9 gives position 1; a number that is not there throws, so callers can use the result
// unchecked.
std::size_t KidPosition(PdfDirectObj& kids, std::int32_t number, const char* failure) {
    for (std::size_t i = 0; i < kids.GetElementCount(); ++i) {
        PdfDirectObj& kid = kids[static_cast<int>(i)];
        if (kid.GetKind() == PdfDirectObj::kRef && kid.GetRefNum() == number) return i;
    }
    throw V5R_EXCEPTION(failure);
}

// Page-tree nodes are linked by reference, so a node edited here must be an object of its own.
PdfDirectObj* ParentOf(PdfDirectObj& node, const char* failure) {
    // Null means the node is the root, which ends the upward walks; callers that cannot work on a
    // root throw for themselves.
    PdfDirectObj* parent = PdfFetchKey(&node, "/Parent", 0);
    if (!parent) return nullptr;
    if (parent->GetKind() != PdfDirectObj::kDict || parent->GetObjectNumber() <= 0) {
        throw V5R_EXCEPTION(failure);
    }
    return parent;
}

// Adds delta to /Count of the node and of every node above it.
void AddToCounts(PdfDirectObj* node, std::int32_t delta, const char* failure) {
    // Climbs through ParentOf until it returns null, marking each node dirty because its /Count
    // changed. The depth limit ends the climb if the /Parent links form a loop.
    for (int depth = 0; node; ++depth) {
        if (depth >= kMaxTreeDepth) throw V5R_EXCEPTION(failure);
        (*node)["/Count"].SetInteger(IntegerOf(node, "/Count") + delta);
        node->MarkDirty();
        node = ParentOf(*node, failure);
    }
}

void SetParent(PdfDirectObj& kid, const PdfDirectObj& parent) {
    kid["/Parent"].MakeReference(parent.GetRefString());
    kid.MarkDirty();
}

}  // namespace

// Only the object number is taken from the page hints or from GetPageObj; the page itself is then
// fetched from the table. GetPageObj returns a separate object that also holds inherited values,
// so an edit made to it would not reach the stored page.
PdfDirectObj* PdfDocument::EditablePage(std::int32_t index, const char* failure) {
    if (!initialized_ || index < 0) throw V5R_EXCEPTION(failure);
    std::int32_t number = 0;
    if (linearRoad_) {
        if (static_cast<std::size_t>(index) >= pageHints_.size()) throw V5R_EXCEPTION(failure);
        number = pageHints_[static_cast<std::size_t>(index)].firstObject;
    } else {
        // The comparison is done in 64 bits so that index + 1 cannot overflow. With /Count 3,
        // index 2 passes and index 3 throws before the tree is walked.
        PdfDirectObj* pages = PdfFetchKey(catalog_, "/Pages", PdfDirectObj::kDocumentView);
        if (!pages || pages->GetKind() != PdfDirectObj::kDict ||
            IntegerOf(pages, "/Count") < static_cast<std::int64_t>(index) + 1) {
            throw V5R_EXCEPTION(failure);
        }
        number = GetPageObj(index)->GetObjectNumber();
    }
    PdfDirectObj* page = number > 0 ? xref_.FetchObject(number, 0) : nullptr;
    if (!page || page->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION(failure);
    return page;
}

void PdfDocument::UpdatePageKey(std::int32_t index, std::string_view key, std::string_view text) {
    // The value is bound to this document's table, so references in the text are resolved there.
    PdfDirectObj value(&xref_, 0, 0);
    value.Parse(text);
    EditablePage(index, "PdfDocument::UpdatePageNonLinear()")->UpdateDictKey(key, value);
}

void PdfDocument::UpdatePageKeyInt(std::int32_t index, std::string_view key, std::int32_t value) {
    EditablePage(index, "PdfDocument::UpdatePageNonLinear()")->UpdateDictKey(key, PdfDirectObj(value));
}

void PdfDocument::UpdatePageContents(std::int32_t index, const PdfDirectObj& value) {
    // A reference made apart from the document resolves through this document's table.
    PdfDirectObj adopted(&xref_, 0, 0);
    adopted.CopyValue(value);
    EditablePage(index, "PdfDocument::UpdatePageContentsNonLinear()")->UpdateDictKey("/Contents", adopted);
}

void PdfDocument::InsertPageBefore(PdfDirectObj& page, std::int32_t index) {
    InsertPage(page, index, false);
}

void PdfDocument::InsertPageAfter(PdfDirectObj& page, std::int32_t index) {
    InsertPage(page, index, true);
}

// The page is copied into a new object, and a reference to it goes into the /Kids of the parent of
// the page at index. A document that is not initialised ignores index and becomes a one-page
// document.
void PdfDocument::InsertPage(PdfDirectObj& page, std::int32_t index, bool after) {
    const char* failure = after ? "PdfDocument::InsertPageAfter()" : "PdfDocument::InsertPageBefore()";
    if (!initialized_) return CreateDocument(page, 3);
    if (linearRoad_) throw V5R_EXCEPTION(failure);
    // For an insert after, -1 stands for the last page: with 5 pages it becomes 4, and the new
    // page goes to the end. Insert before has no such case, so -1 throws in EditablePage.
    if (after && index == -1) index = GetPageCount() - 1;
    PdfDirectObj* existing = EditablePage(index, failure);
    PdfDirectObj* parent = ParentOf(*existing, failure);
    if (!parent) throw V5R_EXCEPTION(failure);
    PdfDirectObj* kids = KidsOf(parent, failure);
    const std::size_t at = KidPosition(*kids, existing->GetObjectNumber(), failure);

    std::int32_t number = 0;
    std::uint16_t generation = 0;
    // The object number is taken before the copy is made, so a failed copy has to give it back
    // before the exception goes on. The tree has not been touched by then.
    PdfDirectObj* copy = xref_.NewObject(number, generation);
    try {
        copy->CopyFrom(page, true);
        if (copy->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION(failure);
    } catch (...) {
        xref_.FreeObject(number);
        throw;
    }
    kids->InsertElement(after ? at + 1 : at).MakeReference(copy->GetRefString());
    kids->MarkDirty();
    SetParent(*copy, *parent);
    // Counts are raised before a split, while parent is still linked into the tree. The split adds
    // up the counts of the kids for the two halves and leaves the total of the nodes above as it
    // is.
    AddToCounts(parent, 1, failure);
    if (kids->GetElementCount() > kMaxKids) SplitPagesNode(*parent, 0);
    PageTreeChanged();
}

// Replaces one crowded node by two new nodes that share its kids in order. A root stays and gains
// a level below it; another node gives up its place in its parent to the halves, which may make
// that parent too large in turn.
void PdfDocument::SplitPagesNode(PdfDirectObj& node, int depth) {
    constexpr const char* kFailure = "PdfDocument::SplitPagesNode()";
    if (depth >= kMaxTreeDepth) throw V5R_EXCEPTION(kFailure);
    PdfDirectObj* kids = KidsOf(&node, kFailure);
    const std::size_t count = kids->GetElementCount();
    // Each half starts as a copy of the node, so it keeps what its pages inherit.
    std::ostringstream text;
    node.Write(text);
    PdfDirectObj* halves[2] = {};
    // With 11 kids the bounds are 0, 5 and 11, so the first half takes kids 0 to 4 and the second
    // takes 5 to 10.
    const std::size_t bounds[3] = {0, count / 2, count};
    for (int half = 0; half < 2; ++half) {
        std::int32_t number = 0;
        std::uint16_t generation = 0;
        PdfDirectObj* made = xref_.NewObject(number, generation);
        made->Parse(text.str());
        std::string references;
        std::int32_t pages = 0;
        for (std::size_t i = bounds[half]; i < bounds[half + 1]; ++i) {
            PdfDirectObj& element = (*kids)[static_cast<int>(i)];
            PdfDirectObj* kid = element.GetKind() == PdfDirectObj::kRef ? element.GetRefObject(0) : nullptr;
            if (!kid || kid->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION(kFailure);
            const std::int32_t kidPages = IntegerOf(kid, "/Count");
            // A page counts as one and an inner node as its own /Count: two pages and a node of 7
            // give 9.
            pages += kidPages == 0 ? 1 : kidPages;
            references += std::to_string(element.GetRefNum()) + " " +
                          std::to_string(element.GetRefGen()) + " R ";
            SetParent(*kid, *made);
        }
        (*made)["/Kids"].Parse("[" + references + "]");
        (*made)["/Count"].SetInteger(pages);
        halves[half] = made;
    }
    PdfDirectObj* parent = ParentOf(node, kFailure);
    if (!parent) {
        // The root keeps its number, which the catalogue names, and gets the halves as kids.
        node["/Kids"].Parse("[" + halves[0]->GetRefString() + halves[1]->GetRefString() + "]");
        node.MarkDirty();
        // A root has no /Parent for the halves to copy, so it is set here.
        for (PdfDirectObj* half : halves) SetParent(*half, node);
        return;
    }
    // The halves were copied with the node's /Parent, which is still right because they take its
    // place under the same parent. The first reuses the node's slot and the second goes straight
    // after it, which keeps the page order.
    PdfDirectObj* parentKids = KidsOf(parent, kFailure);
    const std::size_t at = KidPosition(*parentKids, node.GetObjectNumber(), kFailure);
    (*parentKids)[static_cast<int>(at)].MakeReference(halves[0]->GetRefString());
    parentKids->InsertElement(at + 1).MakeReference(halves[1]->GetRefString());
    parentKids->MarkDirty();
    parent->MarkDirty();
    node.MarkDirty();
    // The parent gained one kid, so the split can climb towards the root, with depth counting the
    // levels.
    if (parentKids->GetElementCount() > kMaxKids) SplitPagesNode(*parent, depth + 1);
}

void PdfDocument::DeletePage(std::int32_t index) {
    constexpr const char* kFailure = "PdfDocument::DeletePage()";
    if (linearRoad_) throw V5R_EXCEPTION(kFailure);
    PdfDirectObj* page = EditablePage(index, kFailure);
    // The number is kept because the object is freed only at the end, after the tree has stopped
    // referring to it.
    const std::int32_t number = page->GetObjectNumber();
    PdfDirectObj* child = page;
    PdfDirectObj* parent = ParentOf(*page, kFailure);
    if (!parent) throw V5R_EXCEPTION(kFailure);
    // A node left without kids goes from its own parent too, up to the root.
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxTreeDepth) throw V5R_EXCEPTION(kFailure);
        // If a node holds only this page and the root has another kid as well, the first pass
        // empties the node, the second removes the node from the root, and the loop stops there.
        PdfDirectObj* kids = KidsOf(parent, kFailure);
        kids->EraseElement(KidPosition(*kids, child->GetObjectNumber(), kFailure));
        kids->MarkDirty();
        parent->MarkDirty();
        PdfDirectObj* above = ParentOf(*parent, kFailure);
        if (kids->GetElementCount() > 0 || !above) break;
        child = parent;
        parent = above;
    }
    // Counting starts at the node where the loop stopped; the emptied nodes below it are already
    // cut off.
    AddToCounts(parent, -1, kFailure);
    PageTreeChanged();
    xref_.FreeObject(number);
    if (GetPageCount() > 0) return;
    // With newFile_ set, Save writes the whole file through SaveAs instead of an incremental
    // update.
    newFile_ = true;
    Close();
}

void PdfDocument::PageTreeChanged() {
    kidIndexes_.clear();
    countedPages_ = -1;
    sharedTableReady_ = false;
    sharedFirstPageObjects_.clear();
    if (pages_) pages_->PageTreeChanged();
}

void PdfDocument::CreateDocument(PdfDirectObj& page, std::int16_t ringSize) {
    constexpr const char* kFailure = "PdfDocument::CreateDocument()";
    // Closing empties this document's table, which must not hold the page being copied.
    if (page.GetTable() == &xref_) throw V5R_EXCEPTION(kFailure);
    if (PdfDocument* source = page.GetDocument()) version_ = source->GetVersion();
    Close();
    ringSize_ = ringSize;
    TakeSerialNumber();
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* copy = xref_.NewObject(number, generation);
    copy->CopyFrom(page, true);
    if (copy->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION(kFailure);
    PdfDirectObj* pages = xref_.NewObject(number, generation);
    pages->Parse("<< /Type /Pages /Kids [" + copy->GetRefString() + " ] /Count 1 >>");
    SetParent(*copy, *pages);
    PdfDirectObj* catalog = xref_.NewObject(number, generation);
    catalog->Parse("<< /Type /Catalog /Pages" + pages->GetRefString() + " >>");
    PdfDirectObj trailer(&xref_, 0, 0);
    // /Size is read after the page, the page tree and the catalogue have been created, so it
    // covers all three.
    trailer.Parse("<< /Size " + std::to_string(xref_.GetEntryCount()) + " /Root" +
                  catalog->GetRefString() + " >>");
    trailer_ = trailer;
    catalog->MarkUsed(PdfDirectObj::kDocumentView);
    catalog_ = catalog;
    linearized_ = linearRoad_ = false;
    initialized_ = true;
}

std::unique_ptr<PdfDocument> PdfDocument::ExtractPage(std::int32_t index) {
    if (!initialized_ || index < 0 || index >= GetPageCount()) {
        throw V5R_EXCEPTION("PdfDocument::ExtractPage()");
    }
    // On the plain road the walk's copy holds what the page inherits, so the page of the
    // new document carries it itself.
    std::unique_ptr<PdfDirectObj> page;
    if (linearRoad_) {
        page = std::make_unique<PdfDirectObj>(*EditablePage(index, "PdfDocument::ExtractPage()"));
    } else {
        page = GetPageObj(index);
    }
    auto extracted = std::make_unique<PdfDocument>();
    extracted->CreateDocument(*page, 3);
    return extracted;
}
