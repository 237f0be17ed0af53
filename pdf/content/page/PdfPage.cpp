/*
 * Binds a page dictionary to its annotation view and answers questions about the page's geometry
 * and reading position. Init has to run first: it stores the dictionary and the inherited entries,
 * resolves the page's objects, then derives the rotation and the page rectangle; Clear undoes
 * this. Lookups go through Entry, so inherited values count like own ones. Edits go both to the
 * document and to the dictionary held here, since the two may be separate copies. Position keys
 * come from the bead list, which LoadBeads extends with marker thread beads or strips of them,
 * depending on threadBeads_.
 */
#include "pdf/content/page/PdfPage.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "pdf/content/engine/PdfLiteralString.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/Ascii.h"
#include "support/core/BigEndian.h"
#include "support/core/V5R_Exception.h"

namespace {

// /Rotate brought into 0..359 for negative values and into 1..360 for values above 360.
std::int64_t ReducedRotation(std::int64_t value) {
    // -90 gives 270 and -360 gives 0; 450 gives 90, while 720 gives 360. Both 0 and 360 end in the
    // default case of SetRotation, so the two ranges need not agree.
    if (value < 0) return value + 360 * (1 + (-1 - value) / 360);
    if (value > 360) return value - 360 * (1 + (value - 361) / 360);
    return value;
}

std::string Number(double value) {
    if (!std::isfinite(value)) throw V5R_EXCEPTION("PdfPage::AddAnnotation()");
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The subtype is pasted into the annotation text without escaping, so a space, slash or bracket in
// it would start another token.
bool IsPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!v5r::IsAsciiAlnum(c)) return false;
    return true;
}

std::string Reference(std::int32_t number, std::uint16_t generation) {
    return std::to_string(number) + " " + std::to_string(generation) + " R";
}

// The marker threads whose beads are copied onto other pages, with the pages they go to.
enum class PageParity { kAll, kEven, kOdd };
struct MarkerThread {
    const char* title;
    PageParity parity;
};
// The titles must stay in upper case, because they are compared exactly with GetTitleUpper. The
// table's order is also the order in which the beads join the page's list.
constexpr MarkerThread kMarkerThreads[] = {
    {"** ALL **", PageParity::kAll},
    {"** EVEN **", PageParity::kEven},
    {"** ODD **", PageParity::kOdd},
    {"** RASTERIZE EVERY **", PageParity::kAll},
    {"** RASTERIZE EVEN **", PageParity::kEven},
    {"** RASTERIZE ODD **", PageParity::kOdd},
};

}  // namespace

PdfPage::PdfPage() = default;

PdfPage::~PdfPage() { Clear(); }

PdfDocument* PdfPage::GetDocument() const {
    return dictionary_ ? dictionary_->GetDocument() : nullptr;
}

PdfDocument& PdfPage::OwningDocument(const char* failure) const {
    PdfDocument* document = GetDocument();
    if (!document) throw V5R_EXCEPTION(failure);
    return *document;
}

void PdfPage::SetCropBox(const v5r::Rect& box) { SetCropBox(box.x, box.y, box.width, box.height); }

// PDF boxes hold two corners, not a size: 10, 20, 100, 50 is written as "[10.0 20.0 110.0 70.0]".
void PdfPage::SetCropBox(double x, double y, double width, double height) {
    PdfDocument& document = OwningDocument("PdfDocument::UpdatePageNonLinear()");
    char text[128];
    std::snprintf(text, sizeof text, "[%.1f %.1f %.1f %.1f]", x, y, x + width, y + height);
    document.UpdatePageKey(index_, "/CropBox", text);
    // The plain road's page holds a copy of the document's page dictionary.
    dictionary_->UpdateDictKey("/CropBox", PdfDirectObj(std::string_view(text)));
}

void PdfPage::SetRotate(std::int32_t angle) {
    PdfDocument& document = OwningDocument("PdfDocument::UpdatePageNonLinear()");
    document.UpdatePageKeyInt(index_, "/Rotate", angle);
    dictionary_->UpdateDictKey("/Rotate", PdfDirectObj(angle));
    // Reads /Rotate back through Entry, so it has to follow the update of the dictionary.
    SetRotation();
}

void PdfPage::ExportPdf(const std::string& path, v5r::Rect region) {
    PdfPageExport::ExportPagePdf(OwningDocument("PdfPage::ExportPdf()"), path, index_, region);
}

// A quality of 0 runs the converter at 75 and then at 25, keeping the second file only if it is
// clearly smaller. Failures of the export come back as false without their messages; only a page
// without a document throws here.
bool PdfPage::ExportSwf(const std::string& path, v5r::Rect region, std::int32_t quality,
                        bool resetRotation) {
    return PdfPageExport::ExportPageSwf(OwningDocument("PdfPage::ExportSwf()"), path, index_,
                                        region, quality, resetRotation);
}

// Throws until an export function has been installed through PdfPageExport::SetImageExports.
void PdfPage::ExportJpeg(const std::string& path, double zoom, v5r::Rect region,
                         std::int32_t resolution, std::int32_t quality) {
    PdfPageExport::ExportPageJpeg(OwningDocument("PdfDocument::ExportPageJpeg()"), path, zoom,
                                  index_, region, resolution, quality);
}

void PdfPage::ExportGif(const std::string& path, double zoom, v5r::Rect region,
                        PdfColorSpace_Indexed* palette, bool dither) {
    PdfPageExport::ExportPageGif(OwningDocument("PdfDocument::ExportPageGif()"), path, zoom, index_,
                                 region, palette, dither);
}

bool PdfPage::IsOddPage() {
    PdfDocument* document = GetDocument();
    // Without a document the zero-based index decides: index 0 is page one and therefore odd.
    return document ? document->IsRightPage(index_) : index_ % 2 == 0;
}

// The result may still be an unresolved reference, so callers pass it through PdfFetch. It points
// into the page's own or inherited dictionary and must not be deleted.
PdfDirectObj* PdfPage::Entry(std::string_view key) const {
    if (!dictionary_) return nullptr;
    if (PdfDirectObj* own = dictionary_->Get(key)) return own;
    return inherited_.GetKind() == PdfDirectObj::kDict ? inherited_.Get(key) : nullptr;
}

void PdfPage::Init(Form form, std::unique_ptr<PdfDirectObj> owned, PdfDirectObj* dictionary,
                   std::int32_t index, const PdfDirectObj& inherited) {
    Clear();
    if (owned) dictionary = owned.get();
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict)
        throw V5R_EXCEPTION("PdfPage::Init()");
    AdoptDictionary(std::move(owned), dictionary);
    index_ = index;
    dictionary_ = dictionary;
    inherited_ = inherited;
    dictionary_->MarkUsed(GetViewId());
    // What was resolved (and tagged) before a failure is stored, so Clear gives it back.
    PageObjects objects;
    try {
        objects.contents = PdfFetch(Entry("/Contents"), GetViewId());
        objects.resources = PdfFetch(Entry("/Resources"), GetViewId());
        objects.annots = PdfFetch(Entry("/Annots"), GetViewId());
        objects.beads = PdfFetch(Entry("/B"), GetViewId());
    } catch (...) {
        SetPageObjects(objects);
        throw;
    }
    if (form == Form::kLoad) {
        AttachPageObjects(objects);
    } else {
        SetPageObjects(objects);
    }
    SetRotation();
    // Throws when /MediaBox is neither in the dictionary nor inherited. The page objects are
    // stored by then, so a later Clear still releases them.
    SetViewPageRect(GetCropBox());
}

void PdfPage::InitFromDict(PdfDirectObj* dictionary, std::int32_t index,
                           const PdfDirectObj& inherited) {
    Init(Form::kStore, nullptr, dictionary, index, inherited);
    // While this flag is set, EnableThreadBeads and DisableThreadBeads do nothing, so the bead
    // list is not dropped under a background reader.
    SetAsync(true);
}

void PdfPage::Clear() {
    if (dictionary_) {
        index_ = 0;
        // Takes back the mark set by Init. It must come before PdfView::Clear, because the view
        // may own the dictionary. threadBeads_ is not reset, so the choice outlives a new Init.
        dictionary_->RemoveViewRef(GetViewId());
        dictionary_ = nullptr;
        rotation_.SetIdentity();
        inverseRotation_.SetIdentity();
    }
    PdfView::Clear();
}

v5r::Rect PdfPage::Box(std::string_view key) {
    PdfDirectObj* box = PdfFetch(Entry(key), 0);
    // A missing box stands as the null value, which refuses indexing like a short array.
    PdfDirectObj none;
    PdfDirectObj& array = box ? *box : none;
    auto unit = [&](int i) {
        PdfDirectObj* value = PdfFetch(&array[i], 0);
        if (!value) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
        return value->GetPdfUnit();
    };
    const double x1 = unit(0), y1 = unit(1), x2 = unit(2), y2 = unit(3);
    v5r::Rect rect;
    rect.Set(x1, y1, x2 - x1, y2 - y1);
    return rect;
}

v5r::Rect PdfPage::GetMediaBox() { return Box("/MediaBox"); }

v5r::Rect PdfPage::GetCropBox() {
    const v5r::Rect media = GetMediaBox();
    const v5r::Rect crop = Entry("/CropBox") ? Box("/CropBox") : media;
    // A crop box reaching past the media box is clipped: media [0 0 600 800] with crop [-10 -10
    // 500 900] leaves 500 by 800 at the origin.
    return crop.Intersect(media.x, media.y, media.width, media.height);
}

v5r::Rect PdfPage::GetTrimBox() { return Entry("/TrimBox") ? Box("/TrimBox") : GetCropBox(); }

double PdfPage::GetZoom() {
    PdfDirectObj* zoom = PdfFetch(Entry("/PZ"), 0);
    return zoom ? zoom->GetReal() : 1.0;
}

std::int32_t PdfPage::GetReaderCount() const {
    PdfDocument* document = GetDocument();
    return document ? document->GetReaderCount() : 0;
}

// Starting from identity leaves the page unturned when /Rotate is missing or no multiple of 90.
// Each pair of matrices multiplies to identity, and 180 degrees is its own inverse; change both
// together. They turn about the origin and move nothing.
void PdfPage::SetRotation() {
    rotation_.SetIdentity();
    inverseRotation_.SetIdentity();
    PdfDirectObj* rotate = PdfFetch(Entry("/Rotate"), 0);
    if (!rotate) return;
    switch (ReducedRotation(rotate->GetInteger())) {
        case 90:
            rotation_.Set(0, -1, 1, 0, 0, 0);
            inverseRotation_.Set(0, 1, -1, 0, 0, 0);
            break;
        case 180:
            rotation_.Set(-1, 0, 0, -1, 0, 0);
            inverseRotation_.Set(-1, 0, 0, -1, 0, 0);
            break;
        case 270:
            rotation_.Set(0, 1, -1, 0, 0, 0);
            inverseRotation_.Set(0, -1, 1, 0, 0, 0);
            break;
        default:
            break;
    }
}

bool PdfPage::BeadOffset(v5r::Point point, std::int32_t& offset) {
    if (!BeadsLoaded()) LoadBeads();
    double accumulated = 0;
    for (const auto& bead : Beads()) {
        if (!bead) continue;
        const v5r::Rect& r = bead->GetRect();
        if (r.Contains(point.x, point.y)) {
            // Distance down from the bead's top edge plus the heights of the beads before it. With
            // a first bead 100 high and a second at y 200 with height 50, a point at y 230 in the
            // second gives 250 - 230 + 100 = 120. The fraction is cut off.
            offset = static_cast<std::int32_t>(r.y + r.height - point.y + accumulated);
            return true;
        }
        accumulated += r.height;
    }
    return false;
}

std::string PdfPage::GetPageKey(v5r::Point point) {
    std::int32_t offset = 0;
    if (!BeadOffset(point, offset)) return {};
    char text[32];
    // Index 12 and offset 120 give "0001200120". The zero padding makes text order match reading
    // order while both numbers stay below 100000.
    std::snprintf(text, sizeof text, "%05ld%05ld", static_cast<long>(index_),
                  static_cast<long>(offset));
    return text;
}

std::string PdfPage::GetBeadKey(v5r::Point point) {
    std::int32_t offset = 0;
    if (!BeadOffset(point, offset)) return {};
    std::string key(8, '\0');
    // High byte first makes a bytewise comparison sort by page and then by offset; index 12 and
    // offset 120 end in the bytes 0C and 78.
    v5r::PutBigEndianWord(key.data(), static_cast<std::uint32_t>(index_));
    v5r::PutBigEndianWord(key.data() + 4, static_cast<std::uint32_t>(offset));
    return key;
}

// An existing /Annots array is moved into a fresh indirect object before it changes, so the
// page's array is never shared with another page.
PdfDirectObj* PdfPage::AnnotsForAppend(PdfXrefTable& table) {
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* fresh = table.NewObject(number, generation);
    PdfDirectObj* old = GetPageObjects().annots;
    if (old) {
        fresh->CopyValue(*old);
    } else {
        fresh->Parse("[]");
    }
    fresh->MarkDirty();
    PdfDirectObj reference(&table, 0, dictionary_->GetOwnerNumber());
    reference.MakeReference(Reference(number, generation));
    WritePageKey(table, "/Annots", reference);
    PdfDirectObj* annots = table.FetchObject(number, GetViewId());
    // The view has to switch to the new array, or the next append would copy the old one and lose
    // this addition.
    ReplaceAnnots(annots);
    return annots;
}

void PdfPage::WritePageKey(PdfXrefTable& table, std::string_view key, const PdfDirectObj& value) {
    dictionary_->UpdateDictKey(key, value);
    const std::int32_t own = dictionary_->GetObjectNumber();
    if (own <= 0) return;
    PdfDirectObj* stored = table.FetchObject(own, GetViewId());
    // When the page holds a copy, the table's own object needs the entry too. When both are the
    // same object, the update above was enough and it is only marked dirty.
    if (stored && stored != dictionary_ && stored->GetKind() == PdfDirectObj::kDict)
        stored->UpdateDictKey(key, value);
    if (stored) stored->MarkDirty();
}

std::string PdfPage::AnnotationText(const PdfNewAnnotation& values) {
    if (!IsPlainName(values.subtype)) throw V5R_EXCEPTION("PdfPage::AddAnnotation()");
    const v5r::Rect& r = values.rect;
    std::string text = "<< /Type /Annot /Subtype /" + values.subtype + " /Rect [" + Number(r.x) +
                       " " + Number(r.y) + " " + Number(r.x + r.width) + " " +
                       Number(r.y + r.height) + "]";
    // A link gets a blue border one unit wide; other subtypes get neither entry.
    if (values.subtype == "Link") text += " /C [0 0 1] /Border [0 0 1]";
    if (!values.title.empty()) text += " /T " + PdfLiteralString(values.title);
    if (!values.contents.empty()) text += " /Contents " + PdfLiteralString(values.contents);
    if (!values.uri.empty()) text += " /A << /S /URI /URI " + PdfLiteralString(values.uri) + " >>";
    return text + " >>";
}

void PdfPage::AddAnnotation(const PdfNewAnnotation& values) {
    // Built before anything is created, so a refused subtype or rectangle throws while the
    // document is still unchanged.
    const std::string text = AnnotationText(values);
    PdfDirectObj* contents = GetPageObjects().contents;
    PdfDirectObj* owner = contents ? contents : dictionary_;
    PdfXrefTable* table = owner ? owner->GetTable() : nullptr;
    if (!table || !dictionary_) throw V5R_EXCEPTION("PdfPage::AddAnnotation()");
    PdfDirectObj* annots = AnnotsForAppend(*table);
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* annotation = table->NewObject(number, generation);
    annotation->Parse(text);
    annotation->MarkDirty();
    annots->Append().MakeReference(Reference(number, generation));
    annots->MarkDirty();
    AddAnnotationObject(table->FetchObject(number, GetViewId()));
}

void PdfPage::LoadBeads() {
    PdfView::LoadBeads();
    // A page without /B has nothing to wait for. Counting its beads as loaded lets marker thread
    // beads be added to it as well.
    if (!GetPageObjects().beads && dictionary_) MarkBeadsLoaded();
    if (!BeadsLoaded()) return;
    if (threadBeads_) {
        AddThreadBeads();
    } else {
        RemoveThreadBeads();
    }
}

void PdfPage::RemoveThreadBeads() {
    auto& beads = Beads();
    // The page's own /B chain can hold marker beads too, so they are filtered out even if none
    // were added here.
    std::erase_if(beads, [](auto& bead) { return bead && bead->IsMarkerThread(); });
}

// Does not look for beads added earlier, so calling it twice on the same list would add them twice
// and shift the offsets of BeadOffset.
void PdfPage::AddThreadBeads() {
    for (const MarkerThread& marker : kMarkerThreads) {
        if (marker.parity == PageParity::kEven && !IsEvenPage()) continue;
        if (marker.parity == PageParity::kOdd && !IsOddPage()) continue;
        AddMarkerThreadBeads(marker.title);
    }
}

// Follows /N from the thread's first bead until it comes back to it; a bead met twice ends
// the walk, so a chain that never returns is not followed forever.
void PdfPage::AddMarkerThreadBeads(const std::string& title) {
    PdfDocument* document = GetDocument();
    if (!document) return;
    PdfArticleIndex articles(*document);
    PdfArticle article;
    // Relies on articles with equal titles standing next to each other: the walk starts at the
    // position found for the title and stops at the first other title or at the end.
    for (std::size_t at = articles.GetArticleByName(title);
         articles.ArticleFromIterator(at, article) && article.GetTitleUpper() == title; ++at) {
        // A thread that starts on this page already belongs to it and is not copied onto it.
        if (article.GetFirstBeadPageNumber() == index_) continue;
        std::unique_ptr<PdfBead> bead = article.GetFirstBead();
        std::set<std::int32_t> seen;
        while (bead && seen.insert(bead->GetObject()->GetObjectNumber()).second) {
            v5r::Rect rect = bead->GetRect();
            rect.Normalize();
            // Normalizing first keeps a rectangle with swapped corners from counting as empty; a
            // truly empty one could hold no point.
            if (!rect.IsEmpty()) Beads().push_back(std::make_unique<PdfBead>(bead->GetObject()));
            bead = bead->GetNext();
        }
    }
}

void PdfPage::EnableThreadBeads() {
    if (IsAsync() || threadBeads_) return;
    threadBeads_ = 1;
    // The list is not changed here; dropping it makes the next LoadBeads build it again under the
    // new setting.
    ForgetBeads();
}

void PdfPage::DisableThreadBeads() {
    if (IsAsync() || !threadBeads_) return;
    threadBeads_ = 0;
    ForgetBeads();
}
