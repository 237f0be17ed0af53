#include "book/AtomicTextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/core/Paths.h"

namespace Kv {

namespace {

bool SyncFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

AtomicTextFile::AtomicTextFile(const std::string& target)
    : target_(v5r::ResolvePathNoCase(target)) {
    std::string folder = target_;
    v5r::StripFileName(folder);
    if (folder.empty()) folder = "./";
    if (!v5r::MakeTempName(folder, "kv", 0, temp_)) return;
    stream_.open(temp_, std::ios::out | std::ios::trunc);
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
    stream_.flush();
    const bool written = stream_.good();
    stream_.close();
    if (!written || stream_.fail()) return false;
    if (!SyncFile(temp_, O_RDONLY)) return false;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    std::string folder = target_;
    v5r::StripFileName(folder);
    SyncFile(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace Kv
