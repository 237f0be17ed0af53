/*
 * Serves a document's pages by index from a ring of recently read ones and reads a page on a miss.
 * A read empties the slot at position_, builds a page and hands it to Place, which fills the slot
 * and moves on. The slots are plain pointers, pages_ owns the pages and uses_ counts their
 * holders, so a page outlives its slot only while it is counted. A caller that keeps a page across
 * later GetPage calls needs AddRefPage, matched by ReleasePage.
 */
#include "pdf/content/PdfPageRing.h"

#include <algorithm>
#include <set>
#include <string>

#include "pdf/content/PdfPage.h"
#include "pdf/content/PdfPageReader.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"

namespace {

// Pages with this many shared-object references or more are read on the caller's thread.
constexpr std::int32_t kMaxBackgroundSharedReferences = 199;
constexpr const char* kInheritable[] = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};

// The entries a page object inherits from its page-tree nodes and lacks itself, from the
// nearest node that has each; a /Parent chain that comes back to a node is refused.
PdfDirectObj InheritedEntries(PdfDirectObj& page) {
    PdfDirectObj inherited("<< >>");
    // The page's own number goes in first, so a chain that leads back to the page itself is caught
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
        // Found keys leave the list, so a farther node cannot override a nearer one and the climb
        // ends once nothing is missing. With /Rotate on both parent and grandparent, the parent's
        // value is kept.
        std::erase_if(missing, [&](const char* key) {
            PdfDirectObj* value = node->Get(key);
            if (value) inherited.UpdateDictKey(key, *value);
            return value != nullptr;
        });
    }
    return inherited;
}

void AwaitReference(PdfDocument& document, PdfDirectObj* value) {
    if (value && value->GetKind() == PdfDirectObj::kRef) document.WaitForObject(value->GetRefNum());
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

PdfPageRing::~PdfPageRing() {
    JoinReaders();
    Close();
}

void PdfPageRing::Install() {
    PdfDocument::SetPageServerMaker(
        [](PdfDocument& document) { return std::make_unique<PdfPageRing>(document); });
}

std::int32_t PdfPageRing::GetUseCount(PdfPage* page) const {
    auto found = uses_.find(page);
    return found == uses_.end() ? 0 : found->second;
}

bool PdfPageRing::InRing(const PdfPage* page) const {
    return std::find(slots_.begin(), slots_.end(), page) != slots_.end();
}

PdfPage* PdfPageRing::GetPage(std::int32_t index) {
    const std::size_t size =
        static_cast<std::size_t>(std::max<std::int16_t>(document_.GetRingSize(), 1));
    // The size is at least 1 because position_ is taken modulo the slot count. A changed size
    // closes the ring first, which deletes the pages nobody holds.
    if (slots_.size() != size) {
        Close();
        slots_.assign(size, nullptr);
        position_ = 0;
    }
    if (PdfPage* page = FindInRing(index)) return page;
    if (!document_.IsLinearRoad()) return ReadNonLinear(index);
    char mode = document_.GetReadMode();
    // A mode of '1' defers to the read character shared by all documents; after that '2' asks for
    // a background read and other values use the caller's thread.
    if (mode == '1') mode = PdfDocument::GetReadCharacter();
    return mode == '2' ? ReadInBackground(index) : ReadOnCallerThread(index);
}

PdfPage* PdfPageRing::FindInRing(std::int32_t index) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        PdfPage* page = slots_[i];
        if (!page || page->GetPageIndex() != index) continue;
        // A hit in the slot due for reuse moves the position on, so the page just asked for is not
        // the next one dropped. With three slots and a hit in slot 2 at position 2, the position
        // becomes 0.
        if (i == position_) position_ = (position_ + 1) % slots_.size();
        return page;
    }
    return nullptr;
}

void PdfPageRing::FreeSlot() {
    PdfPage* page = slots_[position_];
    // The slot is cleared before DeletePage is called, because that refuses a page still in the
    // ring. A held page only loses its slot here and goes at its last release.
    slots_[position_] = nullptr;
    if (page && GetUseCount(page) == 0) DeletePage(page);
}

void PdfPageRing::DeletePage(PdfPage* page) {
    if (InRing(page) || GetUseCount(page) > 0) return;
    auto owned = pages_.find(page);
    if (owned == pages_.end()) return;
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
    // Ownership moves to a local, so pages_ no longer lists the page when its destructor runs at
    // the end of the method.
    std::unique_ptr<PdfPage> doomed = std::move(owned->second);
    pages_.erase(owned);
}

// Expects FreeSlot to have emptied the slot at position_, as the pointer there is overwritten.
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
        page->Init(PdfPage::Form::kStore, nullptr, object, index, InheritedEntries(*object));
    } catch (...) {
        // The page never reached Place, so DeletePage would not find it; its tags are taken back
        // here before the error goes on to the caller.
        page.reset();
        reader.TagPage(index, false);
        throw;
    }
    return Place(std::move(page), true);
}

PdfPage* PdfPageRing::ReadInBackground(std::int32_t index) {
    // Earlier readers must end and be joined first, so the ring keeps at most one reader thread.
    document_.WaitForReaders();
    JoinReaders();
    PdfPageReader reader(document_);
    // Page 0 skips the reference count; for other pages 198 shared references still allow a
    // background read and 199 do not.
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
        // A thread that failed to start cannot end its read, so the count is taken back here.
        document_.EndAsyncRead();
        throw;
    }
    document_.WaitWhileReaderBusy();
    const std::int32_t number = reader.PageObjectNumber(index);
    // The reader may still be running, so the page object, and then the objects needed first, are
    // awaited one by one.
    document_.WaitForObject(number);
    PdfDirectObj* object = document_.GetXrefTable().FetchObject(number, 0);
    if (!object || object->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION("PdfPage::Init()");
    AwaitFirstObjects(*object);
    auto page = std::make_unique<PdfPage>();
    page->InitFromDict(object, index, InheritedEntries(*object));
    return Place(std::move(page), true);
}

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
                try {
                    AwaitReference(document_, annotation->Get(key));
                } catch (const V5R_EXCEPTION&) {
                }
            }
        }
    }
    AwaitEach(document_, page.Get("/Contents"));
}

void PdfPageRing::AddRefPage(PdfPage* page) {
    if (pages_.count(page)) ++uses_[page];
}

void PdfPageRing::ReleasePage(PdfPage* page) {
    auto found = uses_.find(page);
    if (found == uses_.end()) return;
    if (--found->second > 0) return;
    uses_.erase(found);
    // A page still in the ring survives its last release, since DeletePage leaves it there until
    // its slot is reused.
    DeletePage(page);
}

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
    linearTags_.clear();
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (GetUseCount(it->first) > 0) {
            it->second->Clear();
            ++it;
        } else {
            it = pages_.erase(it);
        }
    }
}
