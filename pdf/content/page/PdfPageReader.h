#pragma once
// Reads the objects of one page of a linearised document from the byte ranges its hint tables
// give: on the caller's thread through the document's stream, or on a background reader
// thread through a stream of its own, publishing each object as it arrives so the caller can
// draw once the page body is in while the objects the page shares with others follow.
//
// The objects are read with view id 0 and then tagged with the page's linear view id (page
// index + 1), which the page ring takes off again when it lets the page go.

#include <cstdint>
#include <functional>
#include <istream>
#include <vector>

class PdfDirectObj;
class PdfDocument;
struct PdfSharedObjectHint;

class PdfPageReader {
public:
    explicit PdfPageReader(PdfDocument& document) : document_(document) {}

    // The page's view id on the linear roads.
    static std::int32_t LinearViewId(std::int32_t index) { return index + 1; }
    // The page object: /O of the linearisation dictionary for the first page, else the first
    // object of the page's hint entry.
    std::int32_t PageObjectNumber(std::int32_t index) const;
    // How many shared-object groups the page refers to.
    std::int32_t SharedReferenceCount(std::int32_t index) const;
    // The page's own objects and the objects of its shared groups.
    std::vector<std::int32_t> PageObjectNumbers(std::int32_t index) const;
    // True when the page's own hint range holds no object that is not loaded yet (the first
    // page's objects come with the opening).
    bool PageLoaded(std::int32_t index) const;
    // True when the page object is taken to carry every inheritable entry itself, so no
    // page-tree node above it is read: the first page of a linearised file must, and one with
    // its own /MediaBox and /Resources is taken at its word.
    static bool CarriesInheritedEntries(std::int32_t index, const PdfDirectObj& page);
    // Adds or takes off the linear view id on every object of PageObjectNumbers.
    void TagPage(std::int32_t index, bool tag) const;

    // Reads the page's objects and its shared groups not loaded yet through the document's
    // stream, the neighbouring groups merged into one range; throws the table's texts.
    void ReadOnCallerThread(std::int32_t index) const;
    // The work of one background reader: the early shared groups, then (the caller may go on)
    // the page body, then the other shared groups.
    void ReadInBackground(std::int32_t index) const;
    // The body of a reader thread started after PdfDocument::BeginAsyncRead: reads the page,
    // writes any failure to the support log and always ends with PdfDocument::EndAsyncRead.
    static void RunReader(PdfDocument* document, std::int32_t index);

private:
    // The shared groups of a page, in reference order, by index into the shared hints.
    std::vector<std::size_t> SharedGroups(std::int32_t index) const;
    // Reads objects from begin while the position lies before end; answers how many.
    std::int32_t ReadRange(std::istream& in, std::int64_t begin, std::int64_t end,
                           bool notify) const;
    void ReadGroup(std::istream& in, const PdfSharedObjectHint& group, bool notify) const;
    // How a road announces the byte range of one object to its stream.
    struct Request {
        std::int64_t fileLength;
        std::function<void(std::int64_t, std::int64_t)> announce;
    };
    // Reads one object not loaded yet on its own, its range ending where the next object
    // starts; false when it is free, unknown or does not read as itself.
    bool ReadOneObject(std::istream& in, std::int32_t n, const Request& request) const;
    // Reads the page-tree nodes above a page's object that are not loaded yet, one object
    // each, so the page finds the entries it inherits without a batch read (or, on the
    // background road, without waiting for the reader to end); none for a page that carries
    // its inheritable entries.
    void ReadParents(std::istream& in, std::int32_t index, const Request& request) const;

    PdfDocument& document_;
};
