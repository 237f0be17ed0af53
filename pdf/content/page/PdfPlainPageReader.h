#pragma once
// Reads what one page of a document on the plain road needs before it is served: the nodes of
// the page tree the walk to the page passes and the kids it looks at on the way, the page
// object, and every object the page reaches (contents, resources, annotations, what the nodes
// above it lend it) short of other pages and of the tree above it. A background reader reads
// them through a stream of its own into the document's table, one level of references at a
// time with the byte ranges of the level announced together; the owner thread then serves and
// draws the page from the table without waiting for the network.
//
// Threads: PageLoaded and PageNumberLoaded run on the owner thread. ReadInBackground and
// ReadPageNumberInBackground run on the thread that owns
// the document, or, for a document another thread shows, on a reader between the document's
// BeginAsyncRead and EndAsyncRead; meanwhile the owner thread renders no page of the document
// (the page control waits for the document's readers) and unloads none of its objects (the
// table waits for them), so the reader may look into loaded objects. It only reads them, and
// only what reading never caches into: kinds, texts, entries, elements and the references,
// which are parsed when they are read.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class PdfDirectObj;
class PdfDocument;

class PdfPlainPageReader {
public:
    explicit PdfPlainPageReader(PdfDocument& document) : document_(document) {}

    // True when every object the page needs is loaded, so serving and drawing it read nothing.
    bool PageLoaded(std::int32_t index);
    // Reads what the page needs and is not loaded through a stream of its own; throws when the
    // stream cannot be opened.
    void ReadInBackground(std::int32_t index);
    // The body of a reader thread started after PdfDocument::BeginAsyncRead: reads the page,
    // writes any failure to the support log and always ends with PdfDocument::EndAsyncRead.
    static void RunReader(PdfDocument* document, std::int32_t index);

    // The same for what finding the index of a page by its object reads (a go-to link names
    // its page so): the object, and up its /Parent chain each node and the kids before the
    // one the chain passes, whose counts the index sums.
    bool PageNumberLoaded(std::int32_t objectNumber);
    void ReadPageNumberInBackground(std::int32_t objectNumber);
    static void RunPageNumberReader(PdfDocument* document, std::int32_t objectNumber);

private:
    // Brings in the objects of the numbers, each readable and not loaded; false when it does
    // not (the check only looks).
    using Loader = std::function<bool(const std::vector<std::int32_t>&)>;
    // The page found by the walk down the tree: its object (null when the tree does not lead
    // to the page), its number (0 for a direct kid) and the nodes above it.
    struct Found {
        PdfDirectObj* page = nullptr;
        std::int32_t number = 0;
        std::vector<PdfDirectObj*> nodes;
    };

    // Walks what the page needs, loading what is missing; false as soon as load answers false.
    bool Walk(std::int32_t index, const Loader& load);
    // Walks up from the page object to the root, loading what is missing, as Walk does.
    bool WalkUp(std::int32_t objectNumber, const Loader& load);
    // Runs the walk with a loader that reads through a stream of its own.
    void ReadThrough(const std::function<bool(const Loader&)>& walk);
    // A reader thread's body: the read, any failure written to the support log, and always
    // PdfDocument::EndAsyncRead.
    static void RunGuarded(PdfDocument* document, const std::function<void()>& read);
    bool FindPage(std::int32_t index, const Loader& load, Found& found);
    // Follows the references from the page a level at a time.
    bool Reach(const Found& found, const Loader& load);
    // Loads those of the numbers that are readable and not loaded yet.
    bool Bring(const std::vector<std::int32_t>& numbers, const Loader& load);
    // The value, or the object a reference names once brought in (null when it cannot be read).
    bool Resolve(PdfDirectObj* value, const Loader& load, PdfDirectObj*& resolved);
    PdfDirectObj* Loaded(std::int32_t number);
    // Adds the numbers of the references inside the value not seen yet.
    static void Collect(PdfDirectObj& value, std::set<std::int32_t>& seen,
                        std::vector<std::int32_t>& found, int depth = 0);

    PdfDocument& document_;
};
