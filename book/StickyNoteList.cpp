/*
 * Keeps the notes of one book and year in memory and in one text file. The file is loaded on first
 * use: the public calls that need the notes go through EnsureLoaded. A file that cannot be read to
 * its end is copied aside by KeepDamagedFile, and the notes read up to that point stay in the
 * list. Save rewrites the whole file through AtomicTextFile, but refuses when unread notes could
 * not be kept aside, as the rewrite would destroy them.
 */
#include "book/StickyNoteList.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <system_error>

#include "book/AtomicTextFile.h"
#include "book/TextRecords.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace {

// Must stay above both version bounds that StickyNote::ReadFields tests, or the kind and place
// lines that WriteFields puts out would be read back as other fields.
constexpr const char* kWrittenVersion = "1.2.0";
constexpr int kMaxAsideCopies = 1000;
constexpr std::int32_t kLastId = std::numeric_limits<std::int32_t>::max();

bool SameContent(const std::string& a, const std::string& b) {
    V5R_Filebuf first;
    V5R_Filebuf second;
    if (!first.OpenRaw(a) || !second.OpenRaw(b)) return false;
    // The four-iterator form also compares lengths, so a file that is merely the beginning of the
    // other does not count as the same.
    return std::equal(std::istreambuf_iterator<char>(&first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(&second), std::istreambuf_iterator<char>());
}

bool StartsWithDigit(const std::string& text) {
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

std::string LocalPath(std::string path) {
    v5r::NormalizeUrl(path);
    return v5r::ResolvePathNoCase(path);
}

// The next line that is not blank; false at the end of the file.
bool ReadNonBlankLine(std::istream& in, std::string& line) {
    while (ReadRecordLine(in, line)) {
        if (line.find_first_not_of(" \t") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

StickyNoteList::StickyNoteList(std::string notesFolder, std::string bookCode, std::int32_t bookYear)
    : notesFolder_(std::move(notesFolder)), bookCode_(std::move(bookCode)), bookYear_(bookYear) {}

std::string StickyNoteList::GetFileName() const {
    std::size_t at = notesFolder_.find_last_of('\\');
    if (at == std::string::npos) at = notesFolder_.find_last_of('/');
    if (at == std::string::npos) at = notesFolder_.find_last_of(':');
    // Reuses the folder's own kind of separator, with a backslash winning over a slash. The folder
    // "C:\Notes", code "AB" and year 2020 give "C:\Notes\AB2020.kvq".
    const char separator = at == std::string::npos ? '/' : notesFolder_[at];
    return notesFolder_ + separator + bookCode_ + std::to_string(bookYear_) + ".kvq";
}

void StickyNoteList::EnsureLoaded() {
    if (!loaded_) Load();
}

void StickyNoteList::Load() {
    if (loaded_) return;
    notes_.clear();
    loadReport_.clear();
    const std::string path = LocalPath(GetFileName());
    std::error_code error;
    if (!notesFolder_.empty() && std::filesystem::is_regular_file(path, error)) ReadFile(path);
    // Set after a damaged file too, so it is not read again on each call. A missing file simply
    // gives an empty list with no report.
    loaded_ = true;
}

void StickyNoteList::ReadFile(const std::string& path) {
    V5R_Fstream in(path, std::ios::in);
    if (!in.is_open()) return KeepDamagedFile(path, v5r::FileFault::Kind::kUnreadable);
    std::string line;
    ReadNonBlankLine(in, line);
    // Tested before the line is made a Version. An empty or blank file offers no digit and is
    // treated as damaged.
    if (!StartsWithDigit(line)) return KeepDamagedFile(path, v5r::FileFault::Kind::kDamaged);
    const v5r::Version version(line);
    ReadRecordLine(in, line);
    if (!ParseLeadingNumber(line, nextId_))
        return KeepDamagedFile(path, v5r::FileFault::Kind::kDamaged);
    // Blank lines between notes (an editor's or a copy's) separate nothing and are skipped.
    while (ReadNonBlankLine(in, line)) {
        auto note = std::make_shared<StickyNote>();
        note->SetVersion(version);
        // The loop condition has already consumed the note's header line, whose text is not
        // compared, so reading starts at the id.
        const StickyNote::ReadResult result = note->ReadFields(in);
        // A file cut short is told and kept aside as a damaged one is, before a save rewrites
        // it; a note it cut before its place is left out, never written back as an empty one.
        if (result == StickyNote::ReadResult::kDamaged ||
            result == StickyNote::ReadResult::kCutShort) {
            return KeepDamagedFile(path, v5r::FileFault::Kind::kDamaged);
        }
        note->ClearModified();
        // An id at or past the next id would let a new note take the same id. The last id
        // leaves none for a new note, which Add then refuses.
        nextId_ = std::max(nextId_, note->GetId() == kLastId ? kLastId : note->GetId() + 1);
        notes_.push_back(std::move(note));
        if (result == StickyNote::ReadResult::kCutAfterPlace) {
            return KeepDamagedFile(path, v5r::FileFault::Kind::kDamaged);
        }
    }
}

// Tries path.damaged, then path.damaged1 up to path.damaged999. A copy with the same content is
// reused, so loading the same damaged file again makes no further copy, while different content
// moves on to the next name.
void StickyNoteList::KeepDamagedFile(const std::string& path, v5r::FileFault::Kind fault) {
    const std::string told = v5r::FileFault::Text(path, fault) + "\n\n";
    std::error_code error;
    for (int i = 0; i < kMaxAsideCopies; ++i) {
        const std::string aside = path + ".damaged" + (i == 0 ? "" : std::to_string(i));
        const bool exists = std::filesystem::exists(aside, error);
        if (exists && !SameContent(path, aside)) continue;
        if (exists || std::filesystem::copy_file(path, aside, error)) {
            loadReport_ = told + "It is kept as " + aside + ".";
            return;
        }
        // Clears away what a failed copy may have left. The other names are not tried after such a
        // failure.
        std::filesystem::remove(aside, error);
        break;
    }
    loadReport_ = told + "It could not be kept aside.";
    // Reached when a copy failed or every name was taken by different content. The flag makes Save
    // return false, which leaves the file on disk as it is.
    unreadNotesAtRisk_ = true;
}

void StickyNoteList::Add(const std::shared_ptr<StickyNote>& note) {
    EnsureLoaded();
    // kLastId itself marks that no ids are left, so the highest id given out is one below it and
    // the increment cannot overflow.
    if (nextId_ == kLastId) {
        throw V5R_EXCEPTION("StickyNoteList::Add(). No note id left in: " + GetFileName());
    }
    note->SetId(nextId_++);
    notes_.push_back(note);
    modified_ = true;
}

void StickyNoteList::Remove(const std::shared_ptr<StickyNote>& note) {
    EnsureLoaded();
    // Matches by id and not by pointer, so another object carrying the same id removes the held
    // note.
    auto found = std::find_if(notes_.begin(), notes_.end(),
                              [&note](const auto& held) { return held->GetId() == note->GetId(); });
    if (found == notes_.end()) return;
    notes_.erase(found);
    modified_ = true;
}

bool StickyNoteList::IsModified() {
    EnsureLoaded();
    // The list's own flag is needed beside the notes' flags because a removed note is no longer
    // here to report the change.
    return modified_ || std::any_of(notes_.begin(), notes_.end(),
                                    [](const auto& note) { return note->IsModified(); });
}

const std::vector<std::shared_ptr<StickyNote>>& StickyNoteList::GetNotes() {
    EnsureLoaded();
    return notes_;
}

std::vector<std::shared_ptr<StickyNote>> StickyNoteList::GetNotesForSection(
    std::int32_t sectionIndex) {
    EnsureLoaded();
    std::vector<std::shared_ptr<StickyNote>> found;
    for (const auto& note : notes_) {
        if (note->GetLocation().GetSectionIndex() == sectionIndex) found.push_back(note);
    }
    return found;
}

std::vector<std::shared_ptr<StickyNote>> StickyNoteList::GetNotesAt(std::int32_t sectionIndex,
                                                                    std::int32_t pageIndex) {
    std::vector<std::shared_ptr<StickyNote>> found = GetNotesForSection(sectionIndex);
    // Filters the returned copy; the list's own notes stay as they are.
    std::erase_if(found, [pageIndex](const auto& note) {
        return note->GetLocation().GetPageIndex() != pageIndex;
    });
    return found;
}

std::int32_t StickyNoteList::GetNextId() {
    EnsureLoaded();
    return nextId_;
}

bool StickyNoteList::Save() {
    EnsureLoaded();
    // With nothing to write this counts as success, even while unread notes are at risk.
    if (!IsModified() || notesFolder_.empty()) return true;
    if (unreadNotesAtRisk_) return false;
    std::error_code error;
    // The error is not looked at here; a folder that could not be made shows when the file does
    // not open.
    std::filesystem::create_directories(LocalPath(notesFolder_), error);
    AtomicTextFile file(LocalPath(GetFileName()));
    if (!file.IsOpen()) return false;
    file.WriteLine(kWrittenVersion);
    // Stored separately from the notes, so the id of a removed last note is not given out again
    // after a reload.
    file.WriteLine(std::to_string(nextId_));
    for (const auto& note : notes_) note->WriteFields(file);
    if (!file.Commit()) return false;
    // Cleared after the commit succeeds, so a failed save leaves the changes marked and the next
    // Save tries again.
    for (const auto& note : notes_) note->ClearModified();
    modified_ = false;
    return true;
}

}  // namespace Kv
