#pragma once
// One row of a notes list: the note itself (rows find their notes by identity, never again by
// label and title), its title text, the label of its page, and whether that page is gone from
// the section (a note kept from an earlier edition of the book). NoteRowOrder sorts rows by
// page or by title; rows neither order puts apart keep their list order.

#include <memory>
#include <string>
#include <vector>

namespace Kv {
class Document;
class StickyNote;
}

namespace Tabs::Catalog {

struct NoteRow {
    std::shared_ptr<Kv::StickyNote> note;
    std::string title;
    std::string label;
    bool pageMissing = false;

    // The row of a note of the document's section; a page outside the document is labelled by
    // its number and " (missing)".
    static NoteRow Of(const std::shared_ptr<Kv::StickyNote>& note, Kv::Document* document);
};

class NoteRowOrder {
public:
    // Page order: rows of one label by title; two labels that both begin with a letter as
    // texts, case ignored; any other pair by the number a label starts with (the text before
    // its first '-'), a label with a '-' before one without it on the same number, then by the
    // number after the '-'. Letter labels read as number 0 there, so "0-3" comes before "A-5".
    // Across such labels the order need not be transitive ("A-9" before "B-1" before "0-5"
    // before "A-9"); the stable sort then places those rows by the pairs it compares.
    static bool PageBefore(const NoteRow& a, const NoteRow& b);
    // Title order: the titles compared case ignored, rows of equal titles in page order.
    static bool TitleBefore(const NoteRow& a, const NoteRow& b);
    static void Sort(std::vector<NoteRow>& rows, bool byTitle);
};

}  // namespace Tabs::Catalog
