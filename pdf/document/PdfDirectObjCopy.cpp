/*
 * Copies a value and the objects it reaches from one document's table into another's.
 * CopyRecursive drives a queue of object pairs, CopyRenumbered copies one object with its nested
 * values, and ReferenceCopy turns each reference into one of this table, queueing objects met for
 * the first time. The source table's marks link the steps: a mark of 0 means not copied yet, and
 * another value is the object's new number.
 */
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"

namespace {

// Entries a copy leaves out: the page-tree link and annotations (which point back at their
// page), and the article beads of a page.
bool LeftOutOfCopy(const PdfDirectObj& dictionary, const std::string& key) {
    if (key == "/Parent" || key == "/Annots") return true;
    if (key != "/B") return false;
    // Get does not follow references, so /B is dropped only where /Type is written directly as a
    // name.
    const PdfDirectObj* type = dictionary.Get("/Type");
    return type && type->GetKind() == PdfDirectObj::kName && type->GetText() == "/Page";
}

}  // namespace

// With clearMarks false, objects copied earlier are referred to again and not duplicated. The
// marks are numbers in one target table, so they must be cleared before copying into another.
void PdfDirectObj::CopyFrom(PdfDirectObj& source, bool clearMarks) {
    if (clearMarks && source.table_) source.table_->ClearMarks();
    CopyRecursive(source);
}

// A work list instead of recursion: reference chains of real files run deeper than a stack.
void PdfDirectObj::CopyRecursive(PdfDirectObj& source) {
    if (!table_) {
        throw V5R_EXCEPTION("PdfDirectObj::CopyRecursive()");
    }
    // An object that refers back to the source object refers to this copy.
    if (source.table_ && source.objectNumber_ > 0 && objectNumber_ > 0) {
        source.table_->SetMark(source.objectNumber_, objectNumber_);
    }
    CopyQueue queue;
    CopyRenumbered(source, queue);
    while (!queue.empty()) {
        auto [target, from] = queue.back();
        queue.pop_back();
        target->CopyRenumbered(*from, queue);
    }
}

// Clear keeps the table and numbers, so the target stays the object that new references name.
// Nested values are copied by recursion, while references only add to the queue.
void PdfDirectObj::CopyRenumbered(const PdfDirectObj& source, CopyQueue& queue) {
    Clear();
    kind_ = source.kind_;
    if (kind_ == kRef) {
        MakeReference(ReferenceCopy(source, queue));
        return;
    }
    text_ = source.text_;
    converted_ = source.converted_;
    integer_ = source.integer_;
    real_ = source.real_;
    refGen_ = source.refGen_;
    if (source.hex_) hex_ = std::make_unique<std::string>(*source.hex_);
    for (const auto& element : source.GetElements()) {
        if (!element) continue;
        elements_.push_back(NewChild());
        elements_.back()->ownerNumber_ = ownerNumber_;
        elements_.back()->CopyRenumbered(*element, queue);
    }
    for (const auto& [key, value] : source.entries_) {
        if (!value || LeftOutOfCopy(source, key)) continue;
        auto child = NewChild();
        child->ownerNumber_ = ownerNumber_;
        child->CopyRenumbered(*value, queue);
        entries_.emplace(key, std::move(child));
    }
    if (kind_ != kStream) return;
    data_ = source.data_;
    if (source.original_) original_ = std::make_unique<std::string>(*source.original_);
}

std::string PdfDirectObj::ReferenceCopy(const PdfDirectObj& source, CopyQueue& queue) {
    PdfXrefTable* from = source.table_;
    // GetRefNum caches its result and so needs a value it can change; the source is const.
    PdfDirectObj reference(source);
    const std::int32_t number = reference.GetRefNum();
    if (!from || number <= 0 || number >= from->GetEntryCount()) {
        throw V5R_EXCEPTION("PdfDirectObj::CopyRecursive()");
    }
    std::int32_t copied = from->GetMark(number);
    if (copied == 0) {
        PdfDirectObj* original = from->FetchObject(number, 0);
        std::uint16_t generation = 0;
        PdfDirectObj* made = table_->NewObject(copied, generation);
        // The mark is set before the contents are copied, so a cycle back to this object finds its
        // number and ends.
        from->SetMark(number, copied);
        if (original) queue.emplace_back(made, original);
    }
    return std::to_string(copied) + " " + std::to_string(table_->GetGeneration(copied)) + " R";
}
