#include <filesystem>
#include <fstream>
#include <system_error>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFileReplacer.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/KvCipher.h"

namespace {

constexpr const char* kSaveAsFailure = "PdfDocument::SaveAs()";

// A document without pages is kept as its kind's header alone (nothing at all for a plain
// file): Init opens such a file as a new, empty document.
std::string EmptyFileBytes(bool enciphered) {
    if (!enciphered) return {};
    v5r::KvCipher cipher;
    char header[v5r::KvCipher::kHeaderLength];
    cipher.MakeHeader(v5r::KvCipher::kWriteVersion, header);
    return std::string(header, sizeof header);
}

bool FileHolds(const std::string& path, const std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size != bytes.size()) return false;
    std::ifstream in(path, std::ios::binary);
    std::string stored(bytes.size(), '\0');
    in.read(stored.data(), static_cast<std::streamsize>(stored.size()));
    return in.gcount() == static_cast<std::streamsize>(stored.size()) && stored == bytes;
}

}  // namespace

bool PdfDocument::SaveAs(const std::string& path, bool enciphered) {
    if (!initialized_) {
        // Whatever pages the file held are gone from the document: it is replaced whole, unless
        // it already is the empty file.
        const std::string bytes = EmptyFileBytes(enciphered);
        if (FileHolds(path, bytes)) return true;
        PdfFileReplacer file(path, kSaveAsFailure);
        file.Out().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.Commit();
        return true;
    }
    FreeUnreached();
    xref_.SaveAs(path, enciphered);
    newFile_ = false;
    return true;
}

void PdfDocument::WriteCopy(std::ostream& out) {
    // A document without pages is the plain empty file: nothing at all.
    if (!initialized_) return;
    FreeUnreached();
    xref_.WriteCopy(out);
}

void PdfDocument::FreeUnreached() {
    ReportProgress("Deleting unused objects...", 0, 1);
    // The marks start from the whole trailer, not only the catalogue: /Info, /ID and every
    // other object the trailer names must survive the rewrite. The copy belongs to the table
    // so that marking can fetch what it references.
    PdfDirectObj roots(&xref_, 0, 0);
    roots.CopyValue(trailer_);
    roots.MarkRecursive(true);
    std::int32_t progress = 0;
    xref_.DeleteUnmarkedObjects(true, progress);
}

bool PdfDocument::Save() {
    if (newFile_) return SaveAs(path_, enciphered_);
    xref_.IncrementalUpdate();
    return true;
}
