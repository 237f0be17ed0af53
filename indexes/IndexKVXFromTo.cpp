/*
 * Reads a page-range list file and finds the page, and where possible the listing, that fits a
 * name best. Load runs on first use and fills the entries, first page, page count and section type
 * that the getters and searches share, so each public entry point that needs them calls it first.
 * A search goes from FindMatches to the residence or the business strategy, which tries several
 * spellings of the query. Each try picks a page by binary search over the first names, then asks
 * the listing pages for the longest match there. The best candidate becomes the single hit.
 */
#include "indexes/IndexKVXFromTo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>

#include "book/sections/kvf/SectionKVF.h"
#include "indexes/ListingAbbreviations.h"
#include "indexes/SectionListingPages.h"
#include "book/TextRecords.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace {

// The decimal number at the start of a text, as atoi reads it; 0 when there is none.
std::int32_t LeadingNumber(const std::string& text) {
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would otherwise be taken for one of this number.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return value < 0 ? INT_MIN : INT_MAX;
    // Where long has 64 bits, a value such as 3000000000 does not overflow strtol and is limited
    // here; where it has 32 bits, the ERANGE branch gives the same INT_MAX.
    return static_cast<std::int32_t>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Limits rather than wraps: 40000 becomes 32767, where a bare cast would give a negative page
// number.
std::int16_t To16(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The first and second '|'-separated fields of a line; a missing field is empty.
std::pair<std::string, std::string> FirstTwoFields(const std::string& line) {
    const auto bar = line.find('|');
    if (bar == std::string::npos) return {line, {}};
    const auto next = line.find('|', bar + 1);
    // "12|ABBOTT|X" gives "12" and "ABBOTT". Without a second bar the count is npos, which makes
    // substr take the rest of the line.
    return {line.substr(0, bar), line.substr(bar + 1, next == std::string::npos ? next
                                                                               : next - bar - 1)};
}

// The name with its first comma made a blank and the first double blank then made one.
std::string WithoutComma(std::string name) {
    const auto comma = name.find(',');
    if (comma == std::string::npos) return name;
    name[comma] = ' ';
    // "ABBOTT, DAN" first becomes "ABBOTT  DAN" with two blanks, then "ABBOTT DAN". A name without
    // a comma has returned before this, so its double blanks stay.
    if (const auto twice = name.find("  "); twice != std::string::npos) name.erase(twice, 1);
    return name;
}

int NameEncodingMode() {
    v5r::Factory* factory = v5r::Factory::Instance();
    const bool windows = factory ? factory->CreateMachineInfo()->UseEncoding1() : true;
    return windows ? v5r::FontEncoding::kWinAnsi : v5r::FontEncoding::kMacRoman;
}

}  // namespace

IndexKVXFromTo::IndexKVXFromTo(std::string name, std::int32_t roleId, std::int32_t sectionType,
                               std::string listFilePath)
    : IndexKVXFromTo(Record{std::move(name), roleId, sectionType, "enu", kPageRange,
                            {std::move(listFilePath), {}, {}, {}, {}, {}}, false, nullptr}) {}

IndexKVXFromTo::IndexKVXFromTo(Record record) : RecordedIndex(std::move(record)) {
    nameEncoding_.SetMode(NameEncodingMode());
}

IndexKVXFromTo::~IndexKVXFromTo() = default;

void IndexKVXFromTo::Install() {
    // The normaliser applies the same ReplacePrefixes that FindBusiness applies to the query for
    // its last candidate. The two sides have to shorten names alike, or a prefixed query would be
    // compared with keys of another form.
    KVF::KvPage::InstallKeyNormaliser(
        [](std::string& key) { ListingAbbreviations().ReplacePrefixes(key); });
    InstallKind(kPageRange, [](Record record) -> std::unique_ptr<RecordedIndex> {
        return std::make_unique<IndexKVXFromTo>(std::move(record));
    });
}

std::int16_t IndexKVXFromTo::GetFirstPage() {
    Load();
    return firstPage_;
}

std::int16_t IndexKVXFromTo::GetPageCount() {
    Load();
    return pageCount_;
}

// Loads first because the header of the list file may replace the type the constructor was given.
std::int32_t IndexKVXFromTo::GetListSectionType() {
    Load();
    return GetSectionType();
}

// The first getter may read the file; the other two then find it loaded and return at once.
std::optional<RecordedIndex::ListedPages> IndexKVXFromTo::GetListedPages() {
    return ListedPages{GetFirstPage(), GetPageCount(), GetListSectionType()};
}

// Replaces whatever SetListingPages had set. A section of another kind, or null, leaves pages_
// null, and searches then lead to a page without a listing. pages_ has to be set again right after
// sectionPages_, since assigning that destroys the object pages_ may still point to.
void IndexKVXFromTo::SetSection(Section* section) {
    RecordedIndex::SetSection(section);
    auto* kvf = dynamic_cast<SectionKVF*>(section);
    sectionPages_ = kvf ? std::make_unique<SectionListingPages>(*kvf) : nullptr;
    pages_ = sectionPages_.get();
}

// The first page, page count and section type keep their values, but the getters do not return
// them as they stand: loaded_ is false, so the next call reads the file again.
void IndexKVXFromTo::Unload() {
    entries_.clear();
    loaded_ = false;
}

// The whole line has to match one of the four words. Any other text leaves the section type as it
// was and is not an error.
void IndexKVXFromTo::SetSectionTypeFromText(const std::string& line) {
    // ASCII upper case: the user's locale must not change how the file is read.
    std::string type = line;
    v5r::ToAsciiUpper(type);
    if (type == "RESIDENCE")
        SetSectionType(kResidence);
    else if (type == "BUSINESS")
        SetSectionType(kBusiness);
    else if (type == "BUS/RES" || type == "RES/BUS")
        SetSectionType(kMixed);
}

// loaded_ is set as the last step, so a fault thrown on the way leaves the index unloaded and the
// next call starts over. The clear at the top then drops the records a failed read had already
// added.
void IndexKVXFromTo::Load() {
    if (loaded_) return;
    entries_.clear();
    firstPage_ = -1;
    const std::string& path = GetFiles().main;
    V5R_Fstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) throw v5r::FileFault::NotOpened(path);
    std::string line;
    // The header ends with its second line's line end: a file that ends before it was emptied
    // or cut, not a list without pages.
    if (!ReadListLine(in, line)) Damaged(in);
    SetSectionTypeFromText(line);
    if (!ReadListLine(in, line) || in.eof()) Damaged(in);
    // The count is taken from the header as it stands and is not compared with the number of
    // records that follow.
    pageCount_ = To16(LeadingNumber(line));
    ReadRecords(in);
    // ReadRecords stops in the same way at the end of the file and at a failed read. This check
    // tells them apart, so that a partly read list is not kept as a complete one.
    in.check_read(v5r::FileFault(path, v5r::FileFault::Kind::kUnreadable));
    loaded_ = true;
}

bool IndexKVXFromTo::ReadListLine(V5R_Fstream& in, std::string& line) {
    try {
        return ReadRecordLine(in, line);
    } catch (const V5R_EXCEPTION&) {
        // A line longer than any list holds.
        Damaged(in);
    }
}

void IndexKVXFromTo::Damaged(const V5R_Fstream& in) {
    const std::string& path = GetFiles().main;
    // Has to come before the throw below: a read that failed also looks like a file that ends too
    // soon, and would be reported as damage.
    in.check_read(v5r::FileFault(path, v5r::FileFault::Kind::kUnreadable));
    throw v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
}

// Reads the records in two passes, because the page indexes are relative to the lowest page number
// and that is known only after the last record. Until then the absolute numbers wait in pages,
// which runs parallel to entries_. Records for pages 12, 13 and 14 give first page 12 and indexes
// 0, 1 and 2.
void IndexKVXFromTo::ReadRecords(V5R_Fstream& in) {
    std::optional<std::int32_t> lowest;
    std::vector<std::int32_t> pages;
    std::string line;
    while (ReadListLine(in, line)) {
        // Blank lines are skipped just here, between records. Inside a record an empty second line
        // counts as that line and stands for a missing last name.
        if (line.empty()) continue;
        auto [page, firstName] = FirstTwoFields(line);
        const std::int32_t number = LeadingNumber(page);
        // A record whose second line is not there is cut short at the end of the file.
        if (!ReadListLine(in, line)) Damaged(in);
        std::string lastName;
        if (!line.empty()) {
            auto [lastPage, name] = FirstTwoFields(line);
            // The page number of the second line can lower the first page, but the entry itself
            // stays on the page its first line names.
            lowest = std::min(lowest.value_or(LeadingNumber(lastPage)), LeadingNumber(lastPage));
            lastName = std::move(name);
        }
        lowest = std::min(lowest.value_or(number), number);
        pages.push_back(number);
        entries_.push_back({static_cast<std::int32_t>(entries_.size()), 0, std::move(firstName),
                            std::move(lastName)});
    }
    // Without records the first page becomes -1, the value that marks an empty index.
    firstPage_ = To16(lowest.value_or(-1));
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i].pageIndex = pages[i] - firstPage_;
}

// Comparing "ABBOTT" with the name "ABBOTTS" gives -1, because the stored name ends first; the
// other way round gives 0. An empty name matches every stored name. Unsigned bytes put accented
// characters after the ASCII letters whatever the signedness of char.
int IndexKVXFromTo::ComparePrefix(const std::string& stored, const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i == stored.size()) return -1;
        const auto a = static_cast<unsigned char>(stored[i]);
        const auto b = static_cast<unsigned char>(name[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// Looks for the last entry whose first name is not greater than the name, then corrects for names
// at a page boundary. With first names A, D, H and M, "E" stops at once on D, since H is greater;
// "Z" goes from D over H to M; "B" falls back to A. A stored name that begins with the name counts
// as not greater. An empty list would make size() - 1 wrap, hence the precondition.
std::size_t IndexKVXFromTo::FindPageEntry(const std::string& name) const {
    const std::size_t last = entries_.size() - 1;
    std::size_t low = 0;
    std::size_t high = last;
    std::size_t mid = last / 2;
    // The halving ends within log2(n) + 2 rounds; the bound only guards against a list whose
    // first names are out of order.
    for (std::size_t round = 0; mid != last && round <= entries_.size(); ++round) {
        // Reading mid + 1 below is within bounds because the loop ends as soon as mid reaches the
        // last entry.
        if (ComparePrefix(entries_[mid].firstName, name) > 0)
            high = mid;
        else if (ComparePrefix(entries_[mid + 1].firstName, name) > 0)
            break;
        else
            low = mid;
        const std::size_t d = high - low;
        // Reached with a name that sorts before the first entry: high comes down to low and the
        // search stays on entry 0.
        if (d == 0) break;
        // With two positions left, d / 2 would be 0 and mid could stay on low for good, so the
        // other end is taken instead.
        if (d == 1)
            mid = mid == high ? low : high;
        else
            mid = low + d / 2;
    }
    // A name that runs over a page boundary is found on its first page.
    while (mid > 0 && entries_[mid - 1].lastName.starts_with(name)) --mid;
    // Handles a name that falls between two pages. If a page runs from "ADAMS" to "AZTEC" and the
    // next begins with "CABLE", the search for "BAKER" stops on the first one; its last name
    // starts with a lower letter, so the next page is taken. Just the first letters are compared.
    const char lastFirst = entries_[mid].lastName.empty() ? '\0' : entries_[mid].lastName[0];
    const char nameFirst = name.empty() ? '\0' : name[0];
    if (static_cast<signed char>(lastFirst) < static_cast<signed char>(nameFirst) && mid != last)
        ++mid;
    return mid;
}

std::vector<IndexHit> IndexKVXFromTo::FindMatches(std::string& query, bool* exact,
                                                  bool* truncated) {
    Load();
    if (truncated) *truncated = false;
    bool found = false;
    // Pointing exact at a local when the caller passes null lets the search methods below write
    // through it without a check.
    if (!exact) exact = &found;
    *exact = false;
    nameEncoding_.ToPlainText(query);
    v5r::ToAsciiUpper(query);
    if (entries_.empty()) return {};
    // Mixed lists, and types the file did not name, take the business path; only kResidence takes
    // the other.
    return {GetSectionType() == kResidence ? FindResidence(query, exact)
                                           : FindBusiness(query, exact)};
}

IndexKVXFromTo::Candidate IndexKVXFromTo::FindOnPage(std::int32_t page, const std::string& text,
                                                    bool replacePrefixes) {
    Candidate candidate;
    candidate.page = page;
    // Without listing pages the match keeps its default, and MakeHit then gives the start of the
    // page.
    if (pages_) candidate.match = pages_->FindText(page, text, replacePrefixes);
    return candidate;
}

// The page and the listing are looked up with different spellings: pageName is compared with the
// guide names of the list, text with the listings on the page found.
IndexKVXFromTo::Candidate IndexKVXFromTo::Find(const std::string& pageName,
                                               const std::string& text, bool replacePrefixes) {
    return FindOnPage(entries_[FindPageEntry(pageName)].pageIndex, text, replacePrefixes);
}

// Callers check pages_ first, as it is used here unchecked. "ACE" passes for "ACE HARDWARE" but
// not for "ACER", and a listing that is just "ACE" passes too.
bool IndexKVXFromTo::BeginsWithWord(const Candidate& candidate, const std::string& text) {
    if (candidate.match.length != static_cast<std::int32_t>(text.size())) return false;
    const std::string listing = pages_->GetListingText(candidate.page, candidate.match.listing);
    return listing.size() <= text.size() || listing[text.size()] == ' ';
}

IndexHit IndexKVXFromTo::MakeHit(const Candidate& candidate) {
    IndexHit hit(0);
    if (pages_ && candidate.match.listing >= 0)
        hit.SetLocation(pages_->LocationAt(candidate.page, candidate.match.listing));
    else
        hit.SetLocation(PageLocation(candidate.page, 0, 0));
    return hit;
}

// Tries up to three spellings to pick the page, while the text compared with the listings stays
// the query without commas. "ABBOTT, DAN" is looked for as "ABBOTT DAN", so a match of 10
// characters is complete and ends the search as exact. If none is complete, the longest match wins
// and a tie goes to the earlier try.
IndexHit IndexKVXFromTo::FindResidence(const std::string& query, bool* exact) {
    std::string words = query;
    std::erase(words, ',');
    const auto whole = static_cast<std::int32_t>(words.size());
    const Candidate first = Find(query, words, false);
    if (first.match.length == whole) {
        *exact = true;
        return MakeHit(first);
    }
    Candidate second;
    // A hyphen may stand where the guide names have a comma, so "SMITH-JONES" is also tried on the
    // page of "SMITH, JONES".
    if (const auto dash = query.find('-'); dash != std::string::npos) {
        std::string swapped = query;
        swapped.replace(dash, 1, ", ");
        second = Find(swapped, words, false);
        if (second.match.length == whole) {
            *exact = true;
            return MakeHit(second);
        }
    }
    // Guide names printed without the comma ("ABBOTT DAN") sort "ABBOTT, AMY" after every
    // ABBOTT: the page that holds the name written with a blank for its comma is tried too.
    Candidate third;
    if (const std::string blanked = WithoutComma(query); blanked != query) {
        third = Find(blanked, words, false);
        if (third.match.length == whole) {
            *exact = true;
            return MakeHit(third);
        }
    }
    const Candidate& earlier = first.match.length < second.match.length ? second : first;
    return MakeHit(earlier.match.length < third.match.length ? third : earlier);
}

// Collects candidates from several spellings and returns early on the first complete match. A
// query that begins with '@' goes straight to the pattern search and skips the tries that need the
// plain name. The candidates' order matters, as it decides between equal lengths.
IndexHit IndexKVXFromTo::FindBusiness(const std::string& query, bool* exact) {
    const bool at = query.starts_with('@');
    std::vector<Candidate> candidates;
    std::int32_t pageT = 0;
    if (!at) {
        const std::string joined = WithoutComma(query);
        const Candidate a = Find(joined, joined, false);
        pageT = a.page;
        if (pages_ && BeginsWithWord(a, joined)) {
            *exact = true;
            return MakeHit(a);
        }
        candidates.push_back(a);

        // Initials may be listed closed up: "A B PLUMBING" becomes "AB PLUMBING", which can sort
        // onto another page. That spelling picks the page, but the text looked for there is the
        // query as given.
        std::string unblanked = query;
        if (const auto blank = unblanked.find(' '); blank != std::string::npos)
            unblanked.erase(blank, 1);
        const std::int32_t pageW = entries_[FindPageEntry(unblanked)].pageIndex;
        if (pageW != pageT) {
            const Candidate b = FindOnPage(pageW, query, false);
            if (pages_ && BeginsWithWord(b, query)) {
                *exact = true;
                return MakeHit(b);
            }
            candidates.push_back(b);
        }
    }

    std::string pattern = query;
    ListingAbbreviations abbreviations;
    abbreviations.MakeNamePattern(pattern);
    const std::string bare = at ? query.substr(1) : query;
    // The pattern picks the page and the query without its '@' is matched against the listings.
    // Unlike the tries above, a complete match need not end at a word here.
    const Candidate c = Find(pattern, bare, false);
    if (c.match.length == static_cast<std::int32_t>(bare.size())) {
        *exact = true;
        return MakeHit(c);
    }
    candidates.push_back(c);

    const auto blanks = static_cast<std::int32_t>(std::count(pattern.begin(), pattern.end(), ' '));
    std::erase(pattern, '*');
    Candidate d = FindOnPage(c.page, pattern, false);
    if (d.match.length == static_cast<std::int32_t>(pattern.size())) {
        *exact = true;
        return MakeHit(d);
    }
    // Blanks in the pattern do not count when candidates are ranked: a match of 9 characters with
    // 2 blanks in the pattern ranks as 7. This has to follow the test for a complete match, which
    // uses the full length. A negative length is left alone.
    if (d.match.length >= 0) d.match.length -= blanks;
    candidates.push_back(d);

    if (!at) {
        std::string prefixed = query;
        abbreviations.ReplacePrefixes(prefixed);
        // Goes back to the page of the first try, and takes part in the ranking without being able
        // to set the exact flag.
        candidates.push_back(FindOnPage(pageT, prefixed, true));
    }
    // The longest match wins; of equal ones the earlier candidate.
    const auto best = std::max_element(
        candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            return x.match.length < y.match.length;
        });
    // The pattern search has added two candidates by now on either path, so best points to an
    // element.
    return MakeHit(*best);
}

}  // namespace Kv
