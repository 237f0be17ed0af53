/*
 * Builds a two-page spread as a page dictionary of its own and lets the base class read it like
 * another page. Init computes the matrix that places the right page, then Build makes contents,
 * resources, annotations and beads, ties them together in the dictionary and hands that to
 * PdfPage. New table objects come from NewObject, which records their numbers in created_ so that
 * Clear or a failed Init can free them. Two steps depend on each other: RewriteRightContent
 * renames resources in the right page's operators, and MergeResources must give the matching
 * entries the same names.
 */
#include "pdf/content/page/PdfDoubleTruck.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"

namespace {

// Both RenameResource and MergeResources append this; if they differed, the right page's operators
// would name resources that are not in the merged dictionary.
constexpr const char* kSuffix = "-Right";
// The stream text new streams start from; their data is replaced at once.
constexpr const char* kStreamStub = "<< /Length 10 >> stream\n0123456789endstream\n";
constexpr const char* kFlateStreamStub =
    "<< /Filter /FlateDecode /Length 10 >> stream\n0123456789endstream\n";

// Command type ids of the operators that name a resource the right page's copy renames.
constexpr std::int32_t kTypeDo = 6;
constexpr std::int32_t kTypeFillSpace = 25;
constexpr std::int32_t kTypeStrokeSpace = 26;
constexpr std::int32_t kTypeTf = 38;
constexpr std::int32_t kTypeSh = 64;

// Resource kinds whose right-page names get the suffix; entries of other kinds join the merged
// resources under their own names, the left page's entry winning a clash.
bool IsRenamedKind(std::string_view kind) {
    return kind == "/Font" || kind == "/XObject" || kind == "/ColorSpace" || kind == "/Shading";
}

bool IsDeviceSpaceName(std::string_view name) {
    const std::string upper = v5r::AsciiUpperCopy(name);
    return upper == "/DEVICEGRAY" || upper == "/DEVICERGB" || upper == "/DEVICECMYK" ||
           upper == "/PATTERN";
}

bool EndsName(char c) {
    return v5r::IsAsciiSpace(c) || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

// The text one command wrote, with the suffix appended to the resource name it takes (the
// first name it writes). Colour-space operators naming a device space or /Pattern keep it.
std::string RenameResource(std::int32_t type, std::string text) {
    if (type != kTypeDo && type != kTypeFillSpace && type != kTypeStrokeSpace && type != kTypeTf &&
        type != kTypeSh) {
        return text;
    }
    // A font operator "/F1 12 Tf" becomes "/F1-Right 12 Tf"; text without a name is returned
    // unchanged.
    const std::size_t start = text.find('/');
    if (start == std::string::npos) return text;
    std::size_t end = start + 1;
    while (end < text.size() && !EndsName(text[end])) ++end;
    const bool space = type == kTypeFillSpace || type == kTypeStrokeSpace;
    if (space && IsDeviceSpaceName(std::string_view(text).substr(start, end - start))) return text;
    text.insert(end, kSuffix);
    return text;
}

// Takes at most eight values, the size of the array they are copied to. Unused slots are passed as
// 0 and ignored by snprintf, which cuts the text at 255 characters.
std::string Format(const char* format, std::initializer_list<double> values) {
    std::array<double, 8> v{};
    std::size_t i = 0;
    for (double value : values) v[i++] = value;
    char text[256];
    std::snprintf(text, sizeof text, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return text;
}

std::string BoxText(const v5r::Rect& r) {
    return Format("[%.3f %.3f %.3f %.3f]", {r.x, r.y, r.x + r.width, r.y + r.height});
}

v5r::Rect Doubled(v5r::Rect r) {
    r.width *= 2;
    return r;
}

bool IsDict(const PdfDirectObj* object) {
    return object && object->GetKind() == PdfDirectObj::kDict;
}

// A value of the table standing on its own: no object number, no owner.
PdfDirectObj Detached(PdfXrefTable& table, const PdfDirectObj& value) {
    PdfDirectObj copy(&table, 0, 0);
    copy.CopyValue(value);
    return copy;
}

// The entries of the left page's dictionary the spread does not make anew.
bool IsKeptPageKey(std::string_view key) {
    for (const char* own : {"/Contents", "/Resources", "/Annots", "/B", "/MediaBox", "/CropBox",
                            "/ArtBox", "/TrimBox", "/BleedBox"}) {
        if (key == own) return false;
    }
    return true;
}

}  // namespace

PdfDoubleTruck::PdfDoubleTruck() = default;

PdfDoubleTruck::~PdfDoubleTruck() { Clear(); }

v5r::Point PdfDoubleTruck::RightToSpreadPoint(double x, double y) const {
    return rightMatrix_.TransformPoint({x, y});
}

v5r::Rect PdfDoubleTruck::RightToSpreadRect(const v5r::Rect& rect) const {
    return rightMatrix_.TransformRect(rect);
}

v5r::Point PdfDoubleTruck::SpreadToRightPoint(double x, double y) const {
    return inverseRightMatrix_.TransformPoint({x, y});
}

v5r::Rect PdfDoubleTruck::SpreadToRightRect(const v5r::Rect& rect) const {
    return inverseRightMatrix_.TransformRect(rect);
}

bool PdfDoubleTruck::IsOnRightPage(double x, double) const {
    // Without pages this is false, so IsOnLeftPage is true. With a left page from 0 to 600, x 600
    // is on the right page and 599.9 on the left.
    if (!left_) return false;
    const v5r::Rect& page = left_->GetViewPageRect();
    return x >= page.x + page.width;
}

void PdfDoubleTruck::LoadBeads() {
    PdfView::LoadBeads();
    // CopyRectangles makes no array when neither page has one, so the spread then has no /B and
    // its beads are marked as loaded here.
    if (!GetPageObjects().beads && GetPageDict()) MarkBeadsLoaded();
}

void PdfDoubleTruck::OrderBeads() {
    std::vector<std::unique_ptr<PdfBead>>& beads = Beads();
    // Starting from an empty list keeps a repeated call from doubling the beads. Each bead is
    // copied, so moving a rectangle leaves the page's own bead alone.
    beads.clear();
    if (!left_ || !right_) return;
    for (PdfPage* page : {left_, right_}) {
        for (std::int32_t i = 0; i < page->GetBeadCount(); ++i) {
            auto bead = std::make_unique<PdfBead>(*page->GetBead(i));
            if (page == right_) bead->SetRect(RightToSpreadRect(bead->GetRect()));
            beads.push_back(std::move(bead));
        }
    }
}

void PdfDoubleTruck::Init(PdfPage* left, PdfPage* right, bool ownsPages) {
    // An earlier spread is dropped first, which deletes its pages if it owned them, so the pages
    // passed in must not be those. When ownership is asked for, the two must also be different
    // objects, as Clear deletes each.
    Clear();
    if (!left || !right || !left->GetPageDict() || !right->GetPageDict() ||
        !left->GetPageObjects().contents || !right->GetPageObjects().contents) {
        throw V5R_EXCEPTION("PdfDoubleTruck::Init()");
    }
    const v5r::Rect leftBox = left->GetCropBox();
    const v5r::Rect rightBox = right->GetCropBox();
    // Both sizes are divisors below; the negated form also rejects NaN.
    if (!(rightBox.width > 0) || !(rightBox.height > 0)) throw V5R_EXCEPTION("PdfDoubleTruck::Init()");
    left_ = left;
    right_ = right;
    // A left box at 0, 0 of 600 by 800 and a right box at 10, 20 of 300 by 400 give a = d = 2 and
    // a shift of 600 - 20 = 580 and 0 - 40 = -40. The right page's corner (10, 20) then lands on
    // (600, 0), and (310, 420) on (1200, 800).
    const double a = leftBox.width / rightBox.width;
    const double d = leftBox.height / rightBox.height;
    // The right crop box's lower left corner lands on the left crop box's lower right corner.
    rightMatrix_.Set(a, 0, 0, d, leftBox.x + leftBox.width - a * rightBox.x,
                     leftBox.y - d * rightBox.y);
    inverseRightMatrix_ = rightMatrix_;
    inverseRightMatrix_.Invert();
    try {
        Build(leftBox, rightBox);
    } catch (...) {
        // The pages stay with the caller; nothing the build made survives it.
        PdfPage::Clear();
        // Clear() would not do here: it returns at once while there is no page dictionary, as when
        // Build fails before the base page is set up.
        FreeCreated();
        left_ = right_ = nullptr;
        throw;
    }
    ownsPages_ = ownsPages ? 1 : 0;
}

void PdfDoubleTruck::AddAnnotation(const PdfNewAnnotation& values) {
    if (!table_ || !GetPageDict()) throw V5R_EXCEPTION("PdfPage::AddAnnotation()");
    const std::string text = AnnotationText(values);
    const v5r::Rect& r = values.rect;
    if (IsOnLeftPage(r.x, r.y)) {
        left_->AddAnnotation(values);
    } else {
        PdfNewAnnotation moved = values;
        // The matrix only scales and shifts, so two corners are enough. With scale 2 and shift
        // 580, -40, a rectangle at 700, 100 of 50 by 50 goes to 60, 70 with size 25 by 25.
        const v5r::Point low = SpreadToRightPoint(r.x, r.y);
        const v5r::Point high = SpreadToRightPoint(r.x + r.width, r.y + r.height);
        moved.rect.Set(low.x, low.y, high.x - low.x, high.y - low.y);
        right_->AddAnnotation(moved);
    }
    // The spread's own copy lives in objects it made, freed with it; nothing is marked for saving.
    PdfDirectObj* annots = GetPageObjects().annots;
    if (!annots) {
        annots = NewObject(*table_, "[ ]");
        PdfDirectObj reference(table_, 0, 0);
        // GetRefString() starts with a separator, which BuildContents relies on and which is cut
        // off for MakeReference.
        reference.MakeReference(annots->GetRefString().substr(1));
        GetPageDict()->UpdateDictKey("/Annots", reference);
        ReplaceAnnots(table_->FetchObject(annots->GetObjectNumber(), GetViewId()));
    }
    PdfDirectObj* annotation = NewObject(*table_, text);
    // This array is the spread's own, either from CopyRectangles or made above, so neither page's
    // array changes here.
    annots->Append().MakeReference(annotation->GetRefString().substr(1));
    AddAnnotationObject(table_->FetchObject(annotation->GetObjectNumber(), GetViewId()));
}

void PdfDoubleTruck::Clear() {
    // A spread never built, or already cleared, stops here. Otherwise the base page lets go first,
    // then the objects it was built from are freed, and owned pages are deleted last.
    if (!GetPageDict()) return;
    PdfPage::Clear();
    FreeCreated();
    if (ownsPages_) {
        delete left_;
        delete right_;
    }
    ownsPages_ = 0;
    left_ = right_ = nullptr;
}

void PdfDoubleTruck::FreeCreated() {
    if (table_) {
        for (std::int32_t number : created_) table_->FreeObject(number);
    }
    created_.clear();
    table_ = nullptr;
}

PdfDirectObj* PdfDoubleTruck::NewObject(PdfXrefTable& table, std::string_view text) {
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* object = table.NewObject(number, generation);
    // Noted before parsing, so an object whose text fails to parse is still freed.
    created_.push_back(number);
    object->Parse(text);
    return object;
}

void PdfDoubleTruck::Build(const v5r::Rect& leftBox, const v5r::Rect& rightBox) {
    const PageObjects& left = left_->GetPageObjects();
    const PageObjects& right = right_->GetPageObjects();
    // The new objects go into the left page's table, and references taken over from the right page
    // are looked up there too, hence the need for one document.
    table_ = left.contents->GetTable();
    if (!table_) throw V5R_EXCEPTION("PdfDoubleTruck::Init()");
    PdfXrefTable* table = table_;

    SpreadObjects spread;
    auto keep = [&](const char* key, PdfDirectObj* object) {
        if (object) spread.emplace_back(key, object->GetRefString().substr(1));
    };
    PdfDirectObj* contents = BuildContents(*table, leftBox, rightBox);
    keep("/Resources", MergeResources(*table));
    keep("/Annots", CopyRectangles(*table, left.annots, right.annots, "/Rect"));
    keep("/B", CopyRectangles(*table, left.beads, right.beads, "/R"));
    keep("/Contents", contents);
    PdfDirectObj* dictionary = BuildPageDict(*table, spread);

    // Both roads read the spread back from its own dictionary, so the rotation, the boxes and
    // the objects are those of the dictionary on either road.
    const std::int32_t index = left_->GetPageIndex();
    PdfDocument* document = left_->GetDocument();
    // One asynchronous page is enough to choose InitFromDict. Otherwise the form follows the
    // document, and a page without a document counts as not linear.
    if (left_->IsAsync() || right_->IsAsync()) {
        InitFromDict(dictionary, index);
    } else {
        const bool linear = document && document->IsLinearRoad();
        PdfPage::Init(linear ? Form::kStore : Form::kLoad, nullptr, dictionary, index);
    }
}

// The right page is parsed and written back as one stream, because both pages may use a name such
// as /F1 for different resources. Commands are written one at a time so that RenameResource sees a
// single operator with its operands.
PdfDirectObj* PdfDoubleTruck::RewriteRightContent(PdfXrefTable& table) {
    std::string text;
    {
        PdfEngine engine;
        engine.SetPage(right_);
        PdfEngine::CmdList* commands = engine.GetCommands();
        if (!commands) throw V5R_EXCEPTION("PdfDoubleTruck::Init()");
        for (const auto& command : *commands) {
            std::ostringstream written;
            command->Write(written);
            text += RenameResource(command->GetType(), written.str());
        }
    }
    PdfDirectObj* stream = NewObject(table, kFlateStreamStub);
    stream->SetStreamData(text.data(), text.size());
    return stream;
}

PdfDirectObj* PdfDoubleTruck::BuildContents(PdfXrefTable& table, const v5r::Rect& leftBox,
                                            const v5r::Rect& rightBox) {
    const PdfMatrix& m = rightMatrix_;
    // q saves the state before clipping to the left box, and the Q opening the second clip stream
    // restores it. Otherwise the left clip would still hold and hide the right page.
    const std::string leftClip =
        Format("q %.3f %.3f %.3f %.3f re W n\n", {leftBox.x, leftBox.y, leftBox.width, leftBox.height});
    // After cm the clip rectangle is read in the right page's own coordinates, so its crop box
    // goes in unscaled. The order must stay cm, then re W n.
    const std::string rightClip = Format(
        "Q q %.3f 0 0 %.3f %.3f %.3f cm %.3f %.3f %.3f %.3f re W n\n",
        {m.a(), m.d(), m.e(), m.f(), rightBox.x, rightBox.y, rightBox.width, rightBox.height});
    PdfDirectObj* first = NewObject(table, kStreamStub);
    first->SetStreamData(leftClip.data(), leftClip.size());
    PdfDirectObj* second = NewObject(table, kStreamStub);
    second->SetStreamData(rightClip.data(), rightClip.size());
    PdfDirectObj* rewritten = RewriteRightContent(table);

    std::ostringstream array;
    array << "[" << first->GetRefString();
    PdfDirectObj* leftContents = left_->GetPageObjects().contents;
    if (leftContents->GetKind() == PdfDirectObj::kArray) {
        // The elements are listed one by one because /Contents takes a flat array of streams, not
        // an array inside an array.
        for (const auto& element : leftContents->GetElements()) {
            array << ' ';
            element->Write(array);
        }
    } else {
        array << leftContents->GetRefString();
    }
    array << second->GetRefString() << rewritten->GetRefString() << " ]";
    return NewObject(table, array.str());
}

// Kinds that are references on either page are resolved and merged into new direct
// dictionaries, so the renamed right-page entries are found whatever form the kinds take.
PdfDirectObj* PdfDoubleTruck::MergeResources(PdfXrefTable& table) {
    PdfDirectObj* merged = NewObject(table, "<< >>");
    PdfDirectObj* left = PdfFetch(left_->GetPageObjects().resources, GetViewId());
    PdfDirectObj* right = PdfFetch(right_->GetPageObjects().resources, GetViewId());
    if (IsDict(left)) {
        for (const auto& [kind, value] : left->GetEntries())
            if (value) merged->UpdateDictKey(kind, Detached(table, *value));
    }
    if (!IsDict(right)) return merged;
    for (const auto& [kind, value] : right->GetEntries()) {
        if (!value) continue;
        const bool renamed = IsRenamedKind(kind);
        PdfDirectObj* leftKind = PdfFetch(merged->Get(kind), GetViewId());
        // A kind found only on the right page can be taken whole, unless its names need the
        // suffix.
        if (!leftKind && !renamed) {
            merged->UpdateDictKey(kind, Detached(table, *value));
            continue;
        }
        PdfDirectObj* rightKind = PdfFetch(value.get(), GetViewId());
        // Only dictionaries can be merged. If both pages have an array such as /ProcSet, the left
        // one stays.
        if (!IsDict(rightKind) || (leftKind && !IsDict(leftKind))) continue;
        PdfDirectObj combined(&table, 0, 0);
        combined.Parse("<< >>");
        if (leftKind) combined.CopyValue(*leftKind);
        // With /F1 on both pages the font dictionary ends up with /F1 and /F1-Right. With /GS0 in
        // both /ExtGState dictionaries only the left entry is kept.
        for (const auto& [name, entry] : rightKind->GetEntries()) {
            if (!entry) continue;
            if (renamed) {
                combined.UpdateDictKey(name + kSuffix, Detached(table, *entry));
            } else if (!combined.Get(name)) {
                combined.UpdateDictKey(name, Detached(table, *entry));
            }
        }
        merged->UpdateDictKey(kind, combined);
    }
    return merged;
}

PdfDirectObj* PdfDoubleTruck::CopyRectangles(PdfXrefTable& table, PdfDirectObj* leftArray,
                                             PdfDirectObj* rightArray, std::string_view key) {
    if (!leftArray && !rightArray) return nullptr;
    PdfDirectObj* copies = NewObject(table, "[ ]");
    for (PdfDirectObj* array : {leftArray, rightArray}) {
        if (!array) continue;
        for (const auto& element : array->GetElements()) {
            PdfDirectObj* source = PdfFetch(element.get(), GetViewId());
            if (!source) continue;
            PdfDirectObj* copy = NewObject(table, "null");
            copy->CopyValue(*source);
            copies->Append().MakeReference(copy->GetRefString().substr(1));
            PdfDirectObj* rect = IsDict(copy) ? copy->Get(key) : nullptr;
            if (array != rightArray || !rect || rect->GetKind() != PdfDirectObj::kArray ||
                rect->GetElementCount() < 4) {
                continue;
            }
            // Each pass moves one corner: elements 0 and 1, then 2 and 3. With scale 2 and shift
            // 580, -40, [10 20 60 70] becomes [600 0 700 100]. A coordinate that is not a number
            // ends the loop.
            for (int corner = 0; corner < 4; corner += 2) {
                PdfDirectObj* x = PdfFetch(&(*rect)[corner], 0);
                PdfDirectObj* y = PdfFetch(&(*rect)[corner + 1], 0);
                if (!x || !y || !x->IsNumber() || !y->IsNumber()) break;
                const v5r::Point moved = RightToSpreadPoint(x->GetReal(), y->GetReal());
                (*rect)[corner].SetReal(moved.x);
                (*rect)[corner + 1].SetReal(moved.y);
            }
        }
    }
    return copies;
}

PdfDirectObj* PdfDoubleTruck::BuildPageDict(PdfXrefTable& table, const SpreadObjects& spread) {
    PdfDirectObj* dictionary = NewObject(table, "<< >>");
    for (const auto& [key, value] : left_->GetPageDict()->GetEntries())
        if (value && IsKeptPageKey(key)) dictionary->UpdateDictKey(key, Detached(table, *value));
    // What the left page inherits from its page-tree nodes on the linear roads.
    if (!dictionary->Get("/Rotate")) {
        if (PdfDirectObj* rotate = left_->Entry("/Rotate"))
            dictionary->UpdateDictKey("/Rotate", Detached(table, *rotate));
    }
    // The right page is scaled to the left crop box, so only the width doubles: a crop box at 0, 0
    // of 600 by 800 becomes [0.000 0.000 1200.000 800.000].
    dictionary->UpdateDictKey("/MediaBox", PdfDirectObj(BoxText(Doubled(left_->GetMediaBox()))));
    dictionary->UpdateDictKey("/CropBox", PdfDirectObj(BoxText(Doubled(left_->GetCropBox()))));
    if (left_->Entry("/TrimBox"))
        dictionary->UpdateDictKey("/TrimBox", PdfDirectObj(BoxText(Doubled(left_->GetTrimBox()))));
    for (const auto& [key, text] : spread) {
        PdfDirectObj reference(&table, 0, 0);
        reference.MakeReference(text);
        dictionary->UpdateDictKey(key, reference);
    }
    return dictionary;
}
