#pragma once
// The tear pages as the tree changes them: presentations are the books of the tear-pages
// catalogue, brochures their PDF sections of type 9, and a brochure's pages are its document's
// pages named by the entries of its outline index (role 5), entry n naming page n. Every
// change goes through the section's page edits, which keep pages and entries in step.
//
// The catalogue is the document's; the model neither owns nor saves it on its own: callers
// call Save after each change. The user's own files may be damaged: a presentation whose book
// file, or a brochure whose file, cannot be read stands with nothing in it, and Faults says
// why. Used on the user-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/core/FileFault.h"
#include "support/core/Version.h"

namespace Kv {
class Archive;
class Book;
class Page;
class SectionGroup;
class SectionPDF;
}  // namespace Kv

namespace Tabs::TearPages {

// Where a tree item stands: level 0 presentation, 1 brochure, 2 page, with its indexes; the
// indexes below its level are those of its first child and that child's first child (-1 when
// there is none).
struct TearPagePlace {
    int level = 0;
    int presentation = -1;
    int brochure = -1;
    int page = -1;
};

class TearPageModel {
public:
    // Role number of a brochure's page list.
    static constexpr std::int32_t kPageListRole = 5;
    static constexpr std::int32_t kBrochureType = 9;

    // Presentation and brochure names are fields of the catalogue's and books' records: a '|',
    // a line break or a leading '*' would not read back, so they become '-'.
    static std::string RecordName(std::string name);

    // A catalogue made in memory is written into the folder the first time.
    TearPageModel(Kv::Archive& catalogue, v5r::Version version, std::string folder);

    Kv::Archive& Catalogue() { return catalogue_; }
    // Null for an index outside the catalogue, the presentation or the brochure.
    Kv::Book* Presentation(int index);
    Kv::SectionPDF* Brochure(int presentation, int brochure);
    static Kv::SectionPDF* BrochureOf(Kv::Book& presentation, int brochure);
    // None when the presentation's book file cannot be read (see Faults).
    static int BrochureCount(Kv::Book& presentation);
    // The brochure's page names in page order; none when its file cannot be read.
    static std::vector<std::string> PageNames(Kv::SectionPDF& brochure);
    // Why the presentation shows less than it holds: the fault of its book file, else one for
    // each brochure whose file cannot be read. Empty when everything reads.
    static std::vector<v5r::FileFault> Faults(Kv::Book& presentation);
    // The brochure's page, owned by its document; null when there is none.
    static Kv::Page* PageOf(Kv::SectionPDF& brochure, int page);

    Kv::Book& AddPresentation(const std::string& name);
    static Kv::SectionPDF& AddBrochure(Kv::Book& presentation, const std::string& name);
    // The brochure of that name ignoring case, or a new one appended (created then true).
    static Kv::SectionPDF& FindOrAddBrochure(Kv::Book& presentation, const std::string& name,
                                             bool& created);
    // The index of the presentation of that name ignoring case; -1 when there is none.
    int FindPresentation(const std::string& name);
    // Places one page: position -2 appends, -1 puts it first, else after that position;
    // after -1 and -2 the position is 0, else it names the page just placed.
    void PlacePage(int& position, Kv::SectionPDF& target, Kv::Page* page, const std::string& name);

    // The place completed downwards with first children.
    TearPagePlace Complete(TearPagePlace place);
    void Rename(const TearPagePlace& place, const std::string& name);
    // The copy is named newName and stands right after the original.
    void Duplicate(const TearPagePlace& place, const std::string& newName);
    // Copy Here and Move Here of the tree's drop menu.
    void Drop(const TearPagePlace& source, const TearPagePlace& target, bool move,
              const std::string& copyName);
    // Where the page of the brochure at that index stands once the last Drop placed its
    // pages, the index it had before it.
    int PageAfterDrop(const Kv::SectionPDF& brochure, int page) const;
    void Remove(const TearPagePlace& place);

    // Writes the catalogue, its books and their brochures' files; each file is replaced whole
    // or not at all. False when something could not be written. The files of removed brochures
    // and the folders of removed presentations are deleted only once the catalogue and books
    // without them are written, so a write that fails or is cut short never leaves a book
    // naming a deleted file or the catalogue naming a deleted folder.
    bool Save();
    // Saves; empty when the save succeeded, else the text that tells the user why not.
    std::string SaveAndDescribe();

private:
    void CopyPages(Kv::SectionPDF& from, Kv::SectionPDF& to, int position);
    void CopyBrochureInto(Kv::SectionPDF& from, Kv::Book& presentation);
    void DropPage(const TearPagePlace& source, const TearPagePlace& target, bool move,
                  const std::string& copyName);
    void DropBrochure(const TearPagePlace& source, const TearPagePlace& target, bool move,
                      const std::string& copyName);
    void DropPresentation(const TearPagePlace& source, const TearPagePlace& target, bool move);

    // Removes the presentation, keeping its folder until the next save.
    void RemovePresentation(int index);
    // Removes the brochure, keeping its file until the next save.
    void RemoveBrochure(Kv::Book& presentation, int index);

    // A page the last Drop placed: its brochure and the index it took.
    struct PlacedPage {
        const Kv::SectionPDF* brochure;
        int index;
    };

    Kv::Archive& catalogue_;
    v5r::Version version_;
    std::vector<PlacedPage> placed_;
    std::vector<std::unique_ptr<Kv::Book>> removed_;
    // Declared after removed_ so they go first: a brochure names its presentation.
    std::vector<std::unique_ptr<Kv::SectionGroup>> removedBrochures_;
    std::string folder_;
};

}  // namespace Tabs::TearPages
