/*
 * Makes generated listings, describes a free-text index over them and fetches the texts behind its
 * hits. A test first calls MakeListings on a folder, builds an index from the record for that
 * folder, searches it and passes the hits to RecordsOf.
 */
#include "tests/indexes/FreeTextTesting.h"

#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

void MakeListings(const std::filesystem::path& folder, int count, int seed) {
    RunTool("python3 " + ShellQuote((SourceDir() / "tools" / "make_free_text_index.py").string()) +
            " " + ShellQuote(folder.string()) + " --listings " + std::to_string(count) +
            " --seed " + std::to_string(seed));
}

Kv::RecordedIndex::Record ListingsIndexRecord(const std::string& folder, std::int32_t role,
                                              std::int32_t sectionType) {
    Kv::RecordedIndex::Record record;
    record.name = role == 9 ? "Phone Numbers" : "Keywords";
    record.roleId = role;
    record.sectionType = sectionType;
    record.kind = Kv::Index::kFreeText;
    const std::string main = role == 9 ? "phones.map" : "keywords.map";
    // A URL is joined as it stands, so it must bring its own trailing slash; a plain path such as
    // data/x becomes data/x/keywords.map.
    const bool url = folder.find("://") != std::string::npos;
    const std::string separator = url || folder.ends_with('/') ? "" : "/";
    record.files.main = folder + separator + main;
    record.files.flat = folder + separator + "listings.dat";
    record.files.writtenMain = main;
    record.files.writtenFlat = "listings.dat";
    return record;
}

std::vector<std::string> RecordsOf(Kv::Index& index, const std::vector<Kv::IndexHit>& hits) {
    std::vector<std::string> records;
    records.reserve(hits.size());
    index.BeginAccess();
    // The last position is inclusive, so an empty list asks for 0 to -1.
    index.PrefetchHits(hits, 0, static_cast<std::int32_t>(hits.size()) - 1);
    // Access is ended on both ways out, so a record that cannot be read does not leave the index
    // open.
    try {
        for (const Kv::IndexHit& hit : hits) records.push_back(index.GetRecordText(hit));
    } catch (...) {
        index.EndAccess();
        throw;
    }
    index.EndAccess();
    return records;
}

}  // namespace varolis::testing
