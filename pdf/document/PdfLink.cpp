/*
 * Reads a link annotation, a bare action or a destination array into what the link opens: a URI, a
 * file, or a page with a view. The rectangle is read on construction; the rest waits for the first
 * getter that needs it and is kept until an assignment clears parsed_. Parse finds the action,
 * ParseAction branches on its type, and ParseDestination or SetURI fills in the target or sets the
 * kind back to kNone. The page and file pointers handed out lead into the link's object and must
 * not outlive it.
 */
#include "pdf/document/PdfLink.h"

#include <cmath>
#include <optional>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfPageRef.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

PdfDirectObj* OfKind(PdfDirectObj* value, PdfDirectObj::Kind kind) {
    return value && value->GetKind() == kind ? value : nullptr;
}

// Element index of an array as a number; none when the element is null or missing.
std::optional<double> OptionalNumber(PdfDirectObj& array, int index) {
    // The length is tested before indexing, so a short array such as [p /XYZ] gives no value and
    // the caller's default applies.
    if (index >= static_cast<int>(array.GetElementCount())) return std::nullopt;
    PdfDirectObj* value = PdfFetch(&array[index], kDocumentView);
    if (!value || value->GetKind() == PdfDirectObj::kNull) return std::nullopt;
    return value->GetPdfUnit();
}

// Element index of an array as a number; a missing element throws the object model's text.
double RequiredNumber(PdfDirectObj& array, int index) {
    PdfDirectObj* value = PdfFetch(&array[index], kDocumentView);
    if (!value) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
    return value->GetPdfUnit();
}

// Names keep their leading slash, so they are compared with "/URI" and the like. Anything but a
// name gives an empty string, which ParseAction treats as a missing /S.
std::string NameOf(PdfDirectObj* value) {
    return value && value->GetKind() == PdfDirectObj::kName ? value->GetText() : std::string();
}

}  // namespace

PdfLink::PdfLink() = default;

// The object is borrowed: owned_ stays empty, and a copy of this link shares the same pointer.
PdfLink::PdfLink(PdfDirectObj* object) : object_(PdfFetch(object, kDocumentView)) {
    if (object_) object_->MarkUsed(kDocumentView);
    ReadRect();
}

PdfLink::PdfLink(std::string_view text) : owned_(std::make_unique<PdfDirectObj>(text)) {
    object_ = owned_.get();
    ReadRect();
}

PdfLink::PdfLink(const PdfLink& other) { *this = other; }

PdfLink& PdfLink::operator=(const PdfLink& other) {
    // Without this test, resetting owned_ would destroy the very object about to be copied.
    if (this == &other) return *this;
    owned_.reset();
    object_ = other.object_;
    // An owned object is copied and object_ turned to the copy; otherwise it would dangle once the
    // other link is gone.
    if (other.owned_) {
        owned_ = std::make_unique<PdfDirectObj>(*other.owned_);
        object_ = owned_.get();
    }
    rect_ = other.rect_;
    deviceRect_ = other.deviceRect_;
    // The earlier parse left destPage_ and fileSpec_ pointing into the old object, so the next
    // getter must parse afresh.
    parsed_ = false;
    return *this;
}

PdfLink::~PdfLink() = default;

PdfDocument* PdfLink::GetDocument() const { return object_ ? object_->GetDocument() : nullptr; }

// Without a /Rect array the rectangle stays empty; an array that lacks a corner throws, and so
// does the constructor calling this.
void PdfLink::ReadRect() {
    rect_ = {};
    PdfDirectObj* rect = OfKind(PdfFetchKey(object_, "/Rect", kDocumentView), PdfDirectObj::kArray);
    if (rect) {
        rect_ = v5r::Rect::FromCorners(RequiredNumber(*rect, 0), RequiredNumber(*rect, 1),
                                       RequiredNumber(*rect, 2), RequiredNumber(*rect, 3));
    }
    deviceRect_ = rect_;
}

void PdfLink::Parse() {
    // Set before any work, so if a missing number throws part-way, later getters return what had
    // been filled in by then instead of throwing again.
    parsed_ = true;
    kind_ = kNone;
    uri_.clear();
    fileSpec_ = PdfFileSpec();
    destPage_ = nullptr;
    destKind_ = 0;
    zoom_ = 0;
    destRect_ = {};
    if (!object_) return;
    PdfDirectObj* action = object_;
    // /A wins over /Dest, which is looked at only while the action is still the object itself.
    // Without /A the object may be a bare action or a destination array.
    if (object_->GetKind() == PdfDirectObj::kDict && object_->Get("/A")) {
        action = PdfFetchKey(object_, "/A", kDocumentView);
    }
    if (action && action->GetKind() == PdfDirectObj::kArray) {
        kind_ = kGoTo;
        ParseDestination(action);
        return;
    }
    if (!OfKind(action, PdfDirectObj::kDict)) return;
    ParseAction(action);
}

void PdfLink::ParseAction(PdfDirectObj* action) {
    const std::string type = NameOf(PdfFetchKey(action, "/S", kDocumentView));
    // This is an annotation without /A, or one with neither /S nor /A. An /A dictionary lacking /S
    // matches no branch, and the link stays kNone.
    if (type.empty() && action == object_) {
        if (!object_->Get("/Dest")) return;
        kind_ = kGoTo;
        ParseDestination(PdfFetchKey(object_, "/Dest", kDocumentView));
    } else if (type == "/URI") {
        PdfDirectObj* uri = PdfFetchKey(action, "/URI", kDocumentView);
        // The kind is set before the call because SetURI may put it back to kNone; the other order
        // would undo that refusal. The same holds for ParseDestination below.
        kind_ = kURI;
        SetURI(uri ? uri->GetText() : std::string());
    } else if (type == "/GoTo") {
        kind_ = kGoTo;
        ParseDestination(PdfFetchKey(action, "/D", kDocumentView));
    } else if (type == "/GoToR") {
        kind_ = kGoToR;
        fileSpec_ = PdfFileSpec(PdfFetchKey(action, "/F", kDocumentView));
        // A link to another file without a destination still opens that file.
        if (action->Get("/D")) ParseDestination(PdfFetchKey(action, "/D", kDocumentView));
    } else if (type == "/Launch") {
        kind_ = kLaunch;
        fileSpec_ = PdfFileSpec(PdfFetchKey(action, "/F", kDocumentView));
    }
}

void PdfLink::ParseDestination(PdfDirectObj* destination) {
    // Named destinations are not looked up.
    if (!OfKind(destination, PdfDirectObj::kArray)) {
        kind_ = kNone;
        return;
    }
    PdfDirectObj& array = *destination;
    // Kept unresolved, since the page lookups need the reference itself, with its object number,
    // and not the page it names.
    destPage_ = &array[0];
    const std::string fit = NameOf(PdfFetch(&array[1], kDocumentView));
    // -1 marks a coordinate that was not given. An unknown fit name leaves this rectangle and a
    // destKind_ of 0.
    destRect_ = v5r::Rect(-1, -1, 0, 0);
    if (fit == "/XYZ") {
        destKind_ = kXYZ;
        // [p /XYZ null 700 0] gives x -1, y 700 and zoom 0; a missing zoom also reads as 0.
        destRect_ = v5r::Rect(OptionalNumber(array, 2).value_or(-1),
                              OptionalNumber(array, 3).value_or(-1), 0, 0);
        zoom_ = OptionalNumber(array, 4).value_or(0);
    } else if (fit == "/Fit" || fit == "/FitB") {
        destKind_ = fit == "/Fit" ? kFit : kFitB;
        destRect_ = v5r::Rect(0, 0, 0, 0);
    } else if (fit == "/FitH" || fit == "/FitBH") {
        destKind_ = fit == "/FitH" ? kFitH : kFitBH;
        // The one number of this form is a height on the page and goes to y; for /FitV and /FitBV
        // below it goes to x. The other coordinate is 0, not the -1 of a value left out.
        destRect_ = v5r::Rect(0, OptionalNumber(array, 2).value_or(-1), 0, 0);
    } else if (fit == "/FitV" || fit == "/FitBV") {
        destKind_ = fit == "/FitV" ? kFitV : kFitBV;
        destRect_ = v5r::Rect(OptionalNumber(array, 2).value_or(-1), 0, 0, 0);
    } else if (fit == "/FitR") {
        destKind_ = kFitR;
        // All four numbers are required and read before destRect_ changes, so a throw leaves the
        // -1 marks whole.
        const double left = RequiredNumber(array, 2);
        const double bottom = RequiredNumber(array, 3);
        const double right = RequiredNumber(array, 4);
        const double top = RequiredNumber(array, 5);
        destRect_.x = left;
        // y holds the top edge, not the bottom: [p /FitR 10 20 110 220] gives x 10, y 220, width
        // 100 and height 200.
        destRect_.y = top;
        destRect_.width = std::fabs(right - left);
        destRect_.height = std::fabs(top - bottom);
    }
}

void PdfLink::SetURI(const std::string& text) {
    if (v5r::StartsWithNoCase(text, "www.")) {
        uri_ = "http://" + text;
        return;
    }
    // Only text that begins with "./" is resolved against the document; any other text is kept as
    // written, a relative path such as "a.html" included.
    if (text.rfind("./", 0) != 0) {
        uri_ = text;
        return;
    }
    // A relative URI names a file beside the document; one that leads out of the document's
    // folder is refused and the link does nothing.
    const std::string rest = text.substr(2);
    // The query is set aside so that slashes or dots in it are not read as path components, then
    // put back: "./a/b.html?x=1" resolves "a/b.html" and regains "?x=1".
    const std::size_t query = rest.find('?');
    PdfDocument* document = GetDocument();
    std::string resolved;
    // A link whose object has no document has no folder to resolve against, so it is refused as
    // well.
    if (!document ||
        !PdfFileSpec::ResolveRelative(document->GetPath(), rest.substr(0, query), resolved)) {
        kind_ = kNone;
        uri_.clear();
        return;
    }
    uri_ = resolved + (query == std::string::npos ? std::string() : rest.substr(query));
}

// Like the other getters, this parses on demand, so they may be called in any order. The first
// call can throw for a malformed destination.
std::int32_t PdfLink::GetActionType() {
    if (!parsed_) Parse();
    return kind_;
}

const std::string& PdfLink::GetURI() {
    if (!parsed_) Parse();
    return uri_;
}

const PdfFileSpec& PdfLink::GetFileSpec() {
    if (!parsed_) Parse();
    return fileSpec_;
}

PdfDirectObj* PdfLink::GetDestObject() {
    if (!parsed_) Parse();
    return destPage_;
}

std::int32_t PdfLink::GetDestKind() {
    if (!parsed_) Parse();
    return destKind_;
}

double PdfLink::GetDestZoom() {
    if (!parsed_) Parse();
    return zoom_;
}

const v5r::Rect& PdfLink::GetDestRect() {
    if (!parsed_) Parse();
    return destRect_;
}

std::int32_t PdfLink::GetDestPageNumber() {
    if (!parsed_) Parse();
    // 0 stands for no destination, and also for a page reference that cannot be looked up because
    // there is no document.
    if (!destPage_) return 0;
    if (destPage_->GetKind() == PdfDirectObj::kInteger) return destPage_->GetInteger();
    PdfDocument* document = GetDocument();
    if (destPage_->GetKind() != PdfDirectObj::kRef || !document) return 0;
    return document->GetPageNumber(destPage_->GetRefNum());
}

bool PdfLink::GetDestPageIndex(std::int32_t& pageIndex, v5r::Rect& rect) {
    if (!parsed_) Parse();
    PdfDocument* document = GetDocument();
    // The page of a kGoToR link belongs to another file, so it has no index here. On every false
    // return the two outputs are left untouched.
    if (kind_ != kGoTo || !destPage_ || !document) return false;
    const std::int32_t index = destPage_->GetKind() == PdfDirectObj::kInteger
                                   ? destPage_->GetInteger()
                                   : PdfPageIndexOfRef(destPage_);
    // An integer comes straight from the file and may name a page the document does not have.
    if (index < 0 || index >= document->GetPageCount()) return false;
    pageIndex = index;
    rect = destRect_;
    return true;
}

// Tells whether the values a link reads from this dictionary are loaded, without loading them. /D
// and /F are tested because the object may itself be an action. Absent keys count as loaded, and
// so does anything other than a dictionary.
bool PdfLink::IsLinkAvail(PdfDirectObj* object) {
    if (!OfKind(object, PdfDirectObj::kDict)) return true;
    for (const char* key : {"/Rect", "/A", "/D", "/F", "/Dest"}) {
        if (!PdfIsFetched(object->Get(key))) return false;
    }
    return true;
}
