#include "book/BookFileLink.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "platform/shell/OpenLink.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

// Kinds the desktop may run rather than show.
constexpr std::array<const char*, 11> kProgramKinds = {
    ".desktop", ".sh", ".exe", ".bat", ".cmd", ".com", ".jar", ".run", ".appimage", ".bin", ".py"};

bool IsInside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;
        if (p == path.end() || *p != *f) return false;
    }
    return p != path.end();
}

bool IsProgram(const fs::path& path, const struct stat& info) {
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    std::string kind = path.extension().string();
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kProgramKinds.begin(), kProgramKinds.end(),
                       [&](const char* program) { return kind == program; });
}

}  // namespace

BookFileLink::Verdict BookFileLink::Check(const std::string& file, const std::string& bookFolder,
                                          std::string& resolved) {
    resolved.clear();
    std::error_code error;
    const fs::path folder = fs::canonical(bookFolder, error);
    if (error || file.empty()) return Verdict::kMissing;
    const fs::path named = fs::path(file).is_absolute() ? fs::path(file) : folder / file;
    const fs::path path = fs::canonical(named, error);
    if (error) return Verdict::kMissing;
    resolved = path.string();
    if (!IsInside(path, folder)) return Verdict::kOutsideBook;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Verdict::kMissing;
    if (!S_ISREG(info.st_mode)) return Verdict::kMissing;
    if (IsProgram(path, info)) return Verdict::kProgram;
    return Verdict::kOpen;
}

std::string BookFileLink::Message(Verdict verdict) {
    switch (verdict) {
        case Verdict::kOutsideBook:
            return "The link names a file outside the book's folder; it is not opened.";
        case Verdict::kMissing:
            return "The file of the link cannot be found.";
        case Verdict::kProgram:
            return "The link names a program; programs are never run from a page.";
        case Verdict::kOpen:
            break;
    }
    return {};
}

std::string BookFileLink::Open(const std::string& file, const std::string& bookFolder,
                               const Agree& agree) {
    std::string resolved;
    const Verdict verdict = Check(file, bookFolder, resolved);
    if (verdict != Verdict::kOpen) return Message(verdict);
    if (!agree || !agree(resolved)) return "The file was not opened.";
    if (!platform::shell::OpenLocalFile(resolved)) return "The file could not be opened.";
    return {};
}

}  // namespace Kv
