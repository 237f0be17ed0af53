#pragma once
// The cross-reference table of one document: one entry per object number with the object's
// place in the file and, once loaded, the object itself.
//
// An entry's line is read into its raw fields and taken as the entry's own on first use, so a
// line read again (a newer section, the main section of a linearised file) can stand apart
// from an entry the program has changed. An entry is kept small: a huge document has one per
// object, and most are never loaded. Loaded objects are tagged with the views (pages) that use them
// so a page's objects can be released with the page. Every entry access takes the table's recursive
// lock; the lock is never held while the file is read.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/document/PdfDirectObj.h"

class PdfDocument;

// The fields of a section's line for an object: "offset generation type".
struct PdfXrefLine {
    std::int32_t offset = 0;
    std::uint16_t generation = 0;
    bool isFree = false;
    // Whether a section gave the entry a line at all.
    bool present = false;
};

// 32 bytes: the views of loaded objects are kept by the table, apart from the entries.
struct PdfXrefEntry {
    std::int32_t offset = 0;
    std::uint16_t generation = 0;
    bool parsed : 1 = false;
    bool isFree : 1 = true;
    bool modified : 1 = false;
    bool isNew : 1 = false;
    PdfXrefLine line;
    std::int32_t mark = 0;
    std::int32_t useCount = 0;
    std::unique_ptr<PdfDirectObj> object;
};

class PdfXrefTable {
public:
    explicit PdfXrefTable(PdfDocument* document = nullptr);
    ~PdfXrefTable();
    PdfXrefTable(const PdfXrefTable&) = delete;
    PdfXrefTable& operator=(const PdfXrefTable&) = delete;

    // Set-up and reading of sections; the stream stands right after the "xref" line.
    void Reset(PdfDocument* document, std::int32_t count);
    void ReadSection(std::istream& in, bool main);
    void ReadFirstSection(std::istream& in) { ReadSection(in, true); }
    // Reads "xref", the section, "trailer" and its dictionary at the stream's position, then
    // the older sections along /Prev. The newest trailer is stored in the given value.
    void ReadXrefTable(std::istream& in, PdfDirectObj& trailer);
    void SetMainSection(std::int64_t position, std::int32_t highestNumber);
    void ReadMainXrefSection(std::int32_t first, std::int32_t count);

    // Entries.
    void ParseEntry(std::int32_t n);
    std::int32_t GetOffset(std::int32_t n);
    bool IsFree(std::int32_t n);
    std::uint16_t GetGeneration(std::int32_t n);
    bool IsObjectLoaded(std::int32_t n);
    bool IsModified(std::int32_t n);
    // True when an object the file holds was changed or freed since it was read or written.
    // Objects made since (new entries) do not count.
    bool HasChangedFileObjects();
    // True for an entry made by this program that no section of the file lists yet.
    bool IsNew(std::int32_t n);
    void MarkDirty(std::int32_t n);
    std::int32_t GetMark(std::int32_t n);
    void SetMark(std::int32_t n, std::int32_t value);
    void ClearMarks();
    void CountMarkedUse();
    bool IsShared(std::int32_t n);
    void AddViewRef(std::int32_t viewId, std::int32_t n);
    int RemoveViewRef(std::int32_t n, std::int32_t viewId);
    std::int32_t GetEntryCount();
    std::int32_t FindFirstObjectAtOffset(std::int64_t offset);
    std::int32_t GetSectionCount();
    PdfDocument* GetDocument() const { return document_; }

    // Objects.
    PdfDirectObj* FetchObject(std::int32_t n, std::int32_t viewId);
    std::int32_t ReadObject(std::istream& in, std::int32_t viewId);
    // Over a URL on the plain road, reads those of the objects that are in use and not loaded
    // with one announcement of their byte ranges (each from the object's offset to the next
    // known offset), so one request brings them all. An object whose bytes do not hold it is
    // left unloaded for FetchObject to read and report. Elsewhere it does nothing.
    void PrefetchObjects(const std::vector<std::int32_t>& numbers, std::int32_t viewId);
    // The same through a stream of the caller's (a background reader's own, say) whose byte
    // ranges announce tells in advance; fileLength ends the last object of the file.
    using RangeAnnouncer = std::function<void(std::int64_t offset, std::int64_t length)>;
    void ReadObjectsThrough(std::istream& in, std::int64_t fileLength,
                            const RangeAnnouncer& announce,
                            const std::vector<std::int32_t>& numbers, std::int32_t viewId);
    void ReadObjects(std::istream& in, std::int32_t count, std::int32_t viewId);
    void UnloadObject(std::int32_t n, bool force);
    void UnloadUnusedObjects();
    PdfDirectObj* NewObject(std::int32_t& number, std::uint16_t& generation);
    int FreeObject(std::int32_t n);
    void DeleteUnmarkedObjects(bool report, std::int32_t& progress);

    // Writing. SaveAs rewrites the whole file into a new temporary file beside path, synced,
    // and renames it over path only when complete, then reopens the document from path; a
    // failure leaves the file at path untouched. IncrementalUpdate prepares the modified
    // objects, a new section and a trailer in memory and appends them to a copy of the
    // document's own file, which is synced and renamed over it (nothing when no entry changed):
    // a failed or killed update leaves the earlier revision whole. Owner thread only.
    void SaveAs(const std::string& path, bool enciphered);
    // The whole file SaveAs writes unenciphered, to out (whose state tells whether every byte
    // was written); the document is not reopened.
    void WriteCopy(std::ostream& out);
    void IncrementalUpdate();

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    // Unloading and freeing wait for the document's background readers to end, so an object
    // a reader fetched lives as long as the reader runs.
    void WaitForReaders() const;
    PdfXrefEntry* EntryAt(std::int32_t n);
    // The entry with its line parsed, or null outside the table; the caller holds the lock.
    PdfXrefEntry* ParsedEntryAt(std::int32_t n);
    void ParseLocked(PdfXrefEntry& entry);
    // Makes the entries from first to the end a chain of free spares, the last ending it.
    void ChainSpares(std::size_t first);
    void GrowWithSpares(std::size_t size);
    void Resize(std::size_t size);
    void AddView(std::int32_t n, std::int32_t viewId);
    std::string& LineOf(std::int32_t n);
    void LinearizedFailsafe(std::int32_t n, std::int32_t window, std::int32_t span,
                            std::int32_t viewId);
    // Reads number, generation, "obj", the value and "endobj" at the stream's position.
    std::unique_ptr<PdfDirectObj> ParseObject(std::istream& in, std::int32_t& n);
    // Publishes an object read at the position unless another reader was first; returns n.
    std::int32_t Publish(std::int32_t n, std::unique_ptr<PdfDirectObj> object,
                         std::int64_t position, std::int32_t viewId);
    // Where the bytes of an object at the offset end: the next larger offset of an object in
    // use or of a cross-reference section, else the file's end. The caller holds the lock.
    std::int64_t ObjectEndLocked(std::int64_t offset, std::int64_t fileLength);
    // The highest object number in use, 0 when none is.
    std::int32_t HighestInUse();
    // Links the free entries up to the highest number in use into one list from entry 0.
    void RebuildFreeList(std::int32_t highest);
    // Writes one object ("n g obj", the value, "endobj"); fetches and unloads it when it was
    // not loaded.
    void WriteObject(std::ostream& out, std::int32_t n);
    void WriteFullRewrite(std::ostream& out, bool filler);

    PdfDocument* document_ = nullptr;
    std::int32_t firstSectionStart_ = 0;
    std::int32_t firstSectionCount_ = 0;
    std::int64_t mainSectionPosition_ = 0;
    std::int32_t mainHighestNumber_ = 0;
    std::int32_t sectionCount_ = 0;
    // Starts of the cross-reference sections read, and the sorted offsets of objects and
    // sections (built on first use after the sections change).
    std::vector<std::int64_t> sectionStarts_;
    std::vector<std::int64_t> boundaries_;
    std::vector<PdfXrefEntry> entries_;
    // The views (pages) that use each loaded object, by object number, sorted, each once; an
    // object no view uses has no list.
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> views_;
    std::recursive_mutex lock_;
};
