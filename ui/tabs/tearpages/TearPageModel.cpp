/*
 * Carries out the changes the tree asks for on a catalogue whose books are presentations and whose
 * sections are brochures of PDF pages. Places are plain indexes, looked up anew in each call; one
 * that leads nowhere gives null and the change is dropped without a word. A drop copies pages
 * first, noting each insertion in placed_ so that PageAfterDrop can follow a page, and removes the
 * source last when it is a move. Removed brochures and presentations are held until Save has
 * written the catalogue, and only then are their documents and files let go.
 */
#include "ui/tabs/tearpages/TearPageModel.h"

#include <exception>
#include <memory>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "indexes/IndexAdobeOutline.h"
#include "support/core/FileFault.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/Log.h"

namespace Tabs::TearPages {

namespace {

constexpr std::int32_t kBrochureRecord = 1;
constexpr const char* kPageListLanguage = "enu";

// Before, the page goes first; in the middle, right after the position; -2 appends.
constexpr int kAppend = -2;
constexpr int kFront = -1;

bool SameNoCase(const std::string& a, const std::string& b) {
    return v5r::CompareNoCase(a.c_str(), b.c_str()) == 0;
}

// The presentation's sections, its book file read first; throws the book file's fault,
// whatever its reader threw.
std::size_t SectionCountOf(Kv::Book& presentation) {
    // A FileFault has its own clause ahead of the general one, so it passes on unchanged and only
    // other errors are turned into NotRead.
    try {
        return presentation.GetSectionCount();
    } catch (const v5r::FileFault&) {
        throw;
    } catch (const std::exception&) {
        throw v5r::FileFault::NotRead(presentation.GetFolder() + presentation.GetFileName());
    }
}

// The brochure's page names, read from its file by the page list; throws the file's fault,
// whatever the list's reader threw. A file that did not open lists nothing, which an empty
// brochure does too: such a list tells the file's fault.
std::vector<std::string> ReadPageNames(Kv::SectionPDF& brochure) {
    std::vector<std::string> names;
    Kv::Index* list = brochure.FindIndexByRole(TearPageModel::kPageListRole);
    // A brochure without a page list has no names and no fault.
    if (!list) return names;
    const std::string& path = brochure.GetPdfPath();
    try {
        for (Kv::IndexHit hit = list->FirstEntry(); !list->IsAtEnd(); hit = list->NextEntry()) {
            names.push_back(list->GetHitText(hit));
        }
    } catch (const v5r::FileFault&) {
        throw;
    } catch (const std::exception&) {
        throw v5r::FileFault::NotRead(path);
    }
    // A brochure without a path is merely empty; only one that names a file and did not open it is
    // at fault.
    if (names.empty() && !path.empty() && !brochure.IsOpened())
        throw v5r::FileFault::NotOpened(path);
    return names;
}

}  // namespace

// Replaces '|' and line breaks anywhere, but '*' only at the front: "*A|B*" becomes "-A-B*". The
// length stays the same, and an empty name stays empty.
std::string TearPageModel::RecordName(std::string name) {
    for (char& c : name) {
        if (c == '|' || c == '\r' || c == '\n') c = '-';
    }
    if (!name.empty() && name.front() == '*') name.front() = '-';
    return name;
}

TearPageModel::TearPageModel(Kv::Archive& catalogue, v5r::Version version, std::string folder)
    : catalogue_(catalogue), version_(version), folder_(std::move(folder)) {}

// Null for an index outside the catalogue, -1 included, which is how an absent place is written.
Kv::Book* TearPageModel::Presentation(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= catalogue_.GetBookCount()) return nullptr;
    return catalogue_.GetBook(static_cast<std::size_t>(index));
}

Kv::SectionPDF* TearPageModel::Brochure(int presentation, int brochure) {
    Kv::Book* book = Presentation(presentation);
    return book ? BrochureOf(*book, brochure) : nullptr;
}

Kv::SectionPDF* TearPageModel::BrochureOf(Kv::Book& presentation, int brochure) {
    // An unreadable presentation counts zero brochures, so each index into it gives null here; so
    // does a section that is not a SectionPDF.
    if (brochure < 0 || brochure >= BrochureCount(presentation)) return nullptr;
    return dynamic_cast<Kv::SectionPDF*>(
        presentation.GetSection(static_cast<std::size_t>(brochure)));
}

// A fault reads as no brochures, so that loops over a presentation simply do nothing; Faults is
// the way to learn of it.
int TearPageModel::BrochureCount(Kv::Book& presentation) {
    try {
        return static_cast<int>(SectionCountOf(presentation));
    } catch (const v5r::FileFault&) {
        return 0;
    }
}

// Empty both for a brochure without pages and for one that cannot be read.
std::vector<std::string> TearPageModel::PageNames(Kv::SectionPDF& brochure) {
    try {
        return ReadPageNames(brochure);
    } catch (const v5r::FileFault&) {
        return {};
    }
}

std::vector<v5r::FileFault> TearPageModel::Faults(Kv::Book& presentation) {
    std::size_t count = 0;
    try {
        count = SectionCountOf(presentation);
    } catch (const v5r::FileFault& fault) {
        // Without the presentation's own file its brochures cannot be listed, so this fault stands
        // alone; otherwise each unreadable brochure adds one and the rest are still checked.
        return {fault};
    }
    std::vector<v5r::FileFault> faults;
    for (std::size_t i = 0; i < count; ++i) {
        auto* brochure = dynamic_cast<Kv::SectionPDF*>(presentation.GetSection(i));
        if (!brochure) continue;
        try {
            ReadPageNames(*brochure);
        } catch (const v5r::FileFault& fault) {
            faults.push_back(fault);
        }
    }
    return faults;
}

Kv::Page* TearPageModel::PageOf(Kv::SectionPDF& brochure, int page) {
    const std::shared_ptr<Kv::Document> document = brochure.GetDocument(false);
    return document ? document->GetPage(page) : nullptr;
}

Kv::Book& TearPageModel::AddPresentation(const std::string& name) {
    auto book = std::make_unique<Kv::Book>(name, std::string(), version_);
    // The reference is taken before ownership moves to the catalogue and stays good afterwards, as
    // the book itself does not move.
    Kv::Book& added = *book;
    catalogue_.AddBook(std::move(book));
    return added;
}

Kv::SectionPDF& TearPageModel::AddBrochure(Kv::Book& presentation, const std::string& name) {
    auto brochure =
        std::make_unique<Kv::SectionPDF>(name, kBrochureType, &presentation, kBrochureRecord);
    // PageNames finds the pages through an index of this role; without it the new brochure would
    // look empty whatever is put in.
    brochure->AddIndex(std::make_unique<Kv::IndexAdobeOutline>(name, kPageListRole, kBrochureType,
                                                               kPageListLanguage, brochure.get()));
    Kv::SectionPDF& added = *brochure;
    presentation.AddSection(std::move(brochure));
    return added;
}

// The first brochure whose name matches regardless of case wins, so "Intro" finds "INTRO". The
// flag tells the caller whether it got an empty new one.
Kv::SectionPDF& TearPageModel::FindOrAddBrochure(Kv::Book& presentation, const std::string& name,
                                                 bool& created) {
    for (int i = 0; i < BrochureCount(presentation); ++i) {
        Kv::SectionPDF* brochure = BrochureOf(presentation, i);
        if (brochure && SameNoCase(brochure->GetName(), name)) {
            created = false;
            return *brochure;
        }
    }
    created = true;
    return AddBrochure(presentation, name);
}

// The first match regardless of case, or -1.
int TearPageModel::FindPresentation(const std::string& name) {
    for (std::size_t i = 0; i < catalogue_.GetBookCount(); ++i) {
        if (SameNoCase(catalogue_.GetBook(i)->GetTitle(), name)) return static_cast<int>(i);
    }
    return -1;
}

// Places one page and moves the position to suit the next, so that a run of pages keeps its order.
// From position 2 the first page lands at index 3 and the next at 4; from kFront they land at 0
// and 1.
void TearPageModel::PlacePage(int& position, Kv::SectionPDF& target, Kv::Page* page,
                              const std::string& name) {
    if (position == kAppend) {
        // The count is taken before appending: with five pages there, the new one gets index 5.
        placed_.push_back({&target, static_cast<int>(PageNames(target).size())});
        target.AppendPage(page, name);
        // No longer an append position: a caller with more pages to append must set kAppend again.
        position = 0;
    } else if (position == kFront) {
        placed_.push_back({&target, 0});
        target.InsertPageBefore(page, 0, name);
        position = 0;
    } else {
        placed_.push_back({&target, position + 1});
        target.InsertPageAfter(page, position, name);
        ++position;
    }
}

// Replays the insertions in the order they were made, since each index holds for the list as it
// was then. Page 3 with insertions at 2 and 3 goes to 4, then to 5. Deletions are not noted, so
// the page a move takes away is not counted.
int TearPageModel::PageAfterDrop(const Kv::SectionPDF& brochure, int page) const {
    for (const PlacedPage& placed : placed_) {
        if (placed.brochure == &brochure && placed.index <= page) ++page;
    }
    return page;
}

// Fills the parts below the place's level with the first child, or -1 where there is none. The
// level itself stays, so it still tells what was pointed at.
TearPagePlace TearPageModel::Complete(TearPagePlace place) {
    if (place.level < 1) {
        Kv::Book* book = Presentation(place.presentation);
        place.brochure = book && BrochureCount(*book) > 0 ? 0 : -1;
    }
    if (place.level < 2) {
        Kv::SectionPDF* brochure = Brochure(place.presentation, place.brochure);
        place.page = brochure && !PageNames(*brochure).empty() ? 0 : -1;
    }
    return place;
}

void TearPageModel::Rename(const TearPagePlace& place, const std::string& name) {
    if (place.level == 0) {
        if (Kv::Book* book = Presentation(place.presentation)) book->SetName(name);
    } else if (Kv::SectionPDF* brochure = Brochure(place.presentation, place.brochure)) {
        if (place.level == 1) brochure->SetName(name);
        if (place.level == 2) brochure->SetPageTitle(place.page, name);
    }
}

// Appends every page of one brochure to another, in order, with its name.
void TearPageModel::CopyPages(Kv::SectionPDF& from, Kv::SectionPDF& to, int position) {
    const std::vector<std::string> names = PageNames(from);
    const bool append = position == kAppend;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // PlacePage leaves 0 behind after an append; without this the second page would go in
        // after the target's first.
        if (append) position = kAppend;
        PlacePage(position, to, PageOf(from, static_cast<int>(i)), names[i]);
    }
}

void TearPageModel::CopyBrochureInto(Kv::SectionPDF& from, Kv::Book& presentation) {
    bool created = false;
    Kv::SectionPDF& to = FindOrAddBrochure(presentation, from.GetName(), created);
    // Pages for a brochure that was already there go in front of its own: A and B copied to X and
    // Y give A, B, X, Y.
    CopyPages(from, to, created ? kAppend : kFront);
}

void TearPageModel::Duplicate(const TearPagePlace& place, const std::string& newName) {
    Kv::Book* book = Presentation(place.presentation);
    if (!book) return;
    if (place.level == 0) {
        // Brochures that share a name become one brochure of the copy, their pages appended
        // in the order they stand.
        Kv::Book& copy = AddPresentation(newName);
        for (int i = 0; i < BrochureCount(*book); ++i) {
            Kv::SectionPDF* brochure = BrochureOf(*book, i);
            if (!brochure) continue;
            bool created = false;
            // Always appended, even to a brochure found by name, unlike CopyBrochureInto, so the
            // first brochure's pages stay in front.
            CopyPages(*brochure, FindOrAddBrochure(copy, brochure->GetName(), created), kAppend);
        }
        return;
    }
    Kv::SectionPDF* brochure = BrochureOf(*book, place.brochure);
    if (!brochure) return;
    if (place.level == 1) {
        CopyPages(*brochure, AddBrochure(*book, newName), kAppend);
        return;
    }
    if (Kv::Page* page = PageOf(*brochure, place.page)) {
        // The copy stands right behind its original, and is noted like a page placed by PlacePage.
        placed_.push_back({brochure, place.page + 1});
        brochure->InsertPageAfter(page, place.page, newName);
    }
}

void TearPageModel::Drop(const TearPagePlace& source, const TearPagePlace& target, bool move,
                         const std::string& copyName) {
    // The notes cover one drop only; older insertions would shift the page that PageAfterDrop is
    // asked about.
    placed_.clear();
    if (source.level == 2) DropPage(source, target, move, copyName);
    if (source.level == 1) DropBrochure(source, target, move, copyName);
    if (source.level == 0) DropPresentation(source, target, move);
}

void TearPageModel::DropPage(const TearPagePlace& source, const TearPagePlace& target, bool move,
                             const std::string& copyName) {
    Kv::SectionPDF* from = Brochure(source.presentation, source.brochure);
    // A page dropped on a presentation or brochure needs a brochure to go into: a presentation
    // stands for its first one, and if it has none the drop is given up.
    const TearPagePlace to = Complete(target);
    Kv::SectionPDF* into = Brochure(to.presentation, to.brochure);
    if (!from || !into) return;
    // A copy within one brochure goes right behind the original under the new name, wherever in
    // the brochure it was dropped.
    if (!move && from == into) {
        Duplicate(source, copyName);
        return;
    }
    const std::vector<std::string> names = PageNames(*from);
    if (source.page < 0 || static_cast<std::size_t>(source.page) >= names.size()) return;
    // Dropped on a page it goes behind that page, otherwise to the front. The original target is
    // asked, since the completed place has a page filled in.
    int position = target.level == 2 ? target.page : kFront;
    PlacePage(position, *into, PageOf(*from, source.page),
              names[static_cast<std::size_t>(source.page)]);
    if (!move) return;
    // The copy went in before the original: the original moved one place down.
    const bool shifted = from == into && position <= source.page;
    // PlacePage has set the position to the copy's index. Page 4 dropped on page 1 of its brochure
    // puts the copy at 2 and the original at 5, so 5 is deleted; page 1 dropped on page 4 puts the
    // copy at 5 and the original stays at 1.
    from->DeletePage(shifted ? source.page + 1 : source.page);
}

void TearPageModel::DropBrochure(const TearPagePlace& source, const TearPagePlace& target,
                                 bool move, const std::string& copyName) {
    Kv::Book* fromBook = Presentation(source.presentation);
    Kv::SectionPDF* from = Brochure(source.presentation, source.brochure);
    Kv::Book* toBook = Presentation(target.presentation);
    if (!fromBook || !from || !toBook) return;
    if (target.level == 2) {
        Kv::SectionPDF* into = Brochure(target.presentation, target.brochure);
        if (!into) return;
        // The pages go in behind the target page in their order, whether copied or moved; the
        // brochure's name is not carried over.
        CopyPages(*from, *into, target.page);
    } else if (!move && fromBook == toBook) {
        // A copy within the presentation becomes a brochure of its own under the new name, even
        // when dropped on another brochure.
        Duplicate(source, copyName);
        return;
    } else if (target.level == 1) {
        Kv::SectionPDF* into = Brochure(target.presentation, target.brochure);
        if (!into) return;
        CopyPages(*from, *into, kFront);
    } else if (fromBook == toBook) {
        // Only a move gets here. The new brochure is added without a search by name, because a
        // search could find the source itself, which is removed below with the pages put into it.
        CopyPages(*from, AddBrochure(*toBook, from->GetName()), kAppend);
    } else {
        CopyBrochureInto(*from, *toBook);
    }
    // Last, because the pages are read from the source until then; a drop given up above returns
    // earlier and removes nothing.
    if (move) RemoveBrochure(*fromBook, source.brochure);
}

void TearPageModel::DropPresentation(const TearPagePlace& source, const TearPagePlace& target,
                                     bool move) {
    Kv::Book* fromBook = Presentation(source.presentation);
    Kv::Book* toBook = Presentation(target.presentation);
    if (!fromBook || !toBook) return;
    if (target.level == 0) {
        // Brochures are merged by name into the target presentation, their pages in front of those
        // of a namesake.
        for (int i = 0; i < BrochureCount(*fromBook); ++i) {
            if (Kv::SectionPDF* brochure = BrochureOf(*fromBook, i))
                CopyBrochureInto(*brochure, *toBook);
        }
    } else {
        Kv::SectionPDF* into = Brochure(target.presentation, target.brochure);
        if (!into) return;
        int position = target.level == 2 ? target.page : kFront;
        for (int i = 0; i < BrochureCount(*fromBook); ++i) {
            Kv::SectionPDF* brochure = BrochureOf(*fromBook, i);
            if (!brochure) continue;
            // On a brochure, each source brochure starts at the front again, so later ones stand
            // before earlier ones: a1, a2 and then b1 dropped on x give b1, a1, a2, x. On a page
            // the position runs on instead: behind page 2 they take 3, 4 and 5.
            if (target.level == 1) position = kFront;
            const std::vector<std::string> names = PageNames(*brochure);
            for (std::size_t p = 0; p < names.size(); ++p) {
                PlacePage(position, *into, PageOf(*brochure, static_cast<int>(p)), names[p]);
            }
        }
    }
    if (move) RemovePresentation(source.presentation);
}

void TearPageModel::Remove(const TearPagePlace& place) {
    if (place.level == 0) {
        RemovePresentation(place.presentation);
        return;
    }
    Kv::Book* book = Presentation(place.presentation);
    if (!book) return;
    if (place.level == 1) {
        RemoveBrochure(*book, place.brochure);
        return;
    }
    if (Kv::SectionPDF* brochure = BrochureOf(*book, place.brochure)) {
        brochure->DeletePage(place.page);
    }
}

void TearPageModel::RemoveBrochure(Kv::Book& presentation, int index) {
    // A negative index would turn into a huge one in the cast below.
    if (index < 0) return;
    if (std::unique_ptr<Kv::SectionGroup> taken =
            presentation.TakeSection(static_cast<std::size_t>(index))) {
        // Kept alive rather than destroyed, since the catalogue on disk still names its file until
        // Save succeeds.
        removedBrochures_.push_back(std::move(taken));
    }
}

void TearPageModel::RemovePresentation(int index) {
    if (!Presentation(index)) return;
    // Only the catalogue in memory loses the book here; its files stay until Save has written the
    // catalogue without it.
    removed_.push_back(catalogue_.TakeBook(static_cast<std::size_t>(index)));
}

bool TearPageModel::Save() {
    // A catalogue read from a file is written back to that file, whatever the case of its name.
    if (!catalogue_.Save(version_, catalogue_.GetFilePath().empty() ? folder_ : std::string()))
        return false;
    // The books no longer name these files.
    for (std::unique_ptr<Kv::SectionGroup>& brochure : removedBrochures_) {
        brochure->ResetDocument();
    }
    removedBrochures_.clear();
    for (std::unique_ptr<Kv::Book>& book : removed_) {
        // A book without a folder has no files of its own to delete.
        if (book->GetFolder().empty()) continue;
        // The catalogue no longer names the folder: one that stays is only left over.
        try {
            book->DeleteFiles();
        } catch (const V5R_EXCEPTION& error) {
            // Logged and not passed on: the catalogue is already written, so the save still counts
            // as done and the next book gets its turn.
            v5r::Log(error.what());
        }
    }
    removed_.clear();
    return true;
}

// The failure names the tear pages' folder, where the files go; an exception's own text is no
// message for a user.
std::string TearPageModel::SaveAndDescribe() {
    // An empty answer means the save went well; a FileFault speaks for itself, and every other
    // failure gets the general sentence below.
    try {
        if (Save()) return {};
    } catch (const v5r::FileFault& fault) {
        return fault.what();
    } catch (const V5R_EXCEPTION&) {
    }
    return "The tear pages could not be saved in " + folder_ + "; the earlier file is kept.";
}

}  // namespace Tabs::TearPages
