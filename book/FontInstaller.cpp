/*
 * Keeps a table of font faces and brings the process's application fonts in line with it. Register
 * enters a face and adds its copy at once; UninstallAll and InstallAll then flip the entries'
 * added flags and rebuild the font set from them. Cleanup ends the cycle by deleting the copies
 * and emptying the table.
 */
#include "book/FontInstaller.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/gdi/ApplicationFonts.h"
#include "platform/shell/TempFiles.h"
#include "support/streams/FileCopy.h"

namespace Kv {

namespace {

// A system face has added set but created clear, and no file names. A private face has created set
// and switches added on and off.
struct Entry {
    std::string faceName;
    std::string fontFile;
    std::string copyFile;
    // copyFile exists.
    bool created = false;
    // The copy is in the application fonts, or the face is a system face.
    bool added = false;
};

std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}

bool& Installed() {
    static bool installed = false;
    return installed;
}

Entry* Find(const std::string& faceName) {
    auto& table = Table();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const Entry& entry) { return entry.faceName == faceName; });
    // The pointer goes into the table's vector, so adding an entry or clearing the table can
    // invalidate it.
    return it == table.end() ? nullptr : &*it;
}

// Rebuilds the application fonts from the copies that are added.
void SyncApplicationFonts() {
    std::vector<std::string> files;
    for (const Entry& entry : Table()) {
        // System faces are added without a copy, so they have no file to pass on.
        if (entry.created && entry.added) files.push_back(entry.copyFile);
    }
    gdi::ApplicationFonts::Replace(files);
}

void RemoveCopy(Entry& entry) {
    std::error_code ignored;
    if (!entry.copyFile.empty()) std::filesystem::remove(entry.copyFile, ignored);
    // Only the face name survives; both flags and both paths are reset.
    entry = Entry{entry.faceName, {}, {}, false, false};
}

// Copies the entry's font file into a new private file; false, with the entry's files
// cleared, when that fails.
bool CreateCopy(Entry& entry) {
    try {
        // The unique file is created first to reserve its name, then the font is copied over it.
        // If the copy fails, RemoveCopy deletes the file.
        entry.copyFile =
            platform::shell::CreateUniqueFile(platform::shell::ProcessTempFolder(), "4kv", "")
                .string();
    } catch (const std::exception&) {
        entry.copyFile.clear();
        return false;
    }
    if (v5r::CopyFile(entry.fontFile, entry.copyFile, 0, 0, FontInstaller::kMaxFileBytes) != 1) {
        RemoveCopy(entry);
        return false;
    }
    entry.created = true;
    return true;
}

}  // namespace

int FontInstaller::Register(const std::string& faceName, const std::string& fontFile) {
    Entry* entry = Find(faceName);
    if (!entry) {
        if (gdi::ApplicationFonts::HasFamily(faceName)) {
            // Marked as added without a copy, so UninstallAll leaves the face alone and Cleanup
            // has no file to delete for it.
            Table().push_back(Entry{faceName, {}, {}, false, true});
            return 1;
        }
        // The entry stays out of the table until its copy has been made and added, so a failure
        // leaves nothing behind and a later call tries again.
        Entry fresh{faceName, fontFile, {}, false, false};
        if (!CreateCopy(fresh)) return 0;
        if (!gdi::ApplicationFonts::Add(fresh.copyFile)) {
            RemoveCopy(fresh);
            return 0;
        }
        fresh.added = true;
        Table().push_back(std::move(fresh));
        Installed() = true;
        return 1;
    }
    // A system face or a font already added needs no work. Past this line the copy exists but was
    // taken out, so it is added again without copying the font file anew.
    if (!entry->created || entry->added) return 1;
    if (!gdi::ApplicationFonts::Add(entry->copyFile)) return 0;
    entry->added = true;
    Installed() = true;
    return 1;
}

void FontInstaller::InstallAll() {
    if (Installed()) return;
    for (Entry& entry : Table()) entry.added = true;
    SyncApplicationFonts();
    Installed() = true;
}

void FontInstaller::UninstallAll() {
    if (!Installed()) return;
    for (Entry& entry : Table()) {
        // System faces keep their added flag, since they do not depend on the application fonts.
        if (entry.created) entry.added = false;
    }
    SyncApplicationFonts();
    Installed() = false;
}

void FontInstaller::Cleanup() {
    // With no font ever entered, the process's font set was never changed: rebuilding it would
    // read the whole font configuration for nothing.
    const bool changed = !Table().empty();
    for (Entry& entry : Table()) {
        if (entry.created) RemoveCopy(entry);
    }
    Table().clear();
    if (changed) gdi::ApplicationFonts::Replace({});
    platform::shell::RemoveProcessTempFolder();
    Installed() = false;
}

void FontInstaller::Reset() { Installed() = false; }

std::size_t FontInstaller::CountEntries() { return Table().size(); }

bool FontInstaller::IsInstalled() { return Installed(); }

std::string FontInstaller::CopyOf(const std::string& faceName) {
    const Entry* entry = Find(faceName);
    return entry ? entry->copyFile : std::string();
}

bool FontInstaller::IsAdded(const std::string& faceName) {
    const Entry* entry = Find(faceName);
    return entry && entry->added;
}

}  // namespace Kv
