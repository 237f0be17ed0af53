/*
 * Makes a temporary file, collects lines in it and puts it in the target's place on Commit. A
 * non-empty temp_ stands for the duty to clean up: the destructor then removes that file, and only
 * a successful Commit clears the name.
 */
#include "book/AtomicTextFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "support/core/FileSync.h"
#include "support/core/Paths.h"

namespace Kv {

namespace {

// A link is kept: the file it leads to is the one replaced.
std::string FileBehindLinks(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return error ? path : real.string();
}

}  // namespace

AtomicTextFile::AtomicTextFile(const std::string& target, bool binary, Naming naming)
    : target_(FileBehindLinks(naming == Naming::kAnyCase ? v5r::ResolvePathNoCase(target) : target)) {
    std::string folder = target_;
    v5r::StripFileName(folder);
    // The temporary file must lie in the target's own folder, since a rename cannot cross file
    // systems.
    if (folder.empty()) folder = "./";
    if (!v5r::MakeTempName(folder, "kv", 0, temp_)) return;
    stream_.open(temp_, std::ios::out | std::ios::trunc | (binary ? std::ios::binary : std::ios::openmode()));
    open_ = stream_.good();
}

AtomicTextFile::~AtomicTextFile() {
    if (temp_.empty()) return;
    if (stream_.is_open()) stream_.close();
    std::remove(temp_.c_str());
}

void AtomicTextFile::WriteLine(const std::string& text) { stream_ << text << '\n'; }

bool AtomicTextFile::Commit() {
    if (!open_) return false;
    // A full disk may show only at the flush or the close, so both are tested before the rename.
    stream_.flush();
    const bool written = stream_.good();
    stream_.close();
    if (!written || stream_.fail()) return false;
    if (!v5r::TakeReplacedMode(temp_, target_) || !v5r::SyncAndRename(temp_, target_)) return false;
    temp_.clear();
    return true;
}

}  // namespace Kv
