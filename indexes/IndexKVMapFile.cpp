/*
 * Turns the numbered records of a keyed file into hit texts and page targets. A hit carries just a
 * record number; ReadData fetches that record and splits its data, one of the Read...Record
 * methods assigns the tokens to fields, and GetHitText or GetHitTarget picks that method by role
 * id first and section type second. Access goes through Reader, which opens the file when needed,
 * so a call after Unload attaches it afresh. The browse position and the end mark are shared by
 * FirstEntry and NextEntry, so one index supports one walk at a time.
 */
#include "indexes/IndexKVMapFile.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "indexes/CatalogueMapIndex.h"
#include "support/core/Ascii.h"
#include "support/core/FieldList.h"
#include "support/core/NumberText.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_MapFile.h"

namespace Kv {

namespace {

// Layout value of map files whose listings lead with the detail text and end with the
// sequence number.
constexpr std::uint32_t kDetailFirstLayout = 2;

RecordedIndex::Record SectionRecord(std::string name, std::int32_t roleId, std::int32_t sectionType,
                                    std::string languageCode, std::string path, std::string written,
                                    bool aggregate) {
    RecordedIndex::Record record;
    record.name = std::move(name);
    record.roleId = roleId;
    record.sectionType = sectionType;
    record.languageCode = std::move(languageCode);
    // The same kind that Install registers, so a record built here and one read from a book file
    // lead to the same class.
    record.kind = Index::kMapFile;
    record.files.main = std::move(path);
    record.files.writtenMain = std::move(written);
    record.aggregate = aggregate;
    return record;
}

// Type 4 is left out because its records have the short layout and are read by
// ReadShortListingRecord.
bool IsListingSection(std::int32_t sectionType) { return sectionType >= 5 && sectionType <= 7; }
bool IsHeadingRole(std::int32_t roleId) { return roleId == 2 || roleId == 3; }
bool IsTextRole(std::int32_t roleId) { return roleId == 4 || roleId == 10; }

}  // namespace

// A record's key as stored and its data split into tokens (token 1 is the first).
struct IndexKVMapFile::DataRecord {
    std::string key;
    v5r::FieldList tokens;

    // Numbers outside 1 to the token count give no value, so a record with too few fields falls
    // back to the defaults of the readers below instead of being read past its end.
    std::optional<std::string> Token(std::size_t n) const {
        if (n < 1 || n > tokens.size()) return std::nullopt;
        return tokens[n - 1];
    }
    std::string Text(std::size_t n) const { return Token(n).value_or(std::string()); }
    std::int32_t Int(std::size_t n) const {
        const auto token = Token(n);
        return token ? v5r::ParseLeadingInt(*token) : 0;
    }
    // The value passes through float, so it has single precision although it is returned as a
    // double: 0.1 comes back as about 0.1000000015. Comparing it for equality with a directly
    // parsed double can therefore fail.
    double Coordinate(std::size_t n) const {
        const auto token = Token(n);
        return token ? static_cast<float>(v5r::ParseLeadingReal(*token)) : 0.0;
    }
    // The rectangle of the corners in tokens n to n + 3, when the record has them.
    bool Rectangle(std::size_t n, v5r::Rect& rectangle) const {
        // On false the caller's rectangle keeps its previous value, so the result has to be
        // checked before the rectangle is used.
        if (!Token(n)) return false;
        rectangle = v5r::Rect::FromCorners(Coordinate(n), Coordinate(n + 1), Coordinate(n + 2),
                                           Coordinate(n + 3));
        return true;
    }
    // A page number of the file (from 1) as a page index (from 0).
    std::int32_t PageIndex(std::size_t n) const { return Token(n) ? Int(n) - 1 : 0; }
};

IndexKVMapFile::IndexKVMapFile(std::string name, std::int32_t roleId, std::int32_t sectionType,
                               std::string languageCode, std::string mapFilePath,
                               std::string writtenFileName, bool aggregate)
    : IndexKVMapFile(SectionRecord(std::move(name), roleId, sectionType, std::move(languageCode),
                                   std::move(mapFilePath), std::move(writtenFileName), aggregate)) {
}

// Section type 0 selects neither listing layout, so GetHitText and GetHitTarget have something to
// read only for the heading and text roles.
IndexKVMapFile::IndexKVMapFile(std::string name, std::int32_t roleId, std::string mapFilePath,
                               std::string writtenFileName)
    : IndexKVMapFile(SectionRecord(std::move(name), roleId, 0, "enu", std::move(mapFilePath),
                                   std::move(writtenFileName), false)) {}

IndexKVMapFile::IndexKVMapFile(Record record) : RecordedIndex(std::move(record)) {}

// Defined here because the header only declares V5R_MapFile, and destroying the unique_ptr that
// holds one needs the complete type.
IndexKVMapFile::~IndexKVMapFile() = default;

void IndexKVMapFile::Install() {
    InstallKind(kMapFile, [](Record record) -> std::unique_ptr<RecordedIndex> {
        return std::make_unique<IndexKVMapFile>(std::move(record));
    });
    // Catalogue lines get a CatalogueMapIndex, not a plain IndexKVMapFile as book files do.
    CatalogueIndexLine::InstallMaker([](std::string name, std::int32_t roleId, std::string path,
                                        std::string fileName) {
        return std::make_unique<CatalogueMapIndex>(std::move(name), roleId, std::move(path),
                                                   std::move(fileName));
    });
}

// The reader is handed over attached but without access begun; Open does that, and an override
// must keep to the same division.
std::unique_ptr<V5R_MapFile> IndexKVMapFile::AttachReader() {
    auto reader = std::make_unique<V5R_MapFile>();
    reader->Attach(GetMapFilePath(), v5r::FontEncoding::kWinAnsi);
    return reader;
}

void IndexKVMapFile::Open() {
    if (opened_) return;
    reader_ = AttachReader();
    // The file stays open until Unload, so that an online file costs one request per block
    // read and not a new connection each time.
    reader_->BeginAccess();
    // Set last, so that when attaching or beginning access throws, the next call starts again with
    // a new reader.
    opened_ = true;
}

// The reference holds until an Open after Unload replaces the reader, so callers must not keep it
// across an Unload.
V5R_MapFile& IndexKVMapFile::Reader() {
    Open();
    return *reader_;
}

void IndexKVMapFile::Unload() {
    // EndAccess has to pair with BeginAccess. A reader can exist without access, after an earlier
    // Unload or an Open that failed halfway, and is then only detached.
    if (reader_ && opened_) reader_->EndAccess();
    if (reader_) reader_->Detach();
    opened_ = false;
}

// With three records a walk yields entries 1, 2 and 3, then entry 0 with the end mark set. An
// empty file gives entry 0 at once, so loops test IsAtEnd before using the hit.
IndexHit IndexKVMapFile::FirstEntry() {
    V5R_MapFile& reader = Reader();
    SetAtEnd(false);
    browsePosition_ = 1;
    if (!reader.IsValidRecord(1)) {
        SetAtEnd(true);
        return IndexHit(0);
    }
    return IndexHit(1);
}

IndexHit IndexKVMapFile::NextEntry() {
    // Once the end is reached, further calls leave the position alone until FirstEntry clears the
    // mark.
    if (IsAtEnd()) return IndexHit(0);
    ++browsePosition_;
    if (!Reader().IsValidRecord(browsePosition_)) {
        SetAtEnd(true);
        return IndexHit(0);
    }
    return IndexHit(browsePosition_);
}

// Key and data are counted bytes, so both are copied by their lengths and not up to a terminator.
// The key is copied before the data is asked for, so nothing here relies on the reader keeping
// both at once.
IndexKVMapFile::DataRecord IndexKVMapFile::ReadData(std::int32_t record) {
    V5R_MapFile& reader = Reader();
    DataRecord data;
    data.key.assign(reader.GetKey(record), static_cast<std::size_t>(reader.GetKeyLen(record)));
    const std::string bytes(reader.GetData(record),
                            static_cast<std::size_t>(reader.GetDataLen(record)));
    data.tokens = v5r::FieldList(bytes, "|\r");
    return data;
}

// Normalises as the record readers do but leaves the data unread, for callers that compare keys
// only.
std::string IndexKVMapFile::NormalisedKey(std::int32_t record) {
    V5R_MapFile& reader = Reader();
    std::string key(reader.GetKey(record), static_cast<std::size_t>(reader.GetKeyLen(record)));
    NormaliseKey(key, GetDataEncoding());
    return key;
}

// Without the aggregate layout, the data "12|3|10|20|30|40|Text" gives sequence 12, page index 2,
// the four corner values and display "Text". Missing fields become empty texts or zeros, not
// errors.
MapListingRecord IndexKVMapFile::ReadListingRecord(std::int32_t record) {
    const DataRecord data = ReadData(record);
    MapListingRecord listing;
    listing.keyText = data.key;
    listing.normalisedKey = data.key;
    // Only this copy is changed; keyText stays as stored, so comparing and showing use separate
    // texts.
    NormaliseKey(listing.normalisedKey, GetDataEncoding());
    listing.record = record;
    // The file's own flag is tested first, so the aggregate setting has no effect on such a file.
    if (Reader().GetFlag() == kDetailFirstLayout) {
        listing.detail = data.Text(1);
        listing.pageIndex = data.PageIndex(2);
        listing.hasRectangle = data.Rectangle(3, listing.rectangle);
        listing.display = data.Text(7);
        // Token 8 is the sequence number only when no token 9 follows; with nine tokens, token 8
        // is passed over.
        listing.sequence = data.Int(data.Token(9) ? 9 : 8);
        return listing;
    }
    // The aggregate layout puts the detail in front and so moves the rest by one: sequence in
    // token 2, page in 3, corners in 4 to 7, display in 8.
    const std::size_t first = IsAggregate() ? 2 : 1;
    if (IsAggregate()) listing.detail = data.Text(1);
    listing.sequence = data.Int(first);
    listing.pageIndex = data.PageIndex(first + 1);
    listing.hasRectangle = data.Rectangle(first + 2, listing.rectangle);
    listing.display = data.Text(first + 6);
    return listing;
}

// Tokens 1 to 7 stand as in the detail-first layout, but neither the file's flag nor the aggregate
// setting is consulted, and sequence is not filled in.
MapListingRecord IndexKVMapFile::ReadShortListingRecord(std::int32_t record) {
    const DataRecord data = ReadData(record);
    MapListingRecord listing;
    listing.keyText = data.key;
    listing.normalisedKey = data.key;
    NormaliseKey(listing.normalisedKey, GetDataEncoding());
    listing.record = record;
    listing.detail = data.Text(1);
    listing.pageIndex = data.PageIndex(2);
    listing.hasRectangle = data.Rectangle(3, listing.rectangle);
    listing.display = data.Text(7);
    return listing;
}

MapHeadingRecord IndexKVMapFile::ReadHeadingRecord(std::int32_t record) {
    const DataRecord data = ReadData(record);
    MapHeadingRecord heading;
    heading.normalisedKey = data.key;
    NormaliseKey(heading.normalisedKey, GetDataEncoding());
    // Token 6 replaces the shown heading only; the normalised key still comes from the stored key,
    // which is what lookups go by. A token that is present but empty counts as present.
    heading.keyText = data.Token(6).value_or(data.key);
    heading.record = record;
    heading.pageIndex = data.Int(1);
    heading.hasRectangle = data.Rectangle(2, heading.rectangle);
    return heading;
}

MapTextRecord IndexKVMapFile::ReadTextRecord(std::int32_t record) {
    const DataRecord data = ReadData(record);
    MapTextRecord text;
    text.keyText = data.key;
    text.normalisedKey = data.key;
    NormaliseKey(text.normalisedKey, GetDataEncoding());
    text.record = record;
    for (std::size_t i = 0; i < 4; ++i) text.texts[i] = data.Text(i + 1);
    return text;
}

// "Smith" and "SMITHSON" agree in 5 characters; an empty text agrees in 0.
std::size_t IndexKVMapFile::CountCommonPrefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && v5r::AsciiUpper(a[n]) == v5r::AsciiUpper(b[n])) ++n;
    return n;
}

// Applied last, to the finished text, so that keys and normalised keys stay in the file's encoding
// while they are being compared.
std::string IndexKVMapFile::Recoded(std::string text) {
    if (!GetMachineInfo().UseEncoding2()) return text;
    return GetDataEncoding().ToMacText(text);
}

// Fields are joined by '|' with the shown text first, and the export's ListingText cuts at the
// first '|' to get it back. A role and section type that match no layout give an empty text.
std::string IndexKVMapFile::GetHitText(const IndexHit& hit) {
    const std::int32_t record = hit.GetEntry();
    if (IsHeadingRole(GetRoleId())) return Recoded(ReadHeadingRecord(record).keyText);
    if (IsTextRole(GetRoleId())) {
        const MapTextRecord text = ReadTextRecord(record);
        return Recoded(text.keyText + '|' + text.texts[0] + '|' + text.texts[1] + '|' +
                       text.texts[2] + '|' + text.texts[3]);
    }
    if (GetSectionType() == 4) {
        // The short layout has no sequence number: 0 stands in its place.
        const MapListingRecord listing = ReadShortListingRecord(record);
        return Recoded(listing.Shown() + '|' + listing.detail + "|0");
    }
    if (!IsListingSection(GetSectionType())) return {};
    const MapListingRecord listing = ReadListingRecord(record);
    return Recoded(listing.Shown() + '|' + listing.detail + '|' + std::to_string(listing.sequence));
}

// Tests role and section type in the same order as GetHitText, so that a hit's text and place are
// read from the same layout. Text records name no page and give a default location.
PageLocation IndexKVMapFile::GetHitTarget(const IndexHit& hit) {
    const std::int32_t record = hit.GetEntry();
    if (IsHeadingRole(GetRoleId())) {
        const MapHeadingRecord heading = ReadHeadingRecord(record);
        // Headings are anchored at the bottom right corner, listings below at the centre of their
        // rectangle.
        const v5r::Point corner = heading.rectangle.BottomRight();
        std::vector<v5r::Rect> rectangles;
        if (heading.hasRectangle) rectangles.push_back(heading.rectangle);
        PageLocation location(heading.pageIndex, corner.x, corner.y);
        location.SetRectangles(rectangles);
        location.SetPosition(corner.x, corner.y);
        return location;
    }
    if (IsTextRole(GetRoleId())) return {};
    MapListingRecord listing;
    if (GetSectionType() == 4)
        listing = ReadShortListingRecord(record);
    else if (IsListingSection(GetSectionType()))
        listing = ReadListingRecord(record);
    else
        return {};
    const v5r::Point centre = listing.rectangle.GetCenter();
    std::vector<v5r::Rect> rectangles;
    // A record without a rectangle still yields a location on its page, but with an empty
    // rectangle list.
    if (listing.hasRectangle) rectangles.push_back(listing.rectangle);
    PageLocation location(listing.pageIndex, centre.x, centre.y);
    location.SetRectangles(rectangles);
    location.SetPosition(centre.x, centre.y);
    return location;
}

// Returns the data unsplit, with its separators and without the key.
std::string IndexKVMapFile::GetRecordText(const IndexHit& hit) {
    V5R_MapFile& reader = Reader();
    const std::int32_t record = hit.GetEntry();
    return Recoded(
        std::string(reader.GetData(record), static_cast<std::size_t>(reader.GetDataLen(record))));
}

bool IndexKVMapFile::Validate(std::vector<std::string>& messages) {
    const std::string& path = GetMapFilePath();
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined is
    // reported as missing. The file is not opened, and messages are added to those already in the
    // list.
    if (!path.empty() && std::filesystem::exists(path, error)) return true;
    if (path.empty()) {
        messages.push_back(
            "[61] IndexKVMapFile file name and path references missing.  Index format requires "
            "external file.");
    } else {
        messages.push_back("[17] IndexKVMapFile missing: " + path + ".");
    }
    return false;
}

std::int32_t IndexKVMapFile::CountKeysWithPrefix(const std::string& text) {
    V5R_MapFile& reader = Reader();
    // The counter is compared with its earlier value, not with zero, so damage met by a previous
    // lookup does not make this one fail.
    const std::uint64_t unsound = reader.GetUnsoundBlocks();
    int count = 0;
    reader.FindRange(static_cast<int>(text.size()), text.data(), count);
    // A block that does not decode leaves the range empty as no matching key would: it is
    // damage in the file, not a count.
    if (reader.GetUnsoundBlocks() != unsound) throw V5R_MapFile::Damaged(GetMapFilePath());
    return count;
}

// ExportByPage leaves out the hits for which this is true. Types outside 5 to 7 give false without
// reading the record.
bool IndexKVMapFile::HasDisplayText(const IndexHit& hit) {
    if (!IsListingSection(GetSectionType())) return false;
    return !ReadListingRecord(hit.GetEntry()).display.empty();
}

bool IndexKVMapFile::Locate(const std::string& text, std::int32_t& record) {
    V5R_MapFile& reader = Reader();
    // An empty file is answered here, since a lookup without a record would be taken for damage
    // below. Record 1 does not exist then, so callers must check the number before reading it.
    if (reader.GetRecordCountOfFile() == 0) {
        record = 1;
        return false;
    }
    int at = -1;
    const bool found = reader.Find(static_cast<int>(text.size()), text.data(), at);
    // A read that fails throws on its own; a lookup that leaves no record found a block that
    // does not decode, or one whose block is damaged: reading that record's key then fails
    // as the lookup should have.
    if (at < 0) throw V5R_MapFile::Damaged(GetMapFilePath());
    record = at;
    // The length is dropped on purpose: the call is made so that a damaged block throws here. A
    // position outside the file is passed on as it is.
    if (reader.IsValidRecord(record)) reader.GetKeyLen(record);
    return found;
}

}  // namespace Kv
