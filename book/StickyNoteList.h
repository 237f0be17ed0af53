#pragma once
// The sticky notes and highlights of one book, read on first use from the book's notes file
// and written back whole. A save goes to a new file that replaces the old one only when every
// line reached the disk, so a failed save loses nothing; a notes file that does not read as
// one, or is cut short, is copied aside before anything can overwrite it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/StickyNote.h"
#include "support/core/FileFault.h"
#include "support/core/Version.h"

namespace Kv {

class StickyNoteList {
public:
    StickyNoteList(std::string notesFolder, std::string bookCode, std::int32_t bookYear);

    // The notes folder, its last separator, the book code, the year and ".kvq".
    std::string GetFileName() const;

    // Reads the file once; a missing file is an empty list.
    void Load();
    // Gives the note the next id and appends it.
    void Add(const std::shared_ptr<StickyNote>& note);
    // Removes the first note with the same id; nothing when there is none.
    void Remove(const std::shared_ptr<StickyNote>& note);
    bool IsModified();
    const std::vector<std::shared_ptr<StickyNote>>& GetNotes();
    std::vector<std::shared_ptr<StickyNote>> GetNotesForSection(std::int32_t sectionIndex);
    std::vector<std::shared_ptr<StickyNote>> GetNotesAt(std::int32_t sectionIndex,
                                                        std::int32_t pageIndex);
    std::int32_t GetNextId();

    // Writes the file when the list is loaded, modified and has a notes folder. False, with
    // every modified flag kept and the old file whole, when the file cannot be written, or
    // when it holds notes that could not be read and could not be copied aside.
    bool Save();

    // Empty after a clean load; otherwise the text that reports a damaged or cut file and the
    // copy it was kept as. The notes read before the damage stay in the list.
    const std::string& GetLoadReport() const { return loadReport_; }

private:
    void EnsureLoaded();
    void ReadFile(const std::string& path);
    void KeepDamagedFile(const std::string& path, v5r::FileFault::Kind fault);

    std::vector<std::shared_ptr<StickyNote>> notes_;
    std::string notesFolder_;
    std::string bookCode_;
    std::int32_t bookYear_;
    std::int32_t nextId_ = 0;
    bool loaded_ = false;
    bool modified_ = false;
    bool unreadNotesAtRisk_ = false;
    std::string loadReport_;
};

}  // namespace Kv
