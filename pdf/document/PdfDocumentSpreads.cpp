// The document's rules of facing pages: the spread mode, which pages are right-hand pages,
// which neighbours pair into a spread, the page box those tests use, and page labels with the
// "-LEFT", "-RIGHT" and "-DT" marks of spread halves and spreads.

#include <cmath>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfPageLabels.h"
#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"

namespace {

// True when the text ends in the mark (compared ignoring case) with at least one character
// before it.
bool EndsWithMark(std::string_view text, std::string_view mark) {
    return text.size() > mark.size() &&
           v5r::AsciiUpperCopy(text.substr(text.size() - mark.size())) == mark;
}

// A box array [x1 y1 x2 y2]; fewer than four numbers throw the array's access text.
v5r::Rect BoxOf(PdfDirectObj* box) {
    PdfDirectObj none;
    PdfDirectObj& array = box ? *box : none;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        PdfDirectObj* value = PdfFetch(&array[i], 0);
        if (!value) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
        values[i] = value->GetPdfUnit();
    }
    v5r::Rect rect;
    rect.Set(values[0], values[1], values[2] - values[0], values[3] - values[1]);
    return rect;
}

}  // namespace

bool PdfDocument::SetDoubleTruckMode(char mode) {
    if (mode == spreadMode_) return true;
    if (mode != '(' && mode != '*' && mode != ')') return false;
    if (mode != ')' && pages_) pages_->EmptyRing();
    spreadMode_ = mode;
    return true;
}

PdfPage* PdfDocument::GetDoubleTruck(PdfPage* left, PdfPage* right) {
    if (!pages_ || !left || !right) throw V5R_EXCEPTION("PdfDocument::GetDoubleTruck()");
    return pages_->GetDoubleTruck(left, right);
}

PdfPageLabels& PdfDocument::GetPageLabels() {
    if (!labels_) labels_ = std::make_unique<PdfPageLabels>(catalog_);
    return *labels_;
}

bool PdfDocument::IsRightPage(std::int32_t index) {
    std::string label;
    if (!GetPageLabels().GetLabel(index, label)) throw V5R_EXCEPTION("PdfDocument::IsRightPage()");
    const std::int64_t number = label.empty() ? std::int64_t(index) + 1 : GetPageLabelNumber(label);
    const bool odd = number % 2 != 0;
    return parity_ == '+' ? odd : !odd;
}

bool PdfDocument::BoxesPair(const v5r::Rect& left, const v5r::Rect& right) {
    if (left.width > left.height || right.width > right.height) return false;
    return std::fabs(left.width - right.width) <= 0.2 * right.width &&
           std::fabs(left.height - right.height) <= 0.2 * right.height;
}

bool PdfDocument::IsDoubleTruck(std::int32_t index) {
    std::int32_t left = 0;
    if (IsRightPage(index)) {
        if (index <= 0 || IsRightPage(index - 1)) return false;
        left = index - 1;
    } else {
        if (index >= GetPageCount() - 1 || !IsRightPage(index + 1)) return false;
        left = index;
    }
    return BoxesPair(GetPageBox(left), GetPageBox(left + 1));
}

v5r::Rect PdfDocument::GetPageBox(std::int32_t index) {
    std::unique_ptr<PdfDirectObj> page = GetPageObj(index);
    if (!page) throw V5R_EXCEPTION("PdfDocument::GetPageBox()");
    PdfDirectObj* media = PdfFetch(page->Get("/MediaBox"), 0);
    PdfDirectObj* crop = PdfFetch(page->Get("/CropBox"), 0);
    const v5r::Rect mediaBox = BoxOf(media);
    const v5r::Rect box = crop ? BoxOf(crop) : mediaBox;
    return box.Intersect(mediaBox.x, mediaBox.y, mediaBox.width, mediaBox.height);
}

std::int32_t PdfDocument::GetPageLabel(std::int32_t index, std::string& text) {
    text.clear();
    if (!GetPageLabels().GetLabel(index, text)) return 0;
    if (EndsWithMark(text, "-LEFT")) {
        text.resize(text.size() - 5);
    } else if (EndsWithMark(text, "-RIGHT")) {
        text.resize(text.size() - 6);
    }
    return 1;
}

std::string PdfDocument::GetPageLabelText(std::int32_t index, bool isSpread) {
    // Only a page that pairs with its neighbour has a spread, named by its left page.
    isSpread = isSpread && IsDoubleTruck(index);
    if (isSpread && IsRightPage(index)) --index;
    std::string label;
    GetPageLabel(index, label);
    const std::size_t first = label.find_first_not_of(' ');
    label.erase(0, first == std::string::npos ? label.size() : first);
    if (isSpread && !label.empty()) label += "-DT";
    return label;
}

bool PdfDocument::IsDoubleTruckLabel(std::string_view text) {
    return v5r::AsciiUpperCopy(text).find("-DT") != std::string::npos;
}

bool PdfDocument::FindPageByLabel(std::string_view text, std::int32_t& index) {
    return GetPageLabels().FindPage(text, index);
}

std::int32_t PdfDocument::GetPageLabelNumber(std::string_view label) {
    std::string prefix, suffix;
    std::int32_t number = 0;
    SplitPageLabel(label, prefix, number, suffix);
    return number;
}
