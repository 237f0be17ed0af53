/*
 * Reads a note annotation's dictionary and writes its rectangle and title back to it. The
 * constructors read only the rectangle; the first getter that needs more runs Parse, which fills
 * title, contents, popup and open flag together. A popup is itself a note, so the rectangle
 * methods walk the chain of popups parsed so far. The setters change the dictionary and leave the
 * values already read as they were.
 */
#include "pdf/content/page/PdfNote.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pdf/content/engine/PdfLiteralString.h"
#include "pdf/document/CompactSpaces.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;
constexpr std::string_view kSectionEnd = "\r** ";

std::string TextOf(PdfDirectObj* value) {
    if (!value) return {};
    if (value->GetKind() == PdfDirectObj::kHexString) {
        const std::string* bytes = value->GetHexString();
        return bytes ? *bytes : std::string();
    }
    return value->GetKind() == PdfDirectObj::kString ? value->GetText() : std::string();
}

// A missing /Rect or one that is no array gives a default rectangle, but a corner that fetches to
// null throws.
v5r::Rect RectOf(PdfDirectObj* dictionary) {
    PdfDirectObj* rect = PdfFetchKey(dictionary, "/Rect", kDocumentView);
    if (!rect || rect->GetKind() != PdfDirectObj::kArray) return {};
    auto corner = [rect](int index) {
        PdfDirectObj* value = PdfFetch(&(*rect)[index], kDocumentView);
        if (!value) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
        return value->GetPdfUnit();
    };
    return v5r::Rect::FromCorners(corner(0), corner(1), corner(2), corner(3));
}

// to_chars ignores the locale, so the decimal separator stays the point that PDF numbers need.
void AppendFixed2(std::string& out, double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    out.append(text, error == std::errc() ? end : text);
}

}  // namespace

PdfNote::PdfNote(PdfDirectObj* dictionary) : dictionary_(PdfFetch(dictionary, kDocumentView)) {
    if (dictionary_) dictionary_->MarkUsed(kDocumentView);
    LoadRect();
}

// dictionary_ is declared before owned_, so the raw pointer is read before the move empties the
// parameter; swapping the two members would leave it null.
PdfNote::PdfNote(std::unique_ptr<PdfDirectObj> dictionary)
    : dictionary_(dictionary.get()), owned_(std::move(dictionary)) {
    LoadRect();
}

PdfNote::~PdfNote() = default;

void PdfNote::LoadRect() {
    for (PdfNote* note = this; note; note = note->popup_.get()) {
        note->rect_ = RectOf(note->dictionary_);
        note->deviceRect_ = note->rect_;
    }
}

// Two opposite corners are enough for scaling and quarter turns; at other angles the result would
// not enclose the turned rectangle.
void PdfNote::UpdateDeviceRect(const PdfMatrix& matrix) {
    for (PdfNote* note = this; note; note = note->popup_.get()) {
        const v5r::Rect& r = note->rect_;
        const v5r::Point p = matrix.TransformPoint({r.x, r.y});
        const v5r::Point q = matrix.TransformPoint({r.x + r.width, r.y + r.height});
        note->deviceRect_ = v5r::Rect::FromCorners(p.x, p.y, q.x, q.y);
    }
}

bool PdfNote::IsLoadable(PdfDirectObj* dictionary) {
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict) return true;
    for (const char* key : {"/Rect", "/T", "/Popup"}) {
        if (!PdfIsFetched(dictionary->Get(key))) return false;
    }
    return true;
}

void PdfNote::Parse() {
    title_ = TextOf(PdfFetchKey(dictionary_, "/T", kDocumentView));
    std::transform(title_.begin(), title_.end(), title_.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    PdfDirectObj* contents = PdfFetchKey(dictionary_, "/Contents", kDocumentView);
    contents_ = contents && contents->GetKind() == PdfDirectObj::kString ? contents->GetText()
                                                                         : std::string();
    PdfDirectObj* popup = PdfFetchKey(dictionary_, "/Popup", kDocumentView);
    popup_.reset();
    // The popup borrows its dictionary and reads its own rectangle at once, but its device
    // rectangle equals the page one until UpdateDeviceRect runs again.
    if (popup && popup->GetKind() == PdfDirectObj::kDict) popup_ = std::make_unique<PdfNote>(popup);
    PdfDirectObj* open = PdfFetchKey(dictionary_, "/Open", kDocumentView);
    open_ = open ? open->GetBoolean() : 0;
    // Set last, so a throw above leaves the note unparsed and the next getter tries again.
    parsed_ = true;
}

const std::string& PdfNote::GetTitle() {
    if (!parsed_) Parse();
    return title_;
}

const std::string& PdfNote::GetContents() {
    if (!parsed_) Parse();
    return contents_;
}

PdfNote* PdfNote::GetPopup() {
    if (!parsed_) Parse();
    return popup_.get();
}

bool PdfNote::IsOpen() {
    if (!parsed_) Parse();
    return open_ != 0;
}

std::string PdfNote::GetSection(std::string_view marker) {
    if (!parsed_) Parse();
    const std::string markerText(marker);
    // Contents that do not open with a marker are plain text: the contents section is the whole of
    // it and other sections are empty.
    if (contents_.size() >= 3 && contents_.rfind("** ", 0) != 0) {
        return v5r::CompareNoCase(markerText.c_str(), "** CONTENTS **") == 0 ? contents_
                                                                             : std::string();
    }
    // With "** NAME **\rfoo\r** HEADING **" and the marker "** NAME **", the marker ends at 10,
    // the carriage return moves start to 11, the next marker is found at 14, and "foo" is cut out.
    const std::size_t found = contents_.find(marker);
    if (found == std::string::npos) return {};
    std::size_t start = found + marker.size();
    if (start < contents_.size() && contents_[start] == '\r') ++start;
    std::size_t end = contents_.find(kSectionEnd, start);
    if (end == std::string::npos) end = contents_.size();
    std::string section = contents_.substr(start, end - start);
    if (!section.empty() && section.back() == '\r') section.pop_back();
    // A heading keeps its spacing and line breaks; other sections are compacted.
    if (v5r::CompareNoCase(markerText.c_str(), "** HEADING **") == 0) return section;
    return CompactSpaces(section);
}

// For 10, 20, 100, 50 the text is "[10.00 20.00 110.00 70.00 ]". rect_ keeps its old value until
// LoadRect reads the dictionary again.
int PdfNote::SetRect(double x, double y, double width, double height) {
    if (!dictionary_) throw V5R_EXCEPTION("PdfNote::SetRect()");
    std::string text = "[";
    for (double value : {x, y, x + width, y + height}) {
        AppendFixed2(text, value);
        text += ' ';
    }
    text += ']';
    dictionary_->UpdateDictKey("/Rect", PdfDirectObj(text));
    dictionary_->MarkDirty();
    return 1;
}

int PdfNote::SetTitle(std::string_view text) {
    if (!dictionary_) throw V5R_EXCEPTION("PdfNote::SetTitle()");
    dictionary_->UpdateDictKey("/T", PdfDirectObj(PdfLiteralString(text)));
    dictionary_->MarkDirty();
    return 1;
}
