#pragma once
// The view's reads of its section's file before it shows or draws more of it. A page is read
// before the view moves to it, and a section file changed, cut or replaced since the view's
// document read it is read again first, so that a file that cannot be read is told naming it
// (changed while open, damaged) and the view stays where it was. The part works on the view's
// section and section document, whose reads it alone makes after the section opened.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class KvView;
namespace Kv {
class Document;
class Page;
class Section;
}  // namespace Kv

class ViewSectionReads {
public:
    explicit ViewSectionReads(KvView& view) : view_(view) {}

    // The section's document, opened; a PDF section's file that cannot be opened throws its
    // v5r::FileFault (see Kv::SectionPDF::Open), and one without a path is missing. An empty
    // file holds no PDF to show, though the reader takes it for a new document to be written (a
    // brochure left without pages is saved so).
    static std::shared_ptr<Kv::Document> Open(Kv::Section& section);

    // Reads the page of the section that showing the page reads (with facing, the page beside
    // it in its spread too): a page whose objects are damaged is told naming the section's
    // file, and false answered, before anything the view shows changes.
    bool ReadsPage(std::int32_t page, bool facing = false);
    // Before a command draws or reads the shown page again: the section's file read again when
    // it changed; one that cannot be is told, false answered.
    bool ReadsShownSection();
    // Reads more of a page of the section than showing it reads (its notes, its beads) through
    // read; a page whose objects are damaged is told as ReadsPage tells it, and false answered,
    // as for a page the section does not have.
    bool ReadsPageParts(std::int32_t page, const std::function<void(Kv::Page&)>& read);
    // Tells a page of the section that cannot be read, naming a PDF section's file; the page
    // box shows the page shown again.
    void TellUnreadablePage(const std::exception_ptr& error);

private:
    // The page of the section that showing the page reads; -1 when a cover picture shows.
    std::int32_t PageToRead(std::int32_t page) const;
    bool ReadsSectionFileAgain(std::int32_t index);
    bool TellChangedFile();

    KvView& view_;
};
