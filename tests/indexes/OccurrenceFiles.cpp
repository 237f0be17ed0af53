/*
 * Turns listings and word occurrences gathered in memory into two files, one pointing into the
 * other. Write lays out the listings first, because an occurrence record holds its listing's byte
 * offset and length, then adds the occurrences in the order of the Add calls.
 */
#include "tests/indexes/OccurrenceFiles.h"

#include <fstream>
#include <stdexcept>

#include "support/keyed/V5R_MapFile.h"

namespace varolis::testing {

namespace {

void PutWord(std::string& out, std::uint32_t value) {
    // Highest byte first: 258 becomes the bytes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

}  // namespace

std::size_t OccurrenceFiles::AddListing(const std::string& record) {
    listings_.push_back(record);
    return listings_.size() - 1;
}

void OccurrenceFiles::Write(const std::filesystem::path& folder) const {
    std::vector<std::uint32_t> offsets;
    std::string data;
    for (const std::string& record : listings_) {
        // Taken before the append: records "abc" and "de" start at 0 and 5, since CR LF adds two
        // bytes.
        offsets.push_back(static_cast<std::uint32_t>(data.size()));
        data += record + "\r\n";
    }
    std::ofstream(folder / "listings.dat", std::ios::binary) << data;
    V5R_MapFile builder;
    builder.Create((folder / "keywords.map").string());
    for (const Occurrence& o : occurrences_) {
        std::string key = o.word;
        // The zero byte separates the word from its four position bytes.
        key += '\0';
        PutWord(key, o.position);
        std::string occurrence("\x01\x02", 2);
        if (withKinds_) occurrence += static_cast<char>(o.recordKind);
        PutWord(occurrence, o.page);
        for (std::int32_t v : o.box) PutWord(occurrence, static_cast<std::uint32_t>(v));
        // Throws std::out_of_range for an unknown listing number, before offsets is indexed with
        // it.
        const std::string& record = listings_.at(o.listing);
        // The listing's own length leaves out CR LF. An override of 0 counts as given, as negative
        // values select the default.
        PutWord(occurrence,
                static_cast<std::uint32_t>(o.dataLength >= 0 ? o.dataLength : record.size()));
        PutWord(occurrence,
                static_cast<std::uint32_t>(o.dataOffset >= 0 ? o.dataOffset : offsets[o.listing]));
        occurrence += o.word;
        builder.AddRecord(static_cast<int>(key.size()), key.data(),
                          static_cast<int>(occurrence.size()), occurrence.data());
    }
    if (!builder.Finish(withKinds_ ? 1 : 0)) throw std::runtime_error("keywords.map not written");
}

}  // namespace varolis::testing
