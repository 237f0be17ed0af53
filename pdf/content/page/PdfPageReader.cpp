/*
 * Turns the hint entries of a page into object reads, on one of two roads that share the same
 * helpers. ReadOnCallerThread borrows the document's stream and merges neighbouring shared groups;
 * ReadInBackground opens a stream of its own and puts small, early groups ahead of the page body.
 * Both announce byte ranges before reading them, climb the /Parent chain through ReadParents, and
 * finish with TagPage, so a read that throws leaves the page untagged. Objects land in the
 * document's one xref table, and its loaded state is what lets later steps skip work.
 */
#include "pdf/content/page/PdfPageReader.h"

#include <algorithm>
#include <map>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/Log.h"
#include "support/streams/V5R_Fstream.h"

namespace {

// Shared groups closer than this after each other are read as one range.
constexpr std::int64_t kMergeGap = 8191;
// Groups referred to before the end of the content and shorter than this are read before the
// page body.
constexpr std::int32_t kEarlyGroupLength = 2000;
// Page trees are never deeper than this; a longer /Parent chain is a loop.
constexpr int kMaxTreeDepth = 256;
// Bytes asked for at once for one page-tree node.
constexpr std::int64_t kNodeRange = 4096;

// Stops at end: a byte past the announced range would be fetched on its own.
void SkipWhiteSpace(std::istream& in, std::int64_t end) {
    // The position is tested before peek, because peeking at end would already touch the byte
    // behind the range. A failed stream makes peek answer EOF, which ends the loop as well.
    for (int c = EOF; in.tellg() < end && (c = in.peek()) != EOF;) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\0') return;
        in.get();
    }
}

// The bounds check for page indexes: a negative or too large index throws here, so callers that
// start with HintOf need no check of their own. The result refers into the document's hint list
// and is not a copy.
const PdfPageHint& HintOf(PdfDocument& document, std::int32_t index) {
    const auto& hints = document.GetPageHints();
    if (index < 0 || static_cast<std::size_t>(index) >= hints.size())
        throw V5R_EXCEPTION("PdfDocument::GetPage()");
    return hints[static_cast<std::size_t>(index)];
}

// True when every object of the group is loaded already (the first page's groups are).
bool Loaded(PdfXrefTable& table, const PdfSharedObjectHint& group) {
    // A group with a count of zero passes as loaded, so it is never read.
    for (std::int32_t i = 0; i < group.objectCount; ++i)
        if (!table.IsObjectLoaded(group.objectNumber + i)) return false;
    return true;
}

bool Contains(const PdfSharedObjectHint& group, std::int32_t number) {
    // The sum is widened to 64 bits so that a large object number plus its count cannot overflow.
    // With number 40 and count 5, object 44 is inside and 45 is not.
    return number >= group.objectNumber &&
           number < static_cast<std::int64_t>(group.objectNumber) + group.objectCount;
}

}  // namespace

std::int32_t PdfPageReader::PageObjectNumber(std::int32_t index) const {
    if (index == 0) {
        // Without a linearisation dictionary, or when /O is missing or no integer, page 0 falls
        // back to its hint entry like the other pages.
        const PdfDirectObj* linearization = document_.GetLinearizationDict();
        PdfDirectObj* first = linearization ? linearization->Get("/O") : nullptr;
        if (first && first->GetKind() == PdfDirectObj::kInteger) return first->GetInteger();
    }
    return HintOf(document_, index).firstObject;
}

std::vector<std::size_t> PdfPageReader::SharedGroups(std::int32_t index) const {
    std::vector<std::size_t> groups;
    // Page 0 gets no groups, so neither road reads any shared group for it and PageObjectNumbers
    // lists only its own range.
    if (index == 0) return groups;
    const auto& shared = document_.GetSharedObjectHints();
    for (std::int32_t id : HintOf(document_, index).sharedIds) {
        // Ids come from the file, so one outside the shared hint list is dropped here; callers may
        // index the list with the results unchecked.
        if (id >= 0 && static_cast<std::size_t>(id) < shared.size())
            groups.push_back(static_cast<std::size_t>(id));
    }
    return groups;
}

std::int32_t PdfPageReader::SharedReferenceCount(std::int32_t index) const {
    // Counts the raw ids of the hint entry, including those SharedGroups would drop and those of
    // page 0.
    return static_cast<std::int32_t>(HintOf(document_, index).sharedIds.size());
}

std::vector<std::int32_t> PdfPageReader::PageObjectNumbers(std::int32_t index) const {
    const PdfPageHint& page = HintOf(document_, index);
    const std::int32_t entries = document_.GetXrefTable().GetEntryCount();
    std::vector<std::int32_t> numbers;
    auto add = [&](std::int64_t first, std::int64_t count) {
        // Clamps a hinted range to real table entries: object 0 is left out and the end is cut at
        // the entry count. A first object of 0 with a count of 3 gives 1 and 2.
        for (std::int64_t n = std::max<std::int64_t>(first, 1); n < first + count && n < entries;
             ++n)
            numbers.push_back(static_cast<std::int32_t>(n));
    };
    add(page.firstObject, page.objectCount);
    const auto& shared = document_.GetSharedObjectHints();
    for (std::size_t id : SharedGroups(index)) add(shared[id].objectNumber, shared[id].objectCount);
    return numbers;
}

bool PdfPageReader::PageLoaded(std::int32_t index) const {
    const PdfPageHint& page = HintOf(document_, index);
    PdfXrefTable& table = document_.GetXrefTable();
    // An empty hint range proves nothing about the page, so it counts as not loaded.
    if (page.objectCount <= 0) return false;
    for (std::int64_t n = page.firstObject;
         n < static_cast<std::int64_t>(page.firstObject) + page.objectCount; ++n) {
        // A number outside the table makes the page not loaded, whereas PageObjectNumbers silently
        // leaves it out.
        if (n <= 0 || n >= table.GetEntryCount() ||
            !table.IsObjectLoaded(static_cast<std::int32_t>(n)))
            return false;
    }
    return true;
}

bool PdfPageReader::CarriesInheritedEntries(std::int32_t index, const PdfDirectObj& page) {
    return index == 0 && page.GetKind() == PdfDirectObj::kDict && page.Get("/MediaBox") &&
           page.Get("/Resources");
}

void PdfPageReader::TagPage(std::int32_t index, bool tag) const {
    PdfXrefTable& table = document_.GetXrefTable();
    const std::int32_t viewId = LinearViewId(index);
    // The list is worked out afresh from the hints each time, so tagging and untagging cover the
    // same objects as long as hints and table size stay the same. Page-tree nodes read by
    // ReadParents are not in it.
    for (std::int32_t n : PageObjectNumbers(index)) {
        if (tag) {
            table.AddViewRef(viewId, n);
        } else {
            // The two calls take their arguments in opposite order: view id first when adding,
            // object number first when removing.
            table.RemoveViewRef(n, viewId);
        }
    }
}

std::int32_t PdfPageReader::ReadRange(std::istream& in, std::int64_t begin, std::int64_t end,
                                      bool notify) const {
    PdfXrefTable& table = document_.GetXrefTable();
    // A stream left in a failed state would ignore the seek, so its flags are cleared first.
    in.clear();
    in.seekg(begin);
    std::int32_t count = 0;
    for (;;) {
        SkipWhiteSpace(in, end);
        const std::int64_t position = in.tellg();
        // Tested after the blanks are skipped, so white space behind the last object does not
        // start another read. An object that begins before end is read whole.
        if (!in || position < 0 || position >= end) break;
        table.ReadObject(in, 0);
        ++count;
        if (notify) document_.NotifyObjectLoaded();
    }
    return count;
}

void PdfPageReader::ReadGroup(std::istream& in, const PdfSharedObjectHint& group,
                              bool notify) const {
    PdfXrefTable& table = document_.GetXrefTable();
    // All or nothing: if one object of the group is missing, the whole group is read from its
    // start, including those already loaded.
    if (Loaded(table, group)) return;
    in.clear();
    in.seekg(group.offset);
    const std::int64_t end = group.offset + group.length;
    // The object count drives this loop; the byte length only limits the skipping of blanks.
    for (std::int32_t i = 0; i < group.objectCount; ++i) {
        SkipWhiteSpace(in, end);
        table.ReadObject(in, 0);
        if (notify) document_.NotifyObjectLoaded();
    }
}

bool PdfPageReader::ReadOneObject(std::istream& in, std::int32_t n, const Request& request) const {
    PdfXrefTable& table = document_.GetXrefTable();
    if (n <= 0 || n >= table.GetEntryCount()) return false;
    if (table.IsObjectLoaded(n)) return true;
    // An offset of zero or less means the entry is not known yet. Two entries are read because the
    // offset of the following object is needed to end this one's range.
    if (table.GetOffset(n) <= 0 || (n + 1 < table.GetEntryCount() && table.GetOffset(n + 1) <= 0))
        table.ReadMainXrefSection(n, 2);
    const std::int64_t offset = table.GetOffset(n);
    if (table.IsFree(n) || offset <= 0) return false;
    // Objects follow each other in number order in most files: the next one ends this one.
    std::int64_t end = std::min(offset + kNodeRange, request.fileLength);
    // With offset 10000 and the next object at 10350, 350 bytes are announced. If the next one is
    // free or lies earlier in the file, the range is 4096 bytes, cut at the end of the file.
    if (n + 1 < table.GetEntryCount() && !table.IsFree(n + 1) && table.GetOffset(n + 1) > offset)
        end = table.GetOffset(n + 1);
    request.announce(offset, end - offset);
    in.clear();
    in.seekg(offset);
    if (table.ReadObject(in, 0) != n) return false;
    document_.NotifyObjectLoaded();
    return true;
}

void PdfPageReader::ReadParents(std::istream& in, std::int32_t index,
                                const Request& request) const {
    PdfXrefTable& table = document_.GetXrefTable();
    const std::int32_t pageObject = PageObjectNumber(index);
    if (!table.IsObjectLoaded(pageObject)) return;
    PdfDirectObj* node = table.FetchObject(pageObject, 0);
    if (node && CarriesInheritedEntries(index, *node)) return;
    // Climbs to the top even when a nearer node already holds the entries. It stops quietly at a
    // missing or non-reference /Parent or at a node that cannot be read, and the depth limit ends
    // a looping chain.
    for (int depth = 0; node && depth < kMaxTreeDepth; ++depth) {
        PdfDirectObj* parent =
            node->GetKind() == PdfDirectObj::kDict ? node->Get("/Parent") : nullptr;
        if (!parent || parent->GetKind() != PdfDirectObj::kRef) return;
        const std::int32_t n = parent->GetRefNum();
        if (!ReadOneObject(in, n, request)) return;
        node = table.FetchObject(n, 0);
    }
}

void PdfPageReader::ReadOnCallerThread(std::int32_t index) const {
    const PdfPageHint& page = HintOf(document_, index);
    PdfDocument::StreamUse use(document_);
    std::istream* in = use.Stream();
    if (!in) throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");
    const bool loaded = PageLoaded(index);
    if (!loaded) document_.RequestRange(page.offset, page.length);
    // The groups not loaded yet, by object number; neighbours within the gap are merged.
    PdfXrefTable& table = document_.GetXrefTable();
    const auto& shared = document_.GetSharedObjectHints();
    // Keyed by object number, which drops groups named twice and puts the rest in the order the
    // merging below needs.
    std::map<std::int32_t, PdfSharedObjectHint> planned;
    for (std::size_t id : SharedGroups(index)) {
        if (!table.IsObjectLoaded(shared[id].objectNumber))
            planned.emplace(shared[id].objectNumber, shared[id]);
    }
    std::vector<PdfSharedObjectHint> merged;
    for (const auto& [number, group] : planned) {
        if (Loaded(table, group)) continue;
        if (!merged.empty()) {
            PdfSharedObjectHint& last = merged.back();
            const std::int64_t end = last.offset + last.length;
            if (group.offset >= end && group.offset - end <= kMergeGap) {
                last.length = static_cast<std::int32_t>(group.offset + group.length - last.offset);
                // The count also spans the numbers between the two groups, whose objects are taken
                // to lie in the gap. Objects 10 to 11 at offset 1000, length 200, merged with 15
                // to 16 at 1500, length 100, give length 600 and count 7.
                last.objectCount = group.objectCount + (group.objectNumber - last.objectNumber);
                continue;
            }
        }
        merged.push_back(group);
    }
    // Every range is announced before the first object is read.
    for (const auto& group : merged) document_.RequestRange(group.offset, group.length);
    if (!loaded) ReadRange(*in, page.offset, page.offset + page.length, false);
    for (const auto& group : merged) ReadGroup(*in, group, false);
    const Request request{document_.GetFileLength(), [&](std::int64_t offset, std::int64_t length) {
                              document_.RequestRange(offset, length);
                          }};
    // Must follow the page body: ReadParents returns at once while the page object is not loaded.
    ReadParents(*in, index, request);
    TagPage(index, true);
}

void PdfPageReader::ReadInBackground(std::int32_t index) const {
    const PdfPageHint& page = HintOf(document_, index);
    V5R_Fstream in(1);
    if (!document_.OpenStreamLike(in)) throw V5R_EXCEPTION("PdfDocument::ReadPageAsync()");
    PdfXrefTable& table = document_.GetXrefTable();
    const auto& shared = document_.GetSharedObjectHints();
    const std::int32_t denominator = document_.GetSharedDenominator();
    std::vector<std::size_t> before;
    std::vector<std::size_t> after;
    const std::vector<std::size_t> groups = SharedGroups(index);
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const std::size_t id = groups[k];
        if (Loaded(table, shared[id])) continue;
        const auto& numerators = page.sharedNumerators;
        // With a denominator of 8, a numerator of 3 and a length of 1500 make a group early; a
        // length of 2000, or a missing numerator, leaves it for after the body.
        const bool early = k < numerators.size() && numerators[k] < denominator &&
                           shared[id].length < kEarlyGroupLength;
        (early ? before : after).push_back(id);
    }
    // The page object first: its /B names the groups the beads need early, its /Parent the
    // nodes it inherits from.
    const Request request{in.rdbuf()->GetFileSize(), [&](std::int64_t offset, std::int64_t length) {
                              in.rdbuf()->RequestRange(offset, length);
                          }};
    const std::int32_t pageObject = PageObjectNumber(index);
    if (index != 0) table.ReadMainXrefSection(page.firstObject, page.objectCount);
    if (!ReadOneObject(in, pageObject, request))
        throw V5R_EXCEPTION("PdfDocument::ReadPageAsync()");
    if (index != 0) {
        PdfDirectObj* beads = table.FetchObject(pageObject, 0)->Get("/B");
        if (beads && beads->GetKind() == PdfDirectObj::kArray) {
            for (const auto& element : beads->GetElements()) {
                if (element->GetKind() != PdfDirectObj::kRef) continue;
                const std::int32_t n = element->GetRefNum();
                // Only the later groups are searched and a match is moved out of them, so a second
                // bead in the same group finds nothing and the group is read once.
                auto found = std::find_if(after.begin(), after.end(),
                                          [&](std::size_t id) { return Contains(shared[id], n); });
                if (found == after.end()) continue;
                before.push_back(*found);
                after.erase(found);
            }
        }
    }
    ReadParents(in, index, request);
    // Asked only now, because the page object has just been read: a page made of that single
    // object needs no body read.
    const bool loaded = PageLoaded(index);
    // The ranges are announced in the order in which they are read below: early groups, body,
    // remaining groups.
    for (std::size_t id : before) in.rdbuf()->RequestRange(shared[id].offset, shared[id].length);
    if (!loaded) in.rdbuf()->RequestRange(page.offset, page.length);
    for (std::size_t id : after) in.rdbuf()->RequestRange(shared[id].offset, shared[id].length);
    for (std::size_t id : before) ReadGroup(in, shared[id], true);
    // Comes after the early groups and before the body, so those groups are in the table by the
    // time the busy state is cleared.
    document_.ClearReaderBusy();
    if (!loaded) ReadRange(in, page.offset, page.offset + page.length, true);
    for (std::size_t id : after) ReadGroup(in, shared[id], true);
    in.close();
    TagPage(index, true);
}

// The document must outlive the thread, as it is used to the last line. Each kind of exception is
// caught, since one that leaves a thread's function ends the program.
void PdfPageReader::RunReader(PdfDocument* document, std::int32_t index) {
    try {
        PdfPageReader(*document).ReadInBackground(index);
    } catch (const V5R_EXCEPTION& e) {
        v5r::Log(std::string("AsyncReadPageEntryPoint::catch(V5R_EXCEPTION e)-") + e.what());
    } catch (const std::exception&) {
        v5r::Log(
            "AsyncReadPageEntryPoint::catch(std::exception &e)-The application encountered an "
            "unexpected error.");
    } catch (const char* err) {
        v5r::Log(std::string("AsyncReadPageEntryPoint::catch(char *err)-") + (err ? err : ""));
    } catch (...) {
        v5r::Log(
            "AsyncReadPageEntryPoint::catch(...)-The application encountered an unexpected "
            "error.");
    }
    // Stands behind the handlers, so it runs after a failed read as well as after a complete one.
    document->EndAsyncRead();
}
