/*
 * Holds the annotations and beads of one page, built from the page's PDF objects, and answers
 * counts and hit tests on them. Objects come in through AdoptDictionary and then SetPageObjects or
 * AttachPageObjects; Clear gives them back under the view id they were tagged with. The lists fill
 * on first use: a query calls its Ensure method, which runs the loader while the loaded flag is
 * clear and, for links and beads, recomputes view rectangles marked stale. A loader that would
 * have to wait for a background reader returns with the flag clear, so the next query repeats the
 * attempt.
 */
#include "pdf/content/page/PdfView.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"

namespace {

// Nesting beyond this in resources or contents is not followed (the value reader refuses
// deeper values anyway).
constexpr int kMaxDepth = PdfDirectObj::kMaxNesting;

// The object must not be null; callers test that first.
bool IsContainer(const PdfDirectObj* object) {
    const auto kind = object->GetKind();
    return kind == PdfDirectObj::kArray || kind == PdfDirectObj::kDict ||
           kind == PdfDirectObj::kStream;
}

bool IsArray(const PdfDirectObj* object) {
    return object && object->GetKind() == PdfDirectObj::kArray;
}

// The text keeps its slash, so callers compare with names such as "/Link". Null and values of
// another kind give an empty string, which matches none of them.
std::string NameOf(PdfDirectObj* value) {
    return value && value->GetKind() == PdfDirectObj::kName ? value->GetText() : std::string();
}

std::string Upper(std::string text) {
    for (char& c : text) c = v5r::AsciiUpper(c);
    return text;
}

// The object number a reference entry of a dictionary names; 0 when it is no reference.
std::int32_t RefNumberOf(PdfDirectObj* dictionary, std::string_view key) {
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict) return 0;
    PdfDirectObj* value = dictionary->Get(key);
    return value && value->GetKind() == PdfDirectObj::kRef ? value->GetRefNum() : 0;
}

// The previous bead of a bead when its object is loaded; null otherwise.
PdfDirectObj* LoadedPrevious(PdfDirectObj* bead) {
    PdfDirectObj* previous = bead->Get("/V");
    // The availability test comes before GetRefObject, so ordering the beads does not pull in
    // beads of other pages that nobody has loaded.
    if (!previous || previous->GetKind() != PdfDirectObj::kRef || !previous->IsRefObjectAvail())
        return nullptr;
    return previous->GetRefObject(0);
}

}  // namespace

PdfView::PdfView() : viewId_(PdfNextViewId()) {}

PdfView::~PdfView() { Clear(); }

// Once no reader runs, a missing object will not arrive by itself: the loaders fetch it.
bool PdfView::MayStillArrive() const {
    // Without a dictionary there is no document to ask about readers, so the answer is false and
    // the loaders go ahead.
    if (!async_ || !objects_.dictionary) return false;
    PdfDocument* document = objects_.dictionary->GetDocument();
    return document && document->GetReaderCount() > 0;
}

// Releases the former page first, while its dictionary is still known. A dictionary owned by the
// view is not tagged, and Clear deletes it instead of taking a tag off it; the two methods must
// agree on this.
void PdfView::AdoptDictionary(std::unique_ptr<PdfDirectObj> owned, PdfDirectObj* dictionary) {
    Clear();
    ownedDictionary_ = std::move(owned);
    objects_ = {};
    objects_.dictionary = ownedDictionary_ ? ownedDictionary_.get() : dictionary;
    if (!ownedDictionary_ && objects_.dictionary) objects_.dictionary->MarkUsed(viewId_);
}

// Keeps the dictionary adopted earlier and ignores the one in the argument, since Clear decides by
// it what to release. An /Annots or /B value that is no array is stored as null, so the loaders
// can read elements without testing the kind.
void PdfView::StoreObjects(const PageObjects& objects) {
    PdfDirectObj* dictionary = objects_.dictionary;
    objects_ = objects;
    objects_.dictionary = dictionary;
    objects_.annots = IsArray(objects.annots) ? objects.annots : nullptr;
    objects_.beads = IsArray(objects.beads) ? objects.beads : nullptr;
    async_ = 0;
}

void PdfView::SetPageObjects(const PageObjects& objects) { StoreObjects(objects); }

// The asynchronous mark is already cleared by StoreObjects when the loaders run here, so they
// fetch missing objects instead of putting the work off. SetPageObjects leaves that loading to the
// first query.
void PdfView::AttachPageObjects(const PageObjects& objects) {
    StoreObjects(objects);
    MarkUsedRecursive(objects_.resources, 0);
    MarkUsedRecursive(objects_.contents, 0);
    if (objects_.annots) {
        LoadLinks();
        LoadNotes();
    }
    if (objects_.beads) LoadBeads();
}

// Tags a container after its children. A reference is resolved under the view id but not followed
// further, so references that form a loop cannot recurse; only directly nested values count
// towards the depth limit.
void PdfView::MarkUsedRecursive(PdfDirectObj* object, int depth) {
    if (!object || depth > kMaxDepth) return;
    if (object->GetKind() == PdfDirectObj::kRef) {
        object->GetRefObject(viewId_);
        return;
    }
    if (!IsContainer(object)) return;
    for (const auto& element : object->GetElements()) MarkUsedRecursive(element.get(), depth + 1);
    for (const auto& [key, value] : object->GetEntries()) MarkUsedRecursive(value.get(), depth + 1);
    object->MarkUsed(viewId_);
}

// The mirror of MarkUsedRecursive: a reference gives the view id back on the object it names
// (when loaded) and is not descended into, so a loop of references ends.
void PdfView::ReleaseRecursive(PdfDirectObj* object, int depth) {
    if (!object || depth > kMaxDepth) return;
    if (object->GetKind() == PdfDirectObj::kRef) {
        // An object that is not loaded is passed over, so releasing a page does not read objects
        // just to untag them.
        if (object->IsRefObjectAvail() && object->GetTable())
            object->GetTable()->RemoveViewRef(object->GetRefNum(), viewId_);
        return;
    }
    if (!IsContainer(object)) return;
    for (const auto& element : object->GetElements()) ReleaseRecursive(element.get(), depth + 1);
    for (const auto& [key, value] : object->GetEntries()) ReleaseRecursive(value.get(), depth + 1);
    object->RemoveViewRef(viewId_);
}

// Gives back the elements and the array itself, then drops the links and notes made from them and
// clears both loaded flags. Only elements that are references are untagged one by one.
void PdfView::ReleaseAnnots() {
    if (objects_.annots) {
        for (const auto& element : objects_.annots->GetElements()) {
            if (element->GetKind() == PdfDirectObj::kRef && element->IsRefObjectAvail())
                element->GetTable()->RemoveViewRef(element->GetRefNum(), viewId_);
        }
        objects_.annots->RemoveViewRef(viewId_);
    }
    links_.clear();
    notes_.clear();
    linksLoaded_ = notesLoaded_ = 0;
    objects_.annots = nullptr;
}

void PdfView::ReleaseBeads() {
    if (objects_.beads) {
        for (const auto& element : objects_.beads->GetElements()) {
            if (element->GetKind() == PdfDirectObj::kRef && element->IsRefObjectAvail())
                element->GetTable()->RemoveViewRef(element->GetRefNum(), viewId_);
        }
        objects_.beads->RemoveViewRef(viewId_);
    }
    ForgetBeads();
    objects_.beads = nullptr;
}

// Clearing the flag along with the list makes the next bead query load again from /B.
void PdfView::ForgetBeads() {
    beads_.clear();
    beadsLoaded_ = 0;
}

// Works from the outside in: devices, tagged objects, the dictionary, and last the unloading of
// what no longer has a user. Links, notes and beads are gone by then, so none of them is left
// holding an object that the table unloads.
void PdfView::Clear() {
    // Each device takes itself off the list; one that does not is taken off here.
    while (!devices_.empty()) {
        PdfDevice* device = devices_.back();
        device->DetachPage();
        // Popping only when the same device is still last avoids removing another one, and it
        // guarantees that every round shortens the list.
        if (!devices_.empty() && devices_.back() == device) devices_.pop_back();
    }
    if (!objects_.dictionary && !objects_.contents) return;
    // The table is looked up now because the object asked for it may be the owned dictionary,
    // which is deleted before the table is needed.
    PdfDirectObj* any = objects_.contents ? objects_.contents : objects_.dictionary;
    PdfXrefTable* table = any->GetTable();
    ReleaseRecursive(objects_.resources, 0);
    ReleaseRecursive(objects_.contents, 0);
    ReleaseAnnots();
    ReleaseBeads();
    if (ownedDictionary_) {
        ownedDictionary_.reset();
    } else if (objects_.dictionary) {
        objects_.dictionary->RemoveViewRef(viewId_);
    }
    objects_ = {};
    if (table) table->UnloadUnusedObjects();
    viewMatrix_.SetIdentity();
    linksStale_ = notesStale_ = beadsStale_ = 0;
}

// Only the page's own view rectangle is computed at once. Those of links, notes and beads wait for
// a query that needs them, so several changes of the matrix in a row cost one update.
int PdfView::SetTransform(const PdfMatrix& matrix) {
    viewMatrix_ = matrix;
    viewRect_ = viewMatrix_.TransformRect(pageRect_);
    linksStale_ = notesStale_ = beadsStale_ = 1;
    return 1;
}

void PdfView::SetViewPageRect(const v5r::Rect& rect) {
    pageRect_ = rect;
    viewRect_ = viewMatrix_.TransformRect(pageRect_);
}

// Runs in two passes. The first only happens while a reader may still deliver objects and checks
// that the wanted annotations can be built; the second resolves the elements under the view id and
// gathers them. The array must not be null, which both callers test.
bool PdfView::CollectAnnots(const char* subtype1, const char* subtype2,
                            std::vector<PdfDirectObj*>& found) {
    PdfDirectObj* annots = objects_.annots;
    annots->MarkUsed(viewId_);
    auto wanted = [&](PdfDirectObj* annotation) {
        const std::string subtype = NameOf(PdfFetchKey(annotation, "/Subtype", viewId_));
        return subtype == subtype1 || subtype == subtype2;
    };
    // When no reader runs this pass is skipped, because the second pass may then fetch what is
    // missing itself.
    if (MayStillArrive()) {
        for (const auto& element : annots->GetElements()) {
            if (!PdfIsFetched(element.get())) return false;
            PdfDirectObj* annotation = PdfFetch(element.get(), 0);
            if (!annotation || annotation->GetKind() != PdfDirectObj::kDict) continue;
            if (!PdfIsFetched(annotation->Get("/Subtype")) || !wanted(annotation)) continue;
            // Links and notes need different objects to be present, and the first subtype tells
            // which kind the caller is loading.
            const bool ready = std::string_view(subtype1) == "/Link"
                                   ? PdfLink::IsLinkAvail(annotation)
                                   : PdfNote::IsLoadable(annotation);
            if (!ready) return false;
        }
    }
    for (const auto& element : annots->GetElements()) {
        PdfDirectObj* annotation = PdfFetch(element.get(), viewId_);
        if (!annotation || annotation->GetKind() != PdfDirectObj::kDict) continue;
        if (wanted(annotation)) found.push_back(annotation);
    }
    return true;
}

// A malformed annotation or bead is left out; the rest of the page keeps its links, notes and
// beads.
void PdfView::LoadLinks() {
    if (!objects_.annots) return;
    std::vector<PdfDirectObj*> found;
    // Returning here leaves the loaded flag clear, so the next EnsureLinks tries again. Links take
    // one subtype, hence the name given twice.
    if (!CollectAnnots("/Link", "/Link", found)) return;
    // Set before the links are built, so an annotation that throws is dropped once and does not
    // cause a reload at each query.
    linksLoaded_ = 1;
    links_.clear();
    for (PdfDirectObj* annotation : found) {
        try {
            links_.push_back(std::make_unique<PdfLink>(annotation));
        } catch (const V5R_EXCEPTION&) {
        }
    }
    linksStale_ = 1;
}

void PdfView::LoadNotes() {
    if (!objects_.annots) return;
    notes_.clear();
    std::vector<PdfDirectObj*> found;
    if (!CollectAnnots("/Text", "/Square", found)) return;
    notesLoaded_ = 1;
    for (PdfDirectObj* annotation : found) {
        auto note = std::make_unique<PdfNote>(annotation);
        try {
            // Reading the rectangle here shows up a malformed note before it joins the list, so
            // the hit tests can rely on each note having one.
            note->LoadRect();
        } catch (const V5R_EXCEPTION&) {
            continue;
        }
        notes_.push_back(std::move(note));
    }
    notesStale_ = 1;
}

void PdfView::LoadBeads() {
    PdfDirectObj* list = objects_.beads;
    if (!list) return;
    list->MarkUsed(viewId_);
    // All elements must have arrived before any bead is built, because the order of the beads
    // depends on the links between them.
    if (MayStillArrive()) {
        for (const auto& element : list->GetElements())
            if (!PdfIsFetched(element.get())) return;
    }
    beadsLoaded_ = 1;
    beads_.clear();
    std::set<std::int32_t> seen;
    for (const auto& element : list->GetElements()) {
        // A bead listed twice in /B by reference is kept once; direct dictionaries have no number
        // to compare and are not checked.
        if (element->GetKind() == PdfDirectObj::kRef && !seen.insert(element->GetRefNum()).second)
            continue;
        PdfDirectObj* bead = PdfFetch(element.get(), viewId_);
        if (!bead || bead->GetKind() != PdfDirectObj::kDict) continue;
        try {
            beads_.push_back(std::make_unique<PdfBead>(bead));
        } catch (const V5R_EXCEPTION&) {
        }
    }
    OrderBeads();
    beadsStale_ = 1;
}

// Beads of runs that began on an earlier page first, then the runs that begin on this page in
// the order of their first bead, each in thread order, and marker-thread beads last. Every walk
// stops at a bead it has met already, so a /V loop ends.
void PdfView::OrderBeads() {
    // Each bead gets a text key of group and position, and the sorted map of keys gives the new
    // order. The bead count spaces the groups so that they do not overlap.
    const long count = static_cast<long>(beads_.size());
    std::vector<std::int32_t> numbers;
    for (const auto& bead : beads_) numbers.push_back(bead->GetObject()->GetObjectNumber());
    std::multimap<std::string, std::size_t> order;
    for (std::size_t i = 0; i < beads_.size(); ++i) {
        PdfDirectObj* own = beads_[i]->GetObject();
        const std::int32_t page = RefNumberOf(own, "/P");
        // Run start.
        PdfDirectObj* at = own;
        std::set<std::int32_t> seen{at->GetObjectNumber()};
        // Goes back over /V while the previous bead is loaded and on the same page, and stops at a
        // bead that has /T. Without /T, the earliest bead reached is taken as the start of the
        // run.
        while (!at->Get("/T")) {
            PdfDirectObj* previous = LoadedPrevious(at);
            if (!previous || RefNumberOf(previous, "/P") != page ||
                !seen.insert(previous->GetObjectNumber()).second)
                break;
            at = previous;
        }
        std::int32_t start = at->GetObjectNumber();
        if (at->Get("/T")) {
            PdfDirectObj* thread = PdfFetchKey(at, "/T", 0);
            // The thread's /F names its first bead, which may lie on another page; it then
            // replaces the start found by walking.
            if (std::int32_t first = RefNumberOf(thread, "/F")) start = first;
        }
        // Position.
        long position = 0;
        at = own;
        seen = {at->GetObjectNumber()};
        // Counts the steps back to the start. A step onto another page is taken off again, so only
        // beads of this page count: if 10 is on the page before and 11 and 12 are here, 12 gets
        // position 1 and 11 gets 0.
        while (at->GetObjectNumber() != start) {
            PdfDirectObj* previous = LoadedPrevious(at);
            if (!previous || !seen.insert(previous->GetObjectNumber()).second) break;
            at = previous;
            ++position;
            if (RefNumberOf(at, "/P") != page) {
                --position;
                break;
            }
        }
        // With 4 beads, a start that is not in the list gives group 4, a start at list index 2
        // gives 2 + 4 + 2 = 8, and a bead that is no article gives 12.
        long group = 3 * count;
        if (beads_[i]->IsArticle()) {
            auto found = std::find(numbers.begin(), numbers.end(), start);
            group = found == numbers.end() ? count : (found - numbers.begin()) + count + 2;
        }
        char key[48];
        // Zero padding makes text order equal number order while both numbers fit four digits:
        // group 8 and position 1 give "00080001". Equal keys keep their list order in the
        // multimap.
        std::snprintf(key, sizeof key, "%04ld%04ld", group, position);
        order.emplace(key, i);
    }
    std::vector<std::unique_ptr<PdfBead>> sorted;
    // The beads are moved out one by one, which leaves null entries behind until the sorted list
    // replaces the old one.
    for (const auto& [key, index] : order) sorted.push_back(std::move(beads_[index]));
    beads_ = std::move(sorted);
}

// The stale test must follow the load, since loading marks the rectangles stale. False means that
// the load was put off, and the list is then empty.
bool PdfView::EnsureLinks() {
    if (!linksLoaded_) LoadLinks();
    if (linksStale_) UpdateLinkViewRects();
    return linksLoaded_ != 0;
}

bool PdfView::EnsureBeads() {
    if (!beadsLoaded_) LoadBeads();
    if (beadsStale_) UpdateBeadViewRects();
    return beadsLoaded_ != 0;
}

// Does not refresh view rectangles, because counting and the page space tests do not use them;
// GetNote does it before handing a note out.
bool PdfView::EnsureNotes() {
    if (!notesLoaded_) LoadNotes();
    return notesLoaded_ != 0;
}

void PdfView::UpdateLinkViewRects() {
    for (const auto& link : links_) link->UpdateDeviceRect(viewMatrix_);
    linksStale_ = 0;
    ++linkRectUpdates_;
}

void PdfView::UpdateNoteViewRects() {
    for (const auto& note : notes_) note->UpdateDeviceRect(viewMatrix_);
    notesStale_ = 0;
}

void PdfView::UpdateBeadViewRects() {
    for (const auto& bead : beads_) bead->UpdateDeviceRect(viewMatrix_);
    beadsStale_ = 0;
}

// Gives 0 while loading is put off, so a count taken during a background read may grow later.
std::int32_t PdfView::GetLinkCount() {
    EnsureLinks();
    return static_cast<std::int32_t>(links_.size());
}

std::int32_t PdfView::GetBeadCount() {
    EnsureBeads();
    return static_cast<std::int32_t>(beads_.size());
}

PdfLink* PdfView::GetLink(std::int32_t index) {
    EnsureLinks();
    if (index < 0 || static_cast<std::size_t>(index) >= links_.size()) return nullptr;
    return links_[static_cast<std::size_t>(index)].get();
}

PdfBead* PdfView::GetBead(std::int32_t index) {
    EnsureBeads();
    if (index < 0 || static_cast<std::size_t>(index) >= beads_.size()) return nullptr;
    return beads_[static_cast<std::size_t>(index)].get();
}

// Links that overlap are settled by list order, which is the order of /Annots.
PdfLink* PdfView::GetLinkAt(v5r::Point point) {
    EnsureLinks();
    for (const auto& link : links_)
        if (link->GetRect().Contains(point.x, point.y)) return link.get();
    return nullptr;
}

PdfBead* PdfView::GetBeadAt(v5r::Point point) {
    EnsureBeads();
    for (const auto& bead : beads_)
        if (bead->GetRect().Contains(point.x, point.y)) return bead.get();
    return nullptr;
}

PdfBead* PdfView::GetArticleBeadAt(v5r::Point point) {
    EnsureBeads();
    for (const auto& bead : beads_)
        if (!bead->IsCutMarker() && bead->GetRect().Contains(point.x, point.y))
            return bead.get();
    return nullptr;
}

PdfLink* PdfView::GetLinkAtView(v5r::Point point) {
    EnsureLinks();
    for (const auto& link : links_)
        if (link->GetDeviceRect().Contains(point.x, point.y)) return link.get();
    return nullptr;
}

PdfBead* PdfView::GetBeadAtView(v5r::Point point) {
    EnsureBeads();
    for (const auto& bead : beads_)
        if (bead->GetDeviceRect().Contains(point.x, point.y)) return bead.get();
    return nullptr;
}

std::int32_t PdfView::CountBeadsAt(v5r::Point point) {
    EnsureBeads();
    return static_cast<std::int32_t>(std::count_if(beads_.begin(), beads_.end(), [&](auto& bead) {
        return bead->GetRect().Contains(point.x, point.y);
    }));
}

PdfNote* PdfView::GetNote(std::int32_t index, std::string author) {
    EnsureNotes();
    if (notesStale_) UpdateNoteViewRects();
    // Only the author is put in upper case here, so a match relies on the title being in upper
    // case already.
    author = Upper(std::move(author));
    for (const auto& note : notes_) {
        if (!author.empty() && note->GetTitle() != author) continue;
        // The index goes down only on notes that pass the author test: index 1 skips the first
        // match and returns the second. A negative index moves away from 0 and ends in null.
        if (index-- == 0) return note.get();
    }
    return nullptr;
}

std::int32_t PdfView::CountNotes(std::string author) {
    EnsureNotes();
    author = Upper(std::move(author));
    return static_cast<std::int32_t>(std::count_if(notes_.begin(), notes_.end(), [&](auto& note) {
        return author.empty() || note->GetTitle() == author;
    }));
}

bool PdfView::HasNoteInRect(const v5r::Rect& rect, const std::string& author) {
    EnsureNotes();
    for (const auto& note : notes_) {
        const v5r::Rect& r = note->GetRect();
        // Edges that touch still count as inside, so a note that fills the rectangle exactly is
        // found.
        const bool inside = r.x >= rect.x && r.y >= rect.y &&
                            r.x + r.width <= rect.x + rect.width &&
                            r.y + r.height <= rect.y + rect.height;
        if (inside && (author.empty() || note->GetTitle() == author)) return true;
    }
    return false;
}

bool PdfView::HasNoteByAuthor(std::string author) {
    EnsureNotes();
    author = Upper(std::move(author));
    return std::any_of(notes_.begin(), notes_.end(),
                       [&](auto& note) { return author.empty() || note->GetTitle() == author; });
}

// A device is listed once however often it attaches, which lets Clear drop it with a single
// removal.
void PdfView::AddDevice(PdfDevice* device) {
    if (std::find(devices_.begin(), devices_.end(), device) == devices_.end())
        devices_.push_back(device);
}

void PdfView::RemoveDevice(PdfDevice* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

// The array must not be null. Lists already loaded stay as they are, so changes to them go through
// AddAnnotationObject.
void PdfView::ReplaceAnnots(PdfDirectObj* annots) {
    objects_.annots = annots;
    annots->MarkUsed(viewId_);
}

void PdfView::AddAnnotationObject(PdfDirectObj* annotation) {
    const std::string subtype = NameOf(PdfFetchKey(annotation, "/Subtype", viewId_));
    // A link is appended only when the links are loaded; otherwise the first query builds it from
    // /Annots with the rest. Its view rectangle is set at once because the stale mark may be
    // clear.
    if (subtype == "/Link" && linksLoaded_) {
        links_.push_back(std::make_unique<PdfLink>(annotation));
        links_.back()->UpdateDeviceRect(viewMatrix_);
    } else if ((subtype == "/Text" || subtype == "/Square") && notesLoaded_) {
        // Notes are rebuilt from the whole array, so the annotation must be in /Annots before this
        // call to show up.
        LoadNotes();
    }
}
