#include "ui/tabs/catalog/NoteRow.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "book/StickyNote.h"
#include "book/sections/Document.h"
#include "support/core/Ascii.h"

namespace Tabs::Catalog {

namespace {

constexpr const char* kMissingMark = " (missing)";

bool StartsWithLetter(const std::string& text) {
    return !text.empty() && (v5r::IsAsciiUpper(text.front()) || v5r::IsAsciiLower(text.front()));
}

std::string Folded(std::string text) {
    v5r::ToAsciiLower(text);
    return text;
}

// A label's numbers for page order: the number it starts with (leading blanks and a sign
// allowed, taken from the text before its first '-'), a label with a '-' before one without it
// on the same number, then the number after the '-'.
auto NumbersOf(const std::string& label) {
    const std::size_t dash = label.find('-');
    const long number = std::strtol(label.substr(0, dash).c_str(), nullptr, 10);
    if (dash == std::string::npos) return std::tuple(number, 1, 0L);
    return std::tuple(number, 0, std::strtol(label.c_str() + dash + 1, nullptr, 10));
}

}  // namespace

NoteRow NoteRow::Of(const std::shared_ptr<Kv::StickyNote>& note, Kv::Document* document) {
    NoteRow row;
    row.note = note;
    row.title = note->GetTextForExport();
    const std::int32_t page = note->GetLocation().GetPageIndex();
    row.pageMissing = !document || page < 0 || page >= document->GetPageCount();
    if (row.pageMissing) {
        row.label = std::to_string(page + 1) + kMissingMark;
    } else if (!document->GetPageLabel(page, row.label) || row.label.empty()) {
        row.label = std::to_string(page + 1);
    }
    return row;
}

bool NoteRowOrder::PageBefore(const NoteRow& a, const NoteRow& b) {
    if (a.label == b.label) return Folded(a.title) < Folded(b.title);
    if (StartsWithLetter(a.label) && StartsWithLetter(b.label))
        return Folded(a.label) < Folded(b.label);
    return NumbersOf(a.label) < NumbersOf(b.label);
}

bool NoteRowOrder::TitleBefore(const NoteRow& a, const NoteRow& b) {
    const std::string first = Folded(a.title);
    const std::string second = Folded(b.title);
    if (first != second) return first < second;
    return PageBefore(a, b);
}

void NoteRowOrder::Sort(std::vector<NoteRow>& rows, bool byTitle) {
    std::stable_sort(rows.begin(), rows.end(), byTitle ? TitleBefore : PageBefore);
}

}  // namespace Tabs::Catalog
