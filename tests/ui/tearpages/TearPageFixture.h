#pragma once
// Tear pages for the tests: a source section of pages that each draw their own word, a
// tear-pages catalogue in a private folder, and the catalogue read back from its file as the
// next start of the program reads it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "tests/testing/ScratchDir.h"
#include "ui/tabs/tearpages/TearPageModel.h"

namespace varolis::testing {

// The environment variable that makes the test program a child that changes the tear-pages
// catalogue in that folder until it is killed: it adds presentation B with brochure b (the
// first page of the first brochure, named "zero") when B is missing, else removes B, and saves
// after each change. After its first save it writes "child-ran" beside the folder.
inline constexpr const char* kKillChildFolder = "VAROLIS_TEAR_KILL_CHILD";
int ChangeTearPagesUntilKilled(const std::filesystem::path& folder);

// The presentations of a catalogue as text: "Name{Brochure[page,page]Brochure[]}" each.
std::string Outline(Kv::Archive& catalogue);

class TearPageFixture {
public:
    // Where the catalogue is kept: a private folder, or the folder the program finds the user's
    // tear pages in, emptied when the fixture is made and when it goes.
    enum class Kept { kPrivately, kWhereTheProgramLooks };

    explicit TearPageFixture(Kept kept = Kept::kPrivately);
    ~TearPageFixture();
    TearPageFixture(const TearPageFixture&) = delete;
    TearPageFixture& operator=(const TearPageFixture&) = delete;

    // The source section's page (its word is words[index]).
    Kv::Page* Source(int index);
    Kv::SectionPDF& SourceSection() { return *source_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // The catalogue file as the program finds it.
    std::filesystem::path CatalogueFile() const;
    // The saved catalogue as a new start reads it.
    std::string Reread() const;

    ScratchDir dir_;
    std::vector<std::string> words{"zero", "one", "two", "three", "four"};

private:
    Kept kept_;
    std::filesystem::path folder_;
    Kv::Book book_;
    std::unique_ptr<Kv::SectionPDF> source_;
};

}  // namespace varolis::testing
