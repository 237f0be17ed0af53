/*
 * Finds, creates and extends the document's outline. The root item is built on first request and
 * kept in outlineRoot_, which later calls reuse. On the linear road the outline hint can answer
 * whether there are items, and it gives the range to load before the catalogue entry is followed.
 */
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

// A key that is present but holds null counts as absent, and so does any key of a null dictionary.
bool HasEntry(PdfDirectObj* dictionary, std::string_view key) {
    PdfDirectObj* value = dictionary ? dictionary->Get(key) : nullptr;
    return value && value->GetKind() != PdfDirectObj::kNull;
}

PdfDirectObj* OutlinesOf(PdfDirectObj* catalog) {
    PdfDirectObj* outlines = PdfFetchKey(catalog, "/Outlines", kDocumentView);
    return outlines && outlines->GetKind() == PdfDirectObj::kDict ? outlines : nullptr;
}

}  // namespace

bool PdfDocument::HasOutline() {
    if (!initialized_ || !HasEntry(catalog_, "/Outlines")) return false;
    if (outlineRoot_) return true;
    // A count of one is the outline dictionary alone, without items.
    if (linearRoad_ && outlineHint_) return outlineHint_->objectCount > 1;
    return HasEntry(OutlinesOf(catalog_), "/First");
}

PdfOutlineItem* PdfDocument::GetOutlineRoot() {
    if (!initialized_) return nullptr;
    if (outlineRoot_) return outlineRoot_.get();
    if (linearRoad_ && outlineHint_) {
        if (outlineHint_->objectCount == 1) return nullptr;
        // The outline objects of a linearised file lie together: one range brings them all.
        StreamUse use(*this);
        std::istream* in = use.Stream();
        if (!in) throw V5R_EXCEPTION("PdfDocument::GetOutlineRoot()");
        RequestRange(outlineHint_->offset, outlineHint_->length);
        // A stream left in a failed state would ignore seekg, so its flags are cleared first.
        in->clear();
        in->seekg(outlineHint_->offset);
        xref_.ReadObjects(*in, outlineHint_->objectCount, kDocumentView);
    }
    PdfDirectObj* outlines = OutlinesOf(catalog_);
    if (!HasEntry(outlines, "/First")) return nullptr;
    outlineRoot_ = std::make_unique<PdfOutlineItem>(outlines);
    return outlineRoot_.get();
}

void PdfDocument::CreateOutlineRoot(PdfOutlineItem& item) {
    if (!initialized_ || !catalog_) throw V5R_EXCEPTION("PdfDocument::CreateOutlineRoot()");
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* root = xref_.NewObject(number, generation);
    root->Parse("<< /Type /Outlines /Count 0 >>");
    (*catalog_)["/Outlines"].MakeReference(root->GetRefString());
    catalog_->MarkDirty();
    item = PdfOutlineItem(root);
    // The caller's item and the cached root wrap the same dictionary. HasOutline then reports true
    // even before a /First exists.
    outlineRoot_ = std::make_unique<PdfOutlineItem>(root);
}

// The new object is not linked to anything yet. The caller has to attach it to the outline, since
// FreeUnreached keeps only what the trailer leads to.
void PdfDocument::NewOutlineItem(PdfOutlineItem& item) {
    if (!initialized_) throw V5R_EXCEPTION("PdfDocument::NewOutlineItem()");
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* object = xref_.NewObject(number, generation);
    object->Parse("<< /Title () >>");
    item = PdfOutlineItem(object);
}
