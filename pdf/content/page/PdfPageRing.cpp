/*
 * Serves a document's pages from a fixed set of slots, reading a page when no slot has it and
 * joining facing pages into spreads. GetPage sizes the ring, fetches the page from a slot or by
 * one of three reading roads, and then tries to pair it. The map pages_ owns the pages, while
 * slots, use counts and spreads are the three kinds of hold that DeletePage checks before it frees
 * one. Each road empties the slot at position_ before reading and fills that same slot through
 * Place, so position_ must not move in between.
 */
#include "pdf/content/page/PdfPageRing.h"

#include <algorithm>
#include <set>
#include <string>

#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageReader.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"

namespace {

// Pages with this many shared-object references or more are read on the caller's thread.
constexpr std::int32_t kMaxBackgroundSharedReferences = 199;
constexpr const char* kInheritable[] = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};

// The entries a page object inherits from its page-tree nodes and lacks itself, from the
// nearest node that has each; a /Parent chain that comes back to a node is refused.
PdfDirectObj InheritedEntries(PdfDirectObj& page, std::int32_t index) {
    // Stays empty when the object already carries the inherited entries or lacks none of the four;
    // no parent is fetched then.
    PdfDirectObj inherited("<< >>");
    if (PdfPageReader::CarriesInheritedEntries(index, page)) return inherited;
    // The page's own number goes in first, so a chain leading back to the page itself is refused
    // too.
    std::set<std::int32_t> seen{page.GetObjectNumber()};
    std::vector<const char*> missing;
    for (const char* key : kInheritable)
        if (!page.Get(key)) missing.push_back(key);
    PdfDirectObj* node = &page;
    while (!missing.empty()) {
        PdfDirectObj* parent = node->Get("/Parent");
        if (!parent || parent->GetKind() != PdfDirectObj::kRef) break;
        if (!seen.insert(parent->GetRefNum()).second) throw V5R_EXCEPTION("PdfPage::Init()");
        node = PdfFetch(parent, 0);
        if (!node || node->GetKind() != PdfDirectObj::kDict) break;
        // A key found here leaves the list, so a node further up cannot replace the nearer value.
        // With /Rotate on both the parent and the root, the parent's is taken.
        std::erase_if(missing, [&](const char* key) {
            PdfDirectObj* value = node->Get(key);
            if (value) inherited.UpdateDictKey(key, *value);
            return value != nullptr;
        });
    }
    return inherited;
}

// Only a reference may still be on its way; a direct value came with the object that holds it.
void AwaitReference(PdfDocument& document, PdfDirectObj* value) {
    if (value && value->GetKind() == PdfDirectObj::kRef)
        document.WaitForObject(value->GetRefNum(), document.GetPageWaitStop());
}

// The references of a value, or the value itself when it is one.
void AwaitEach(PdfDocument& document, PdfDirectObj* value) {
    if (!value) return;
    if (value->GetKind() != PdfDirectObj::kArray) {
        AwaitReference(document, value);
        return;
    }
    for (const auto& element : value->GetElements()) AwaitReference(document, element.get());
}

}  // namespace

PdfPageRing::PdfPageRing(PdfDocument& document) : document_(document) {}

// A std::thread destroyed while joinable ends the program, so the readers are joined before the
// members go. Pages that Close leaves for their callers are deleted with pages_, so no caller may
// use one after the ring is gone.
PdfPageRing::~PdfPageRing() {
    JoinReaders();
    Close();
}

void PdfPageRing::Install() {
    PdfDocument::SetPageServerMaker(
        [](PdfDocument& document) { return std::make_unique<PdfPageRing>(document); });
}

// ReleasePage erases an entry that reaches zero, so a page without one has no holders.
std::int32_t PdfPageRing::GetUseCount(PdfPage* page) const {
    auto found = uses_.find(page);
    return found == uses_.end() ? 0 : found->second;
}

bool PdfPageRing::InRing(const PdfPage* page) const {
    return std::find(slots_.begin(), slots_.end(), page) != slots_.end();
}

PdfPage* PdfPageRing::GetPage(std::int32_t index) {
    // Sizing comes first: slots_ starts empty, and the reading roads index it by position_.
    SizeRing();
    return Pair(Fetch(index));
}

std::int32_t PdfPageRing::GetNotePartner(std::int32_t index) {
    SizeRing();
    // One slot cannot hold both halves of a pair, so no partner is reported even where a note
    // names one.
    if (slots_.size() < 2) return -1;
    PdfPage* page = Fetch(index);
    // A page's own reader is done before its notes are looked at.
    document_.WaitForReaders(document_.GetPageWaitStop());
    return NotePartnerOf(page);
}

void PdfPageRing::SizeRing() {
    // A ring size of zero or less becomes one slot, which also keeps the modulo steps on
    // slots_.size() from dividing by zero.
    const std::size_t size =
        static_cast<std::size_t>(std::max<std::int16_t>(document_.GetRingSize(), 1));
    if (slots_.size() == size) return;
    Close();
    slots_.assign(size, nullptr);
    position_ = 0;
}

PdfPage* PdfPageRing::Fetch(std::int32_t index) {
    if (PdfPage* page = FindInRing(index)) return page;
    if (!document_.IsLinearRoad()) return ReadNonLinear(index);
    // Mode '1' defers to the read character all documents share. Mode '1' with read character '2'
    // therefore tries the background road, and a result other than '2' stays on the caller's
    // thread.
    char mode = document_.GetReadMode();
    if (mode == '1') mode = PdfDocument::GetReadCharacter();
    return mode == '2' ? ReadInBackground(index) : ReadOnCallerThread(index);
}

// A ring of one slot cannot hold a page while its neighbour is read, so it serves single pages.
PdfPage* PdfPageRing::Pair(PdfPage* page) {
    const char mode = document_.GetDoubleTruckMode();
    if ((mode != '*' && mode != ')') || page->IsDoubleTruck() || slots_.size() < 2) return page;
    const v5r::Rect box = page->GetCropBox();
    // A page wider than it is tall is served alone; a square one may still pair.
    if (box.width > box.height) return page;
    // The neighbour is read once the page's own reader is done, and the spread once both are.
    document_.WaitForReaders(document_.GetPageWaitStop());
    PdfPage* left = nullptr;
    PdfPage* right = nullptr;
    const bool paired =
        mode == '*' ? FindNotePair(page, left, right) : FindGeometryPair(page, left, right);
    if (!paired) return page;
    document_.WaitForReaders(document_.GetPageWaitStop());
    return GetDoubleTruck(left, right);
}

bool PdfPageRing::FindNotePair(PdfPage* page, PdfPage*& left, PdfPage*& right) {
    const std::int32_t index = page->GetPageIndex();
    const std::int32_t partner = NotePartnerOf(page);
    if (partner < 0) return false;
    PdfPage* other = Fetch(partner);
    // Both halves must agree: page 4 with a LEFT note names page 5, and they pair only if page 5
    // has a RIGHT note.
    const bool pageIsLeft = partner > index;
    if (other->IsDoubleTruck() || !other->HasNoteByAuthor(pageIsLeft ? "RIGHT" : "LEFT"))
        return false;
    left = pageIsLeft ? page : other;
    right = pageIsLeft ? other : page;
    return true;
}

std::int32_t PdfPageRing::NotePartnerOf(PdfPage* page) {
    if (page->IsDoubleTruck()) return -1;
    const v5r::Rect box = page->GetCropBox();
    if (box.width > box.height) return -1;
    const std::int32_t index = page->GetPageIndex();
    // LEFT is looked at first and decides alone, even at the end of the document: in ten pages,
    // index 9 with a LEFT note gives -1 without a look for RIGHT. Index 0 with a RIGHT note gives
    // -1 too.
    if (page->HasNoteByAuthor("LEFT")) return index + 1 < document_.GetPageCount() ? index + 1 : -1;
    return page->HasNoteByAuthor("RIGHT") && index > 0 ? index - 1 : -1;
}

bool PdfPageRing::FindGeometryPair(PdfPage* page, PdfPage*& left, PdfPage*& right) {
    const std::int32_t index = page->GetPageIndex();
    const bool isRight = document_.IsRightPage(index);
    // A right page looks back and a left page looks ahead, so a right page at index 0 gets -1 and
    // stays single.
    const std::int32_t neighbour = isRight ? index - 1 : index + 1;
    if (neighbour < 0 || neighbour >= document_.GetPageCount()) return false;
    PdfPage* other = Fetch(neighbour);
    if (other->IsDoubleTruck()) return false;
    left = isRight ? other : page;
    right = isRight ? page : other;
    return PdfDocument::BoxesPair(left->GetCropBox(), right->GetCropBox());
}

PdfPage* PdfPageRing::FindInRing(std::int32_t index) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        PdfPage* page = slots_[i];
        if (!page) continue;
        const std::int32_t own = page->GetPageIndex();
        // A spread answers for two indexes: one whose own index is 4 is found for 4 and for 5.
        if (own != index && !(page->IsDoubleTruck() && own + 1 == index)) continue;
        // The page found must not sit in the slot filled next, or reading its neighbour right
        // afterwards would push it out before the two are paired.
        if (i == position_) position_ = (position_ + 1) % slots_.size();
        return page;
    }
    return nullptr;
}

PdfPage* PdfPageRing::GetDoubleTruck(PdfPage* left, PdfPage* right) {
    const auto leftSlot = std::find(slots_.begin(), slots_.end(), left);
    const auto rightSlot = std::find(slots_.begin(), slots_.end(), right);
    // Both pages must be in different slots of the ring; this is checked before anything changes.
    if (left == right || leftSlot == slots_.end() || rightSlot == slots_.end())
        throw V5R_EXCEPTION("PdfDocument::GetDoubleTruck()");
    const std::size_t leftAt = static_cast<std::size_t>(leftSlot - slots_.begin());
    const std::size_t rightAt = static_cast<std::size_t>(rightSlot - slots_.begin());
    const std::size_t size = slots_.size();
    // The last slot and the first count as neighbours. In a ring of four, pages in slots 3 and 0
    // are adjacent, so the spread goes to slot 0 and the next read to slot 1; pages in slots 1 and
    // 3 are not, and the left page's slot is used.
    const bool adjacent = rightAt == (leftAt + 1) % size || leftAt == (rightAt + 1) % size;
    const std::size_t at = adjacent ? std::min(leftAt, rightAt) : leftAt;
    auto spread = std::make_unique<PdfDoubleTruck>();
    // Built before the pages leave their slots, so a failure leaves the ring as it was.
    spread->Init(left, right, false);
    PdfPage* raw = spread.get();
    pages_.emplace(raw, std::move(spread));
    // From here on HeldBySpread protects the two pages, which are about to lose their slots.
    spreads_.emplace(raw, std::make_pair(left, right));
    slots_[leftAt] = slots_[rightAt] = nullptr;
    slots_[at] = raw;
    position_ = (at + 1) % size;
    TrimRing(raw);
    return raw;
}

std::size_t PdfPageRing::CountRingPages() const {
    std::size_t count = 0;
    for (PdfPage* page : slots_) {
        if (page) count += spreads_.count(page) ? 2 : 1;
    }
    return count;
}

void PdfPageRing::TrimRing(const PdfPage* kept) {
    const std::size_t size = slots_.size();
    std::size_t count = CountRingPages();
    std::size_t at = position_;
    // With four slots, the kept spread in slot 2, another spread in 0 and a page in 1, the count
    // is 5. From position 3 the walk passes the empty slot, drops the spread in 0, gets to 3 and
    // stops, so the page in 1 stays.
    for (std::size_t step = 0; step < size; ++step, at = (at + 1) % size) {
        if (step > 0 && count <= size) break;
        PdfPage* page = slots_[at];
        if (!page || page == kept) continue;
        // Counted before the deletion, which may erase the spreads_ entry that tells two pages
        // from one. The slot is cleared first as well, because DeletePage leaves a page that is
        // still in the ring.
        count -= spreads_.count(page) ? 2 : 1;
        slots_[at] = nullptr;
        DeletePage(page);
    }
}

void PdfPageRing::EmptyRing() {
    std::vector<PdfPage*> ring;
    // All slots are cleared before the first deletion; pages held by callers then survive outside
    // the ring.
    for (PdfPage*& page : slots_) {
        if (page) ring.push_back(page);
        page = nullptr;
    }
    position_ = 0;
    DeleteUnheld(std::move(ring));
}

v5r::Rect PdfPageRing::ToServedRect(PdfPage* page, std::int32_t index, const v5r::Rect& rect) {
    auto* spread = dynamic_cast<PdfDoubleTruck*>(page);
    // Only a rectangle on the right half has to be moved; the left half and single pages keep
    // theirs.
    if (!spread || spread->GetPageIndex() == index) return rect;
    return spread->RightToSpreadRect(rect);
}

void PdfPageRing::DeleteUnheld(std::vector<PdfPage*> pages) {
    // Only the order matters here. A page deleted along with its spread may come up again later in
    // the list; DeletePage compares its pointer without following it and finds no owner.
    std::stable_partition(pages.begin(), pages.end(),
                          [&](PdfPage* page) { return spreads_.count(page) > 0; });
    for (PdfPage* page : pages) DeletePage(page);
}

bool PdfPageRing::HeldBySpread(const PdfPage* page) const {
    return std::any_of(spreads_.begin(), spreads_.end(), [&](const auto& entry) {
        return entry.second.first == page || entry.second.second == page;
    });
}

// Leaves position_ alone, so the page read next lands in this slot. If that read throws, the slot
// stays empty and the next read uses it.
void PdfPageRing::FreeSlot() {
    PdfPage* page = slots_[position_];
    slots_[position_] = nullptr;
    if (page && GetUseCount(page) == 0) DeletePage(page);
}

// Does nothing while any hold remains, so a caller gives up its own hold first and then calls
// this.
void PdfPageRing::DeletePage(PdfPage* page) {
    if (InRing(page) || GetUseCount(page) > 0 || HeldBySpread(page)) return;
    auto owned = pages_.find(page);
    if (owned == pages_.end()) return;
    auto spread = spreads_.find(page);
    if (spread != spreads_.end()) {
        // Copied out, as the entry is erased before the two pages are dealt with.
        const auto [left, right] = spread->second;
        std::unique_ptr<PdfPage> doomed = std::move(owned->second);
        pages_.erase(owned);
        doomed.reset();
        // The entry must go before the pages are tried, or HeldBySpread would keep them alive. It
        // goes after the spread itself, so the pages outlive the spread built on them.
        spreads_.erase(spread);
        DeletePage(left);
        DeletePage(right);
        return;
    }
    // A page held by callers may have left the ring while a newer page of the same index came
    // in; the linear tags belong to both and go only with the last.
    auto tagged = linearTags_.find(page);
    if (tagged != linearTags_.end()) {
        // A reader still running tags the page's objects when it ends.
        document_.WaitForReaders();
        const std::int32_t index = tagged->second;
        linearTags_.erase(tagged);
        const bool shared = std::any_of(linearTags_.begin(), linearTags_.end(),
                                        [&](const auto& entry) { return entry.second == index; });
        if (!shared) PdfPageReader(document_).TagPage(index, false);
    }
    std::unique_ptr<PdfPage> doomed = std::move(owned->second);
    pages_.erase(owned);
}

// Overwrites the slot without deleting what was there, so FreeSlot has to run first. A linear page
// is recorded in linearTags_, which is how DeletePage knows to clear its tags.
PdfPage* PdfPageRing::Place(std::unique_ptr<PdfPage> page, bool linear) {
    PdfPage* raw = page.get();
    pages_.emplace(raw, std::move(page));
    if (linear) linearTags_.emplace(raw, raw->GetPageIndex());
    slots_[position_] = raw;
    position_ = (position_ + 1) % slots_.size();
    return raw;
}

PdfPage* PdfPageRing::ReadNonLinear(std::int32_t index) {
    FreeSlot();
    // The page and the objects it uses are read with the file opened once, not once an object.
    const PdfDocument::StreamUse use(document_);
    auto page = std::make_unique<PdfPage>();
    page->Init(PdfPage::Form::kLoad, document_.GetPageObj(index), nullptr, index);
    return Place(std::move(page), false);
}

PdfPage* PdfPageRing::ReadOnCallerThread(std::int32_t index) {
    FreeSlot();
    PdfPageReader reader(document_);
    reader.ReadOnCallerThread(index);
    auto page = std::make_unique<PdfPage>();
    try {
        PdfDirectObj* object =
            document_.GetXrefTable().FetchObject(reader.PageObjectNumber(index), 0);
        if (!object) throw V5R_EXCEPTION("PdfPage::Init()");
        page->Init(PdfPage::Form::kStore, nullptr, object, index, InheritedEntries(*object, index));
    } catch (...) {
        // The page never reached linearTags_, so no later DeletePage would clear the tags; they
        // are taken off here, after the half-built page is gone.
        page.reset();
        reader.TagPage(index, false);
        throw;
    }
    return Place(std::move(page), true);
}

PdfPage* PdfPageRing::ReadInBackground(std::int32_t index) {
    const PdfDocument::StopCheck& stop = document_.GetPageWaitStop();
    // This wait can be stopped, while the join after it cannot; waiting first leaves the join
    // little to wait for. Together they keep this road to one reader at a time.
    document_.WaitForReaders(stop);
    JoinReaders();
    PdfPageReader reader(document_);
    // The first page skips the count of shared references. For other pages 198 still go to the
    // background and 199 do not; a read character other than '2' rules it out even when the
    // document's mode is '2'.
    const bool background =
        PdfDocument::GetReadCharacter() == '2' &&
        (index == 0 || reader.SharedReferenceCount(index) < kMaxBackgroundSharedReferences);
    if (!background) return ReadOnCallerThread(index);
    FreeSlot();
    // Counted before the thread starts, so the waits below never see it not yet running.
    document_.BeginAsyncRead();
    try {
        readers_.emplace_back(&PdfPageReader::RunReader, &document_, index);
    } catch (...) {
        // No thread exists to give back the count taken above.
        document_.EndAsyncRead();
        throw;
    }
    // A stop from here on leaves the reader running; it is joined before the next one starts.
    document_.WaitWhileReaderBusy(stop);
    const std::int32_t number = reader.PageObjectNumber(index);
    document_.WaitForObject(number, stop);
    PdfDirectObj* object = document_.GetXrefTable().FetchObject(number, 0);
    if (!object || object->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION("PdfPage::Init()");
    AwaitFirstObjects(*object);
    auto page = std::make_unique<PdfPage>();
    page->InitFromDict(object, index, InheritedEntries(*object, index));
    // The reader may still be loading further objects when the page is returned, which is why
    // pairing and note lookups wait for readers first.
    return Place(std::move(page), true);
}

// A failed wait for /B, /Annots or /Contents reaches the caller and the page is not made; only the
// parts of single notes may be missing.
void PdfPageRing::AwaitFirstObjects(PdfDirectObj& page) {
    AwaitEach(document_, page.Get("/B"));
    PdfDirectObj* annots = page.Get("/Annots");
    AwaitEach(document_, annots);
    if (annots && annots->GetKind() == PdfDirectObj::kArray) {
        for (const auto& element : annots->GetElements()) {
            PdfDirectObj* annotation = PdfFetch(element.get(), 0);
            if (!annotation || annotation->GetKind() != PdfDirectObj::kDict) continue;
            PdfDirectObj* subtype = annotation->Get("/Subtype");
            const std::string name = subtype ? subtype->GetText() : std::string();
            if (name != "/Text" && name != "/Square") continue;
            // A note is drawn once loadable; a reader that ends without its parts leaves it out.
            for (const char* key : {"/Rect", "/T", "/Popup"}) {
                // Each entry has its own try, so a failed wait for /T does not skip the one for
                // /Popup.
                try {
                    AwaitReference(document_, annotation->Get(key));
                } catch (const V5R_EXCEPTION&) {
                }
            }
        }
    }
    AwaitEach(document_, page.Get("/Contents"));
}

// A pointer the ring does not own, null included, gets no count.
void PdfPageRing::AddRefPage(PdfPage* page) {
    if (pages_.count(page)) ++uses_[page];
}

// A release without a matching use is ignored. With two uses the first release only lowers the
// count to 1; the second deletes the page, unless a slot or a spread still holds it.
void PdfPageRing::ReleasePage(PdfPage* page) {
    auto found = uses_.find(page);
    if (found == uses_.end()) return;
    if (--found->second > 0) return;
    uses_.erase(found);
    DeletePage(page);
}

// Clearing the list makes a second call harmless, as when the destructor joins and then calls
// Close; joining a thread twice would throw.
void PdfPageRing::JoinReaders() {
    for (std::thread& reader : readers_) reader.join();
    readers_.clear();
}

// Pages still held by callers are emptied but kept until their last release, so no caller is
// left with a deleted page; every other page goes.
void PdfPageRing::Close() {
    JoinReaders();
    std::fill(slots_.begin(), slots_.end(), nullptr);
    position_ = 0;
    // With these records gone, DeletePage neither waits for readers nor clears tags page by page.
    linearTags_.clear();
    // The pointers are copied because DeletePage erases from pages_ while the list is worked
    // through.
    std::vector<PdfPage*> all;
    for (const auto& entry : pages_) all.push_back(entry.first);
    DeleteUnheld(std::move(all));
    // What is left is held by callers, directly or as half of a spread they hold.
    for (const auto& [raw, page] : pages_) {
        if (spreads_.count(raw)) {
            static_cast<PdfDoubleTruck*>(raw)->Clear();
        } else {
            page->Clear();
        }
    }
}
