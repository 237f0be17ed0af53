/*
 * Brings the objects a page needs into the document's object table by walking the page tree, or
 * tells whether they are there already. Checking and reading share the same walks and differ only
 * in the loader: one that refuses makes a check, one that reads through a stream of its own makes
 * a read. Walk goes down to a page index and then follows the page's references level by level,
 * while WalkUp climbs from an object number towards the root. A false result means the loader
 * refused and passes straight up; broken or absent structure ends a walk with true, since nothing
 * more can be brought.
 */
#include "pdf/content/page/PdfPlainPageReader.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/Log.h"
#include "support/streams/V5R_Fstream.h"

namespace {

// Page trees are never deeper than this; a longer walk is a loop.
constexpr int kMaxWalkDepth = 256;
// Kids brought in at once on the walk down the tree.
constexpr std::size_t kKidsAtOnce = 64;
// A hostile page reaches no more objects than this through its references.
constexpr std::size_t kMaxReachedObjects = 20000;
// Entries that drawing a page never follows: the tree above, thumbnails, metadata.
constexpr std::string_view kUnfollowedEntries[] = {"/Parent", "/Thumb", "/Metadata", "/PieceInfo"};
// The entries a page inherits from the nodes above it.
constexpr std::string_view kLentEntries[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// Zero stands for "not a reference"; Bring skips it, so results can go into a batch unchecked.
std::int32_t NumberOf(PdfDirectObj* value) {
    return value && value->GetKind() == PdfDirectObj::kRef ? value->GetRefNum() : 0;
}

bool IsType(const PdfDirectObj* value, std::string_view type) {
    if (!value || value->GetKind() != PdfDirectObj::kDict) return false;
    const PdfDirectObj* found = value->Get("/Type");
    return found && found->GetText() == type;
}

// A node's /Count read from its text, as reading the value would cache its conversion.
std::int64_t CountOf(const PdfDirectObj& node) {
    const PdfDirectObj* count = node.Get("/Count");
    if (!count || !count->IsNumber()) return 0;
    const std::string& text = count->GetText();
    std::int64_t value = 0;
    // Reading stops at the first character that does not fit, so "12.0" gives 12. Text without a
    // leading integer, or one too large, leaves 0, and a negative count is raised to 0 below.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::max<std::int64_t>(value, 0);
}

}  // namespace

// Also true when the index leads to no page, so true does not prove that the page exists.
bool PdfPlainPageReader::PageLoaded(std::int32_t index) {
    return Walk(index, [](const std::vector<std::int32_t>&) { return false; });
}

void PdfPlainPageReader::ReadInBackground(std::int32_t index) {
    ReadThrough([&](const Loader& load) { return Walk(index, load); });
}

// Covers only the tree nodes needed to place the page, not its contents or resources.
bool PdfPlainPageReader::PageNumberLoaded(std::int32_t objectNumber) {
    return WalkUp(objectNumber, [](const std::vector<std::int32_t>&) { return false; });
}

void PdfPlainPageReader::ReadPageNumberInBackground(std::int32_t objectNumber) {
    ReadThrough([&](const Loader& load) { return WalkUp(objectNumber, load); });
}

void PdfPlainPageReader::ReadThrough(const std::function<bool(const Loader&)>& walk) {
    V5R_Fstream in(1);
    if (!document_.OpenStreamLike(in)) throw V5R_EXCEPTION("PdfDocument::ReadPageAsync()");
    const std::int64_t length = in.rdbuf()->GetFileSize();
    // Holds the stream by reference, so the stream has to outlive the walk.
    const PdfXrefTable::RangeAnnouncer announce = [&in](std::int64_t offset, std::int64_t bytes) {
        in.rdbuf()->RequestRange(offset, bytes);
    };
    PdfXrefTable& table = document_.GetXrefTable();
    // This loader never refuses, so the walk's result says nothing and is dropped. An object still
    // not loaded afterwards shows up as null in Loaded.
    walk([&](const std::vector<std::int32_t>& numbers) {
        table.ReadObjectsThrough(in, length, announce, numbers, 0);
        return true;
    });
    in.close();
}

void PdfPlainPageReader::RunReader(PdfDocument* document, std::int32_t index) {
    RunGuarded(document, [&] { PdfPlainPageReader(*document).ReadInBackground(index); });
}

void PdfPlainPageReader::RunPageNumberReader(PdfDocument* document, std::int32_t objectNumber) {
    RunGuarded(document,
               [&] { PdfPlainPageReader(*document).ReadPageNumberInBackground(objectNumber); });
}

// An exception leaving a thread's function would end the program, so each one is logged here
// instead.
void PdfPlainPageReader::RunGuarded(PdfDocument* document, const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        v5r::Log(std::string("PdfPlainPageReader::RunReader-") + e.what());
    } catch (...) {
        v5r::Log("PdfPlainPageReader::RunReader-The application encountered an unexpected error.");
    }
    // Reached after success and failure alike; if it were skipped, the read would stay counted as
    // running.
    document->EndAsyncRead();
}

bool PdfPlainPageReader::Walk(std::int32_t index, const Loader& load) {
    Found found;
    if (!FindPage(index, load, found)) return false;
    // Without a page there is nothing to reach, and the walk counts as complete.
    return !found.page || Reach(found, load);
}

bool PdfPlainPageReader::WalkUp(std::int32_t objectNumber, const Loader& load) {
    std::set<std::int32_t> seen;
    // The loop ends at a parent that is not a reference, which gives 0, and at a number met
    // before, so a looping /Parent chain cannot run on.
    for (std::int32_t number = objectNumber; number > 0 && seen.insert(number).second;) {
        if (seen.size() > static_cast<std::size_t>(kMaxWalkDepth)) return true;
        if (!Bring({number}, load)) return false;
        PdfDirectObj* node = Loaded(number);
        if (!node || node->GetKind() != PdfDirectObj::kDict) return true;
        PdfDirectObj* parent = nullptr;
        if (!Resolve(node->Get("/Parent"), load, parent)) return false;
        if (!parent || parent->GetKind() != PdfDirectObj::kDict) return true;
        PdfDirectObj* kids = nullptr;
        if (!Resolve(parent->Get("/Kids"), load, kids)) return false;
        if (!kids || kids->GetKind() != PdfDirectObj::kArray) return true;
        // The kids before the one the chain passes, whose counts the page's index sums.
        std::vector<std::int32_t> before;
        // With kids 11, 12 and 13 and the chain passing 13, objects 11 and 12 are brought. If the
        // chain's number is not among the kids, all of them are.
        for (const auto& kid : kids->GetElements()) {
            const std::int32_t kidNumber = NumberOf(kid.get());
            if (kidNumber == number) break;
            before.push_back(kidNumber);
        }
        if (!Bring(before, load)) return false;
        number = NumberOf(node->Get("/Parent"));
    }
    return true;
}

bool PdfPlainPageReader::FindPage(std::int32_t index, const Loader& load, Found& found) {
    PdfDirectObj* catalog = document_.GetCatalog();
    PdfDirectObj* root = catalog ? catalog->Get("/Pages") : nullptr;
    // Kept in step with node on the way down, so that found.number is the page's own object
    // number, or 0 if the page is a direct object.
    std::int32_t number = NumberOf(root);
    PdfDirectObj* node = nullptr;
    if (!Resolve(root, load, node)) return false;
    // Pages of the tree before the node.
    std::int64_t before = 0;
    for (int depth = 0; node && depth < kMaxWalkDepth; ++depth) {
        if (IsType(node, "/Page")) {
            found.page = node;
            found.number = number;
            return true;
        }
        if (node->GetKind() != PdfDirectObj::kDict) return true;
        // The nodes on the path are kept because Reach also needs the entries they lend to the
        // page.
        found.nodes.push_back(node);
        PdfDirectObj* kids = nullptr;
        if (!Resolve(node->Get("/Kids"), load, kids)) return false;
        if (!kids || kids->GetKind() != PdfDirectObj::kArray) return true;
        const PdfDirectObj::Elements& elements = kids->GetElements();
        PdfDirectObj* next = nullptr;
        for (std::size_t i = 0; i < elements.size() && !next; ++i) {
            // Kids are brought in groups as the search gets to them: a page under kid 70 loads
            // kids 0 to 63 and then 64 to 127, and later ones stay unread.
            if (i % kKidsAtOnce == 0) {
                std::vector<std::int32_t> batch;
                for (std::size_t k = i; k < std::min(elements.size(), i + kKidsAtOnce); ++k)
                    batch.push_back(NumberOf(elements[k].get()));
                if (!Bring(batch, load)) return false;
            }
            PdfDirectObj* kid = nullptr;
            if (!Resolve(elements[i].get(), load, kid)) return false;
            if (!kid) continue;
            const std::int64_t pages = IsType(kid, "/Page") ? 1 : CountOf(*kid);
            // For index 5 and kids of 3 and 4 pages, the first is skipped as 0 + 3 is not above 5,
            // and the second is entered as 3 + 4 is. The sum stays at 3 on the next level down. A
            // kid that counts no pages is passed over.
            if (before + pages <= index) {
                before += pages;
                continue;
            }
            next = kid;
            number = NumberOf(elements[i].get());
        }
        // Null when no kid covers the index, which ends the walk without a page.
        node = next;
    }
    return true;
}

bool PdfPlainPageReader::Reach(const Found& found, const Loader& load) {
    // The page's number is in from the start, so references back to it are not followed again.
    std::set<std::int32_t> seen{found.number};
    std::vector<std::int32_t> level;
    Collect(*found.page, seen, level);
    // Lent entries are taken from every node on the path, including those a nearer node or the
    // page itself replaces.
    for (PdfDirectObj* node : found.nodes) {
        for (std::string_view key : kLentEntries)
            if (PdfDirectObj* value = node->Get(key)) Collect(*value, seen, level);
    }
    // One level is brought as a whole before its objects are searched, so each round needs a
    // single call of the loader. The limit is tested between levels.
    while (!level.empty() && seen.size() <= kMaxReachedObjects) {
        if (!Bring(level, load)) return false;
        std::vector<std::int32_t> next;
        for (std::int32_t number : level) {
            PdfDirectObj* object = Loaded(number);
            // Other pages are read, as links and beads name them, but not followed.
            if (!object || IsType(object, "/Page") || IsType(object, "/Pages")) continue;
            Collect(*object, seen, next);
        }
        level = std::move(next);
    }
    return true;
}

bool PdfPlainPageReader::Bring(const std::vector<std::int32_t>& numbers, const Loader& load) {
    PdfXrefTable& table = document_.GetXrefTable();
    std::vector<std::int32_t> missing;
    for (std::int32_t n : numbers) {
        if (n <= 0 || n >= table.GetEntryCount() || table.IsObjectLoaded(n)) continue;
        // A free object is the null object, and one without a place cannot be read.
        if (table.IsFree(n) || table.GetOffset(n) <= 0) continue;
        missing.push_back(n);
    }
    // The loader is called only when something is missing, so a refusing loader gives true for
    // objects that are all there or cannot be read.
    return missing.empty() || load(missing);
}

// A direct or null value comes back unchanged. For a reference, a true result may still leave
// resolved null, so callers test it. Only one step is taken: a reference to a reference is not
// followed.
bool PdfPlainPageReader::Resolve(PdfDirectObj* value, const Loader& load, PdfDirectObj*& resolved) {
    resolved = value;
    const std::int32_t number = NumberOf(value);
    if (number == 0) return true;
    if (!Bring({number}, load)) return false;
    resolved = Loaded(number);
    return true;
}

PdfDirectObj* PdfPlainPageReader::Loaded(std::int32_t number) {
    PdfXrefTable& table = document_.GetXrefTable();
    // The load test comes before the fetch, so this only hands out objects already in the table.
    if (number <= 0 || number >= table.GetEntryCount() || !table.IsObjectLoaded(number))
        return nullptr;
    return table.FetchObject(number, 0);
}

// Gathers the references inside one object without resolving them, so the recursion is bounded by
// that object's own nesting. The shared seen set lets each number into found once, which also ends
// cycles between objects.
void PdfPlainPageReader::Collect(PdfDirectObj& value, std::set<std::int32_t>& seen,
                                 std::vector<std::int32_t>& found, int depth) {
    if (depth > PdfDirectObj::kMaxNesting) return;
    switch (value.GetKind()) {
        case PdfDirectObj::kRef: {
            const std::int32_t number = value.GetRefNum();
            if (number > 0 && seen.insert(number).second) found.push_back(number);
            return;
        }
        case PdfDirectObj::kArray:
            for (const auto& element : value.GetElements())
                if (element) Collect(*element, seen, found, depth + 1);
            return;
        case PdfDirectObj::kDict:
        case PdfDirectObj::kStream:
            for (const auto& [key, entry] : value.GetEntries()) {
                if (!entry ||
                    std::ranges::find(kUnfollowedEntries, key) != std::end(kUnfollowedEntries))
                    continue;
                Collect(*entry, seen, found, depth + 1);
            }
            return;
        default:
            return;
    }
}
