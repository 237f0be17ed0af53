#include "book/sections/RecordedIndex.h"

namespace Kv {

RecordedIndex::RecordedIndex(std::string name, std::int32_t roleId, std::int32_t sectionType,
                             std::string languageCode, std::int32_t kind, Files files,
                             bool aggregate, Section* owner)
    : Index(std::move(name), roleId, sectionType, std::move(languageCode)),
      kind_(kind),
      files_(std::move(files)),
      aggregate_(aggregate),
      owner_(owner) {}

void RecordedIndex::WriteDescriptor(std::ostream& out) const {
    Index::WriteDescriptor(out);
    if (kind_ == kMapFile) out << '|' << files_.Written();
}

std::string RecordedIndex::Files::Written() const {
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
    if (exact) *exact = false;
    if (truncated) *truncated = false;
    return {};
}

IndexHit RecordedIndex::FirstEntry() {
    SetAtEnd(true);
    return IndexHit(0);
}

IndexHit RecordedIndex::NextEntry() { return FirstEntry(); }

}  // namespace Kv
