/*
 * An index described by a record, whose own searches find nothing. Make looks up the maker
 * installed for the record's kind and lets it build the object, or builds a plain RecordedIndex
 * when there is none. The makers are shared by the whole process under one mutex.
 */
#include "book/sections/RecordedIndex.h"

#include <map>
#include <mutex>

namespace Kv {

namespace {

std::mutex makersMutex;
std::map<std::int32_t, RecordedIndex::Maker>& Makers() {
    // Built at the first call, so it exists even when a kind is installed during static
    // initialization.
    static std::map<std::int32_t, RecordedIndex::Maker> makers;
    return makers;
}

}  // namespace

RecordedIndex::RecordedIndex(Record record)
    : Index(std::move(record.name), record.roleId, record.sectionType,
            std::move(record.languageCode)),
      kind_(record.kind),
      files_(std::move(record.files)),
      aggregate_(record.aggregate),
      owner_(record.owner) {}

void RecordedIndex::InstallKind(std::int32_t kind, Maker maker) {
    const std::lock_guard lock(makersMutex);
    // Installing a kind again replaces its maker.
    Makers()[kind] = std::move(maker);
}

std::unique_ptr<RecordedIndex> RecordedIndex::Make(Record record) {
    Maker maker;
    {
        const std::lock_guard lock(makersMutex);
        const auto found = Makers().find(record.kind);
        // The maker is copied so that it runs after the lock is released; one that itself called
        // Make or InstallKind would otherwise lock the same mutex twice.
        if (found != Makers().end()) maker = found->second;
    }
    if (maker) return maker(std::move(record));
    return std::make_unique<RecordedIndex>(std::move(record));
}

void RecordedIndex::WriteDescriptor(std::ostream& out) const {
    Index::WriteDescriptor(out);
    if (kind_ == kMapFile) out << '|' << files_.Written();
}

std::string RecordedIndex::Files::Written() const {
    // The compressed flat name goes before the flat one, and the main name is used when both are
    // empty.
    if (!writtenCompressedFlat.empty()) return writtenCompressedFlat;
    if (!writtenFlat.empty()) return writtenFlat;
    return writtenMain;
}

std::string RecordedIndex::RecordText() const {
    std::string text = GetName() + "|" + std::to_string(GetRoleId()) + "|" + std::to_string(kind_) +
                       "|" + files_.writtenMain + "|" + GetTitle();
    if (kind_ == kFreeText) text += "|" + files_.writtenFlat + "|" + files_.writtenCompressedFlat;
    return text;
}

std::vector<IndexHit> RecordedIndex::FindMatches(std::string&, bool* exact, bool* truncated) {
    // Both flags are optional, so a null pointer is skipped.
    if (exact) *exact = false;
    if (truncated) *truncated = false;
    return {};
}

IndexHit RecordedIndex::FirstEntry() {
    // Marks the end at once, so a walk over the entries stops at its first step; NextEntry does
    // the same.
    SetAtEnd(true);
    return IndexHit(0);
}

IndexHit RecordedIndex::NextEntry() { return FirstEntry(); }

}  // namespace Kv
