// The notes file on arbitrary bytes: the bytes become a book's notes file in a scratch folder;
// the notes are read and listed, one is added, and the list is saved and read back. A file
// that does not read as notes is copied aside; the copies are cleared between runs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "book/StickyNoteList.h"
#include "support/core/V5R_Exception.h"

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/varolis-fuzz-notes-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        root_ = name;
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Root() const { return root_; }
    void Clear() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root_, error)) fs::remove(entry, error);
    }

private:
    fs::path root_;
};

void ListNotes(Kv::StickyNoteList& list) {
    for (const auto& note : list.GetNotes()) {
        (void)note->GetTextForExport();
        (void)list.GetNotesAt(note->GetLocation().GetSectionIndex(),
                              note->GetLocation().GetPageIndex());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch;
    scratch.Clear();
    std::ofstream(scratch.Root() / "FZ1.kvq", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Kv::StickyNoteList list(scratch.Root().string(), "FZ", 1);
    ListNotes(list);
    try {
        list.Add(std::make_shared<Kv::StickyNote>());
    } catch (const V5R_EXCEPTION&) {
        // A file whose next id is the last one takes no further note; the list is unchanged.
        return 0;
    }
    if (list.Save()) {
        Kv::StickyNoteList copy(scratch.Root().string(), "FZ", 1);
        ListNotes(copy);
        if (copy.GetNotes().size() != list.GetNotes().size()) std::abort();
    }
    return 0;
}
