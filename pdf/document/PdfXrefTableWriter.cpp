#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFileReplacer.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/KvCipher.h"

namespace {

constexpr const char* kSaveAsFailure = "PdfXrefTable::SaveAs()";
constexpr const char* kUpdateFailure =
    "PdfXrefTable::IncrementalUpdate() - File may already be open in Acrobat or read-only";
// Blank line after each object of a full rewrite, room for small edits in place.
constexpr const char* kFillerLine = "                                       \r\n";

void WriteEntryLine(std::ostream& out, std::int64_t offset, unsigned generation, bool isFree) {
    char line[32];
    std::snprintf(line, sizeof line, "%010lld %05u %c\r\n", static_cast<long long>(offset),
                  generation, isFree ? 'f' : 'n');
    out << line;
}

void WriteTrailer(std::ostream& out, PdfDirectObj& trailer, std::int64_t xrefOffset) {
    // Only classic sections are written, so a cross-reference stream offset must not survive.
    trailer["/XRefStm"].Clear();
    out << "trailer\r\n";
    trailer.Write(out);
    out << "\r\nstartxref\r\n" << xrefOffset << "\r\n%%EOF\r\n";
}

// Writes the file's first length bytes and then the new bytes into a temporary beside it and
// renames that over the file, so a save stopped at any point (a full disk, a killed process)
// leaves the old revision or the new one, never a torn tail. A file that cannot be written to
// or whose length changed since it was read is refused before anything is written.
void AppendInPlace(const std::string& path, std::int64_t expectedLength, const std::string& bytes) {
    if (::access(path.c_str(), W_OK) != 0) throw V5R_EXCEPTION(kUpdateFailure);
    std::ifstream in(path, std::ios::binary);
    struct stat status {};
    if (!in.is_open() || ::stat(path.c_str(), &status) != 0 || status.st_size != expectedLength) {
        throw V5R_EXCEPTION(kUpdateFailure);
    }
    PdfFileReplacer file(path, kUpdateFailure);
    if (expectedLength > 0) file.Out() << in.rdbuf();
    file.Out().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.Commit();
}

// The numbers an incremental update lists: the modified entries, less the spare entries above
// the highest number in use, made for new objects, which were never in the file.
std::vector<std::int32_t> UpdatedNumbers(PdfXrefTable& table, std::int32_t highest) {
    std::vector<std::int32_t> numbers;
    const std::int32_t last = table.GetEntryCount() - 1;
    for (std::int32_t n = 1; n <= last; ++n) {
        if (!table.IsModified(n)) continue;
        if (n > highest && table.IsNew(n)) continue;
        numbers.push_back(n);
    }
    return numbers;
}

std::int64_t FileSize(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw V5R_EXCEPTION(kUpdateFailure);
    return status.st_size;
}

// True when the file begins with the enciphered kind's header; the cipher then holds the
// transform of the file's own version word.
bool ReadCipherHeader(const std::string& path, v5r::KvCipher& cipher) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw V5R_EXCEPTION(kUpdateFailure);
    char header[v5r::KvCipher::kHeaderLength];
    in.read(header, sizeof header);
    return cipher.Recognize(header, static_cast<std::size_t>(in.gcount()));
}

void WriteEnciphered(std::ostream& out, std::string payload) {
    v5r::KvCipher cipher;
    char header[v5r::KvCipher::kHeaderLength];
    cipher.MakeHeader(v5r::KvCipher::kWriteVersion, header);
    cipher.Apply(payload.data(), payload.size(), 0);
    out.write(header, sizeof header);
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
}

}  // namespace

std::int32_t PdfXrefTable::HighestInUse() {
    Lock lock(lock_);
    for (std::int32_t n = static_cast<std::int32_t>(entries_.size()) - 1; n > 0; --n) {
        if (!ParsedEntryAt(n)->isFree) return n;
    }
    return 0;
}

void PdfXrefTable::RebuildFreeList(std::int32_t highest) {
    Lock lock(lock_);
    if (entries_.empty()) return;
    PdfXrefEntry* previous = ParsedEntryAt(0);
    previous->isFree = true;
    previous->offset = 0;
    for (std::int32_t n = 1; n <= highest; ++n) {
        PdfXrefEntry* entry = ParsedEntryAt(n);
        if (!entry->isFree) continue;
        previous->offset = n;
        entry->offset = 0;
        previous = entry;
    }
}

void PdfXrefTable::WriteObject(std::ostream& out, std::int32_t n) {
    const bool loaded = IsObjectLoaded(n);
    PdfDirectObj* object = FetchObject(n, 0);
    if (!object) throw V5R_EXCEPTION(kSaveAsFailure);
    out << n << ' ' << GetGeneration(n) << " obj\r\n";
    object->Write(out);
    out << "\r\nendobj\r\n";
    if (!loaded) UnloadObject(n, false);
}

void PdfXrefTable::WriteFullRewrite(std::ostream& out, bool filler) {
    const std::int32_t highest = HighestInUse();
    RebuildFreeList(highest);
    out << "%PDF-" << document_->GetVersion() << "\r%\xE2\xE3\xCF\xD3\r\n";
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(highest) + 1, 0);
    for (std::int32_t n = 0; n <= highest; ++n) {
        document_->ReportProgress("Save As...", n, highest);
        if (n == 0 || IsFree(n)) {
            offsets[n] = GetOffset(n);
            continue;
        }
        offsets[n] = static_cast<std::int64_t>(out.tellp());
        WriteObject(out, n);
        if (filler) out << kFillerLine;
    }
    const std::int64_t xrefOffset = static_cast<std::int64_t>(out.tellp());
    out << "xref\r\n0 " << highest + 1 << "\r\n";
    for (std::int32_t n = 0; n <= highest; ++n) {
        const bool isFree = n == 0 || IsFree(n);
        WriteEntryLine(out, offsets[n], n == 0 ? 65535u : GetGeneration(n), isFree);
    }
    PdfDirectObj trailer = document_->GetTrailer();
    trailer["/Size"].SetInteger(highest + 1);
    trailer["/Prev"].Clear();
    WriteTrailer(out, trailer, xrefOffset);
}

void PdfXrefTable::SaveAs(const std::string& path, bool enciphered) {
    if (!document_) throw V5R_EXCEPTION(kSaveAsFailure);
    document_->ReportProgress("Save As...", 0, 1);
    if (document_->IsLinearRoad()) throw V5R_EXCEPTION(kSaveAsFailure);
    {
        PdfFileReplacer file(path, kSaveAsFailure);
        if (enciphered) {
            // Offsets in the file are counted after the header, so the payload is laid out
            // whole and then enciphered.
            std::ostringstream payload(std::ios::binary);
            WriteFullRewrite(payload, false);
            WriteEnciphered(file.Out(), std::move(payload).str());
        } else {
            WriteFullRewrite(file.Out(), true);
        }
        file.Commit();
    }
    PdfDocument& document = *document_;
    const bool forceNonLinear = document.IsForcedNonLinear();
    const std::int16_t ringSize = document.GetRingSize();
    document.Close();
    if (!document.Init(path, forceNonLinear, ringSize)) throw V5R_EXCEPTION(kSaveAsFailure);
    document.ReportProgress("", 0, 1);
}

void PdfXrefTable::WriteCopy(std::ostream& out) {
    if (!document_ || document_->IsLinearRoad()) throw V5R_EXCEPTION(kSaveAsFailure);
    WriteFullRewrite(out, true);
}

void PdfXrefTable::IncrementalUpdate() {
    if (!document_) throw V5R_EXCEPTION(kUpdateFailure);
    document_->ReportProgress("Incremental update...", 0, 1);
    const std::string& path = document_->GetPath();
    const std::int64_t stored = FileSize(path);
    v5r::KvCipher cipher;
    const bool enciphered = ReadCipherHeader(path, cipher);
    const std::int64_t base = enciphered ? stored - v5r::KvCipher::kHeaderLength : stored;
    const std::int32_t highest = HighestInUse();
    const std::vector<std::int32_t> sectionNumbers = UpdatedNumbers(*this, highest);
    // An update without entries would only lengthen the file.
    if (sectionNumbers.empty()) {
        document_->ReportProgress("", 0, 1);
        return;
    }
    RebuildFreeList(highest);

    std::ostringstream out(std::ios::binary);
    std::vector<std::pair<std::int32_t, std::int64_t>> written;
    for (std::int32_t n = 0; n <= highest; ++n) {
        document_->ReportProgress("Incremental update...", n, 2 * highest);
        if (!IsModified(n) || !IsObjectLoaded(n) || IsFree(n)) continue;
        written.emplace_back(n, base + static_cast<std::int64_t>(out.tellp()));
        WriteObject(out, n);
    }
    const std::int64_t xrefOffset = base + static_cast<std::int64_t>(out.tellp());
    out << "xref\r\n0 1\r\n";
    WriteEntryLine(out, GetOffset(0), 65535u, true);
    // Freed numbers above the highest in use are listed too, or the older section would
    // still give them as in use.
    const std::int32_t last = GetEntryCount() - 1;
    for (std::int32_t n : sectionNumbers) {
        document_->ReportProgress("Incremental update...", highest + n, highest + last);
        std::int64_t offset = n > highest ? 0 : GetOffset(n);
        for (const auto& [number, at] : written) {
            if (number == n) offset = at;
        }
        out << n << " 1\r\n";
        WriteEntryLine(out, offset, GetGeneration(n), IsFree(n));
    }
    PdfDirectObj trailer = document_->GetTrailer();
    const std::int32_t listed = sectionNumbers.back();
    PdfDirectObj* oldSize = trailer.Get("/Size");
    const std::int32_t previousSize = oldSize ? oldSize->GetInteger() : 0;
    trailer["/Size"].SetInteger(std::max({highest + 1, listed + 1, previousSize}));
    trailer["/Prev"].SetInteger(static_cast<std::int32_t>(document_->GetStartXref()));
    WriteTrailer(out, trailer, xrefOffset);

    std::string bytes = std::move(out).str();
    if (enciphered) cipher.Apply(bytes.data(), bytes.size(), base);
    AppendInPlace(path, stored, bytes);

    // Only now, with the bytes on disk, does the table follow the new revision.
    Lock lock(lock_);
    for (const auto& [n, at] : written) EntryAt(n)->offset = static_cast<std::int32_t>(at);
    for (std::int32_t n : sectionNumbers) {
        PdfXrefEntry* entry = EntryAt(n);
        entry->modified = false;
        entry->isNew = false;
    }
    document_->GetTrailer() = std::move(trailer);
    document_->SetStartXref(xrefOffset);
    boundaries_.clear();
    document_->ReportProgress("", 0, 1);
}

bool PdfXrefTable::IsNew(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    return entry && entry->isNew;
}
