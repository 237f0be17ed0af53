#include "book/BookFileLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "platform/shell/OpenLink.h"
#include "platform/shell/RegularFile.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

// What a document's first bytes must be for the desktop to type it as that document too.
enum class Content { kText, kPdf, kPng, kJpeg, kGif, kBmp, kTiff, kWebp, kCompound, kZip, kRtf };

struct DocumentKind {
    std::string_view kind;
    Content content;
};

// The kinds of document a link may open: PDF, pictures, text, office documents and web pages.
// Anything else (installers, launchers, scripts, package references) may make the desktop run
// something rather than show it.
constexpr std::array<DocumentKind, 25> kDocumentKinds = {{
    {".pdf", Content::kPdf},      {".png", Content::kPng},      {".jpg", Content::kJpeg},
    {".jpeg", Content::kJpeg},    {".gif", Content::kGif},      {".bmp", Content::kBmp},
    {".tif", Content::kTiff},     {".tiff", Content::kTiff},    {".webp", Content::kWebp},
    {".txt", Content::kText},     {".csv", Content::kText},     {".rtf", Content::kRtf},
    {".doc", Content::kCompound}, {".docx", Content::kZip},     {".xls", Content::kCompound},
    {".xlsx", Content::kZip},     {".ppt", Content::kCompound}, {".pptx", Content::kZip},
    {".odt", Content::kZip},      {".ods", Content::kZip},      {".odp", Content::kZip},
    {".odg", Content::kZip},      {".htm", Content::kText},     {".html", Content::kText},
    {".xps", Content::kZip},
}};

// As much of the file as the desktop's content sniffing looks at.
constexpr std::size_t kHeadSize = 4096;

// Text is what the desktop shows as text: no NUL byte, and not the start of a program the
// desktop knows by its content (a Windows or Linux executable, a script).
bool IsText(std::string_view head) {
    return head.find('\0') == std::string_view::npos && !head.starts_with("MZ") &&
           !head.starts_with("\177ELF") && !head.starts_with("#!");
}

bool Fits(Content content, std::string_view head) {
    switch (content) {
        case Content::kText:
            return IsText(head);
        case Content::kPdf:
            // Readers accept a PDF header within the first kilobyte.
            return head.substr(0, 1024).find("%PDF-") != std::string_view::npos;
        case Content::kPng:
            return head.starts_with("\x89PNG\r\n\x1a\n");
        case Content::kJpeg:
            return head.starts_with("\xff\xd8\xff");
        case Content::kGif:
            return head.starts_with("GIF87a") || head.starts_with("GIF89a");
        case Content::kBmp:
            return head.starts_with("BM");
        case Content::kTiff:
            return head.starts_with(std::string_view("II*\0", 4)) ||
                   head.starts_with(std::string_view("MM\0*", 4));
        case Content::kWebp:
            return head.starts_with("RIFF") && head.substr(8, 4) == "WEBP";
        case Content::kCompound:
            return head.starts_with("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1");
        case Content::kZip:
            return head.starts_with("PK\x03\x04");
        case Content::kRtf:
            return head.starts_with("{\\rtf");
    }
    return false;
}

// Empty when the path no longer names a regular file: one put in its place since it was looked
// at (a named pipe would hold the read) is no document.
std::string ReadHead(const fs::path& path) {
    const int fd = platform::shell::OpenWithoutWaiting(path.string(), O_RDONLY);
    if (fd < 0) return {};
    std::string head(kHeadSize, '\0');
    ssize_t got = platform::shell::IsRegularFile(fd) ? ::read(fd, head.data(), head.size()) : 0;
    ::close(fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

// The file name's kind in lower case: what follows its last dot.
std::string KindOf(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    std::string kind = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return kind;
}

// A name ending in a dot or a blank matches no kind the desktop knows, so the desktop types the
// file by its content instead ("setup.exe.pdf." may run as a Windows program).
bool EndsOddly(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() &&
           (name.back() == '.' || std::isspace(static_cast<unsigned char>(name.back())));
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

// A document by its name and by its content alike.
bool IsDocument(const fs::path& path) {
    if (EndsOddly(path)) return false;
    const std::string kind = KindOf(path);
    const auto found =
        std::find_if(kDocumentKinds.begin(), kDocumentKinds.end(),
                     [&kind](const DocumentKind& known) { return known.kind == kind; });
    return found != kDocumentKinds.end() && Fits(found->content, ReadHead(path));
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
