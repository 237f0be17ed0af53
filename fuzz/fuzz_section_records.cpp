// The book file's section and index records on arbitrary bytes: the bytes become the book file
// of a scratch book folder that holds the files the seeds name; the book is read, every section
// and index is listed, and the book is saved and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "book/Book.h"
#include "book/BookFactory.h"
#include "indexes/Libraries.h"
#include "book/sections/Section.h"
#include "support/core/Version.h"

namespace {

namespace fs = std::filesystem;

// A scratch book folder of this process with the files the seeds' records name, removed when
// the process ends.
class ScratchBook {
public:
    ScratchBook() {
        char name[] = "/tmp/varolis-fuzz-sections-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        root_ = name;
        folder_ = root_ / "FUZZ";
        for (const char* file : {"yellow/yellow.pdf", "yellow/yellow_lin.pdf",
                                 "yellow/names.map", "banners/spring.gif"}) {
            const fs::path path = folder_ / file;
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "%PDF-1.4\n";
        }
    }
    ~ScratchBook() {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    ScratchBook(const ScratchBook&) = delete;
    ScratchBook& operator=(const ScratchBook&) = delete;

    std::string Folder() const { return folder_.string(); }
    std::string BookFile() const { return (folder_ / "FUZZ.kvb").string(); }

private:
    fs::path root_;
    fs::path folder_;
};

void ListSections(Kv::Book& book) {
    for (std::size_t i = 0; i < book.GetSectionCount(); ++i) {
        auto* section = dynamic_cast<Kv::Section*>(book.GetSection(i));
        if (!section) continue;
        (void)section->GetName();
        (void)section->GetSectionType();
        for (Kv::Index* index = section->FirstIndex(); index; index = section->NextIndex()) {
            std::ostringstream descriptor;
            index->WriteDescriptor(descriptor);
        }
    }
    (void)book.GetLoadMessages();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A book takes its display defaults from the factory the application makes.
    static Kv::Factory_for_Windows factory;
    static const ScratchBook scratch;
    static const bool installed = (Kv::Libraries::Start(), true);
    (void)installed;
    std::ofstream(scratch.BookFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        Kv::Book book("Fuzz", scratch.Folder(), false);
        ListSections(book);
        if (book.Save(v5r::Version("4.2.0"))) {
            Kv::Book copy("Fuzz", scratch.Folder(), false);
            ListSections(copy);
        }
    } catch (const std::exception&) {
        // A book the program cannot read or save is answered with a message, as here.
    }
    return 0;
}
