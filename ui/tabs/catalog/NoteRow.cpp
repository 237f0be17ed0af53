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

// What page order compares, in order of weight.
struct PageKey {
    long number = 0;
    // Letters before numbers on the same number; then a label with a '-' before one without.
    int kind = 0;
    long afterDash = 0;
    std::string label;
    std::string title;

    auto Tie() const { return std::tie(number, kind, afterDash, label, title); }
};

PageKey KeyOf(const NoteRow& row) {
    PageKey key;
    key.label = Folded(row.label);
    key.title = Folded(row.title);
    if (StartsWithLetter(row.label)) return key;
    const std::size_t dash = row.label.find('-');
    key.number = std::strtol(row.label.substr(0, dash).c_str(), nullptr, 10);
    key.kind = dash == std::string::npos ? 2 : 1;
    if (dash != std::string::npos) key.afterDash = std::strtol(row.label.c_str() + dash + 1, nullptr, 10);
    return key;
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
    return KeyOf(a).Tie() < KeyOf(b).Tie();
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
