#include "book/BookFileLink.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "platform/shell/OpenLink.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

// The kinds of document a link may open: PDF, pictures, text, office documents and web pages.
// Anything else (installers, launchers, scripts, package references) may make the desktop run
// something rather than show it.
constexpr std::array<std::string_view, 25> kDocumentKinds = {
    ".pdf", ".png", ".jpg", ".jpeg", ".gif",  ".bmp",  ".tif",  ".tiff", ".webp",
    ".txt", ".csv", ".rtf", ".doc",  ".docx", ".xls",  ".xlsx", ".ppt",  ".pptx",
    ".odt", ".ods", ".odp", ".odg",  ".htm",  ".html", ".xps"};

// The file name's kind in lower case, taken after trailing blanks and dots are cut (the
// desktop may read "evil.sh." or "run.desktop " by what comes before them).
std::string KindOf(const fs::path& path) {
    std::string name = path.filename().string();
    const std::size_t end = name.find_last_not_of(" .");
    name.erase(end == std::string::npos ? 0 : end + 1);
    const std::size_t dot = name.rfind('.');
    std::string kind = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return kind;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;
        if (p == path.end() || *p != *f) return false;
    }
    return p != path.end();
}

bool IsProgram(const struct stat& info) {
    return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool IsDocument(const fs::path& path) {
    const std::string kind = KindOf(path);
    return std::find(kDocumentKinds.begin(), kDocumentKinds.end(), kind) != kDocumentKinds.end();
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
    if (IsProgram(info)) return Verdict::kProgram;
    if (!IsDocument(path)) return Verdict::kNotADocument;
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
        case Verdict::kNotADocument:
            return "The link names a file that is not a document; it is not opened.";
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
