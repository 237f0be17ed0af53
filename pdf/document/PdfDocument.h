#pragma once
// One open PDF file or URL.
//
// Opening reads the header, tells linearised files (whose first object is a linearisation
// dictionary naming the file's length) from others, and then takes one of two roads: the
// non-linear road reads the whole cross-reference chain from startxref; the linear road reads
// only the first-page section, the objects up to the hint stream and the hint tables, so that
// a URL opens after a few byte-range requests. All file access goes through the document's
// own V5R_Fstream; the objects live in its cross-reference table.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfKidIndex.h"
#include "pdf/document/PdfOutlineItem.h"
#include "pdf/document/PdfPageServer.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/Rect.h"
#include "support/streams/V5R_Fstream.h"

class V5R_CacheMgr;
class PdfLink;
class PdfPage;
class PdfPageLabels;
class PdfPageServer;

// One page of the page offset hint table.
struct PdfPageHint {
    std::int32_t firstObject = 0;
    std::int32_t objectCount = 0;
    std::int64_t offset = 0;
    std::int32_t length = 0;
    std::int32_t contentOffset = 0;
    std::int32_t contentLength = 0;
    std::int32_t sharedCount = 0;
    std::vector<std::int32_t> sharedIds;
    std::vector<std::int32_t> sharedNumerators;
};

// One group of the shared object hint table.
struct PdfSharedObjectHint {
    std::int32_t objectNumber = 0;
    std::int64_t offset = 0;
    std::int32_t length = 0;
    std::int16_t signatureFlag = 0;
    std::int32_t objectCount = 0;
    std::uint8_t signature[16] = {};
};

// A generic hint table (outlines, threads).
struct PdfGenericHint {
    std::int32_t firstObject = 0;
    std::int64_t offset = 0;
    std::int32_t objectCount = 0;
    std::int32_t length = 0;
};

class PdfDocument {
public:
    using ProgressCallback =
        std::function<void(const char* message, std::int32_t position, std::int32_t range)>;
    using PageServerMaker = std::function<std::unique_ptr<PdfPageServer>(PdfDocument&)>;

    // Opens the document's stream for one access when it is closed and closes it again
    // afterwards; a stream that was already open stays open. Holds the document's stream lock
    // for its whole life, so threads that fetch objects take turns on the one stream.
    class StreamUse {
    public:
        explicit StreamUse(PdfDocument& document);
        ~StreamUse();
        StreamUse(const StreamUse&) = delete;
        StreamUse& operator=(const StreamUse&) = delete;
        // The open stream, or null when it cannot be opened.
        std::istream* Stream() const { return stream_; }

    private:
        PdfDocument& document_;
        std::unique_lock<std::recursive_mutex> lock_;
        std::istream* stream_ = nullptr;
        bool openedHere_ = false;
    };

    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Caches: a null manager means none; the defaults apply to documents left at default.
    void SetCacheMgr(V5R_CacheMgr* manager);
    void SetAltCacheMgr(V5R_CacheMgr* manager);
    static void SetDefaultCacheMgr(V5R_CacheMgr* manager);
    static void SetDefaultAltCacheMgr(V5R_CacheMgr* manager);

    // True when open; false when the file cannot be opened. Malformed files throw.
    bool Init(const std::string& path, bool forceNonLinear, std::int16_t ringSize);
    void Close();
    void CleanRAM();
    // Saving, on the owner thread. SaveAs frees what the trailer does not reach and rewrites the
    // whole file; a document not open (one without pages) is written as its kind's empty file.
    // Save appends an update of the changed objects (none when nothing changed) to the file,
    // or writes a new file in full. Both return true; failures throw, leaving the file whole.
    bool SaveAs(const std::string& path, bool enciphered);
    bool Save();
    // Writes the file SaveAs writes, not enciphered, to out (whose state tells whether every
    // byte was written): for a caller that made the file, its own temporary, itself. The
    // document stays tied to its own file. Failures of the document throw.
    void WriteCopy(std::ostream& out);

    // Editing, on the owner thread. Edits change loaded objects and mark them modified;
    // nothing reaches the file before Save or SaveAs. Pages are given by their dictionaries,
    // since pages themselves belong to the content layer: pass a page's own dictionary, which
    // on the plain road holds the entries it inherits.
    //
    // Sets a key of page index's dictionary to the value read from text (or an integer).
    void UpdatePageKey(std::int32_t index, std::string_view key, std::string_view text);
    void UpdatePageKeyInt(std::int32_t index, std::string_view key, std::int32_t value);
    void UpdatePageContents(std::int32_t index, const PdfDirectObj& value);
    // Insert a copy of a page of any document, with everything it references, before or
    // after page index (-1 after: after the last page). A document that is not open becomes a
    // new document of the page instead. A node of the page tree that gets more than ten kids is
    // split in two. Refused on the linear road, whose hint tables fix the pages.
    void InsertPageBefore(PdfDirectObj& page, std::int32_t index);
    void InsertPageAfter(PdfDirectObj& page, std::int32_t index);
    // Deleting the last page leaves the document closed, marked as a new file.
    void DeletePage(std::int32_t index);
    // Makes this document a new one-page document holding a copy of the page.
    void CreateDocument(PdfDirectObj& page, std::int16_t ringSize);
    // A new document holding a copy of page index.
    std::unique_ptr<PdfDocument> ExtractPage(std::int32_t index);

    // Outlines. The root item is made on first use and owned by the document until Close.
    bool HasOutline();
    PdfOutlineItem* GetOutlineRoot();
    // A new outline root linked as /Outlines of the catalogue, replacing any earlier one.
    void CreateOutlineRoot(PdfOutlineItem& item);
    // A new item with an empty title, not yet linked into the tree.
    void NewOutlineItem(PdfOutlineItem& item);

    std::int32_t GetPageCount();
    // A caller-owned copy of a page's dictionary with the inherited entries filled in.
    std::unique_ptr<PdfDirectObj> GetPageObj(std::int32_t index);
    std::int32_t GetLeafNum(PdfDirectObj* pageObject);
    // True when the object belongs to more than one page; the table is built on first use.
    bool IsSharedObject(std::int32_t objectNumber);
    // Counts, for every object, the pages whose /Resources or /Contents reach it.
    void PrepareSharedObjectTable();
    std::int32_t GetLinearPageNum(std::int32_t objectNumber);
    std::int32_t GetPageNumber(std::int32_t objectNumber);
    bool IsFileAvailable() const;
    // True when the path is an http or https URL.
    bool IsUrl() const;
    // True when reading the file again would not give these pages: the catalog was made in
    // memory (a new document), or an object the file holds was changed or freed. Objects made
    // and reached from no object of the file (the pages of a spread) do not count.
    bool DiffersFromFile();

    // Pages: served by the page ring the installed maker makes for the document. Throws
    // "PdfDocument::GetPage()" for an index outside the document or when no maker is installed.
    PdfPage* GetPage(std::int32_t index);
    // In spread mode '*', the index of the page whose notes pair page index with it (see
    // PdfPageServer::GetNotePartner), read without the partner; -1 in other modes or for none.
    // Throws as GetPage does.
    std::int32_t GetNotePartner(std::int32_t index);
    void AddRefPage(PdfPage* page);
    void ReleasePage(PdfPage* page);
    // The page and rectangle a go-to link leads to; false when it names no page of the document.
    // A link to the right half of a spread leads to the spread, the rectangle in its coordinates.
    bool GetLinkDestination(PdfLink& link, PdfPage*& page, v5r::Rect& rect);
    // The catalogue's /OpenAction, read when the document opens; null when it has none.
    PdfLink* GetOpenAction() const { return openAction_.get(); }
    // Installed once at start-up, before documents serve pages.
    static void SetPageServerMaker(PageServerMaker maker);

    // Spreads. Mode '(' serves single pages, '*' pairs pages by their notes titled "LEFT" and
    // "RIGHT", ')' pairs neighbouring pages by parity and page geometry. Setting '(' or '*'
    // empties the ring (pages held by callers stay theirs); false for any other character.
    bool SetDoubleTruckMode(char mode);
    char GetDoubleTruckMode() const { return spreadMode_; }
    // '+' (the default, restored by Close): odd-numbered pages are right-hand pages; any other
    // character: even-numbered ones.
    void SetPageParity(char parity) { parity_ = parity; }
    char GetPageParity() const { return parity_; }
    // Replaces the two pages in the ring by one spread over them; throws
    // "PdfDocument::GetDoubleTruck()" when either is not in the ring.
    PdfPage* GetDoubleTruck(PdfPage* left, PdfPage* right);
    // By the number of the page's label (suffixes kept), or index + 1 without a label.
    bool IsRightPage(std::int32_t index);
    // Whether the page and its facing neighbour form a spread by their page boxes.
    bool IsDoubleTruck(std::int32_t index);
    // The crop box (or media box) intersected with the media box, inherited entries included.
    v5r::Rect GetPageBox(std::int32_t index);
    // Two upright boxes whose widths and heights differ by at most a fifth of the right one's.
    static bool BoxesPair(const v5r::Rect& left, const v5r::Rect& right);

    // Page labels, read on first use. The label of a page without its "-LEFT" or "-RIGHT"
    // suffix; nonzero when the page has one.
    std::int32_t GetPageLabel(std::int32_t index, std::string& text);
    // The label as shown: leading blanks removed, and when a spread is asked for and the page
    // pairs with its neighbour, the left page's label with "-DT" appended.
    std::string GetPageLabelText(std::int32_t index, bool isSpread);
    // True when the text holds "-DT" in any letter case.
    static bool IsDoubleTruckLabel(std::string_view text);
    bool FindPageByLabel(std::string_view text, std::int32_t& index);
    // The number of a label (see SplitPageLabel); 0 for an empty label.
    static std::int32_t GetPageLabelNumber(std::string_view label);
    PdfPageLabels& GetPageLabels();

    // The web-page thumbnail tool: its program file, its work folder and the list file it
    // reads (one URL per line). The program defaults to the installed adapter; the others are
    // empty until set.
    void SetWebshotPaths(const std::string& program, const std::string& workFolder,
                         const std::string& listFile);
    const std::string& GetWebshotProgram() const { return webshotProgram_; }
    const std::string& GetWebshotFolder() const { return webshotFolder_; }
    const std::string& GetWebshotList() const { return webshotList_; }
    // Writes the URLs the thumbnail tool may fetch into the list file, one a line: absolute
    // http and https URLs without control characters or blanks; the others are left out.
    // Answers how many were written. Throws "PdfDocument::WriteWebshotList()" when the file
    // cannot be written.
    std::size_t WriteWebshotList(const std::vector<std::string>& urls) const;
    static bool IsWebshotUrl(std::string_view url);
    // Where the thumbnail adapter is installed, else the adapter of the checkout the program
    // was built from (a program run from its build tree).
    static std::string DefaultWebshotProgram();
    // Runs the thumbnail tool over the list file into outFolder, sizes as decimal texts; the
    // work folder is removed afterwards. True when the tool ended with status 0.
    bool ExportHtmlThumbnailPreview(const std::string& outFolder, std::int32_t bwidth,
                                    std::int32_t bheight, std::int32_t width, std::int32_t height);

    const std::string& GetPath() const { return path_; }
    const std::string& GetVersion() const { return version_; }
    PdfXrefTable& GetXrefTable() { return xref_; }
    PdfDirectObj& GetTrailer() { return trailer_; }
    PdfDirectObj* GetCatalog() const { return catalog_; }
    std::int64_t GetStartXref() const { return startXref_; }
    bool IsInitialized() const { return initialized_; }
    bool IsNewFile() const { return newFile_; }
    bool IsLinearized() const { return linearized_; }
    bool IsLinearRoad() const { return linearRoad_; }
    bool IsForcedNonLinear() const { return forcedNonLinear_; }
    void SetStartXref(std::int64_t offset) { startXref_ = offset; }
    const PdfDirectObj* GetLinearizationDict() const { return linearization_.get(); }
    const std::vector<PdfPageHint>& GetPageHints() const { return pageHints_; }
    const std::vector<PdfSharedObjectHint>& GetSharedObjectHints() const { return sharedHints_; }
    std::int32_t GetSharedFirstPageCount() const { return sharedFirstPageCount_; }
    // The denominator of the page hints' shared-object numerators.
    std::int32_t GetSharedDenominator() const { return fractionDenominator_; }
    std::int32_t GetFirstPageObjectNumber() const { return firstPageObject_; }
    const PdfGenericHint* GetOutlineHint() const { return outlineHint_.get(); }
    const PdfGenericHint* GetThreadHint() const { return threadHint_.get(); }
    std::int32_t GetSerialNumber() const { return serial_; }
    std::int16_t GetRingSize() const { return ringSize_; }

    // Background page readers: the count of running readers and the busy flag, each read and
    // written under the reader mutex.
    std::int32_t GetReaderCount() const;
    bool IsReaderBusy() const;
    void BeginAsyncRead();
    void EndAsyncRead();
    void ClearReaderBusy();
    // Asked between the waits below, at most kWaitSlice apart; true stops the wait with
    // v5r::AbortException. A caller on the window's thread passes one, so that a page still
    // downloading never holds it beyond a key press. Without one a wait lasts until the
    // readers end, which their reads' deadlines bound.
    using StopCheck = std::function<bool()>;
    static constexpr std::chrono::milliseconds kWaitSlice{20};
    // Blocks until no background reader runs.
    void WaitForReaders(const StopCheck& stop = {}) const;
    // Blocks while the reader-busy flag is set and a reader runs.
    void WaitWhileReaderBusy(const StopCheck& stop = {}) const;
    // Returns once the object is loaded; blocks while a reader runs that may still load it and
    // throws "PdfDocument::WaitForObject()" when none does.
    void WaitForObject(std::int32_t objectNumber, const StopCheck& stop = {});
    // The check the page reads of the document pass to the waits above while a background
    // reader brings the page (none by default). Set and read on the owner thread.
    void SetPageWaitStop(StopCheck stop) { pageWaitStop_ = std::move(stop); }
    const StopCheck& GetPageWaitStop() const { return pageWaitStop_; }
    // As WaitForObject, but false instead of the exception when no reader runs and the object
    // is not loaded.
    bool AwaitObject(std::int32_t objectNumber, const StopCheck& stop = {});
    // The count of objects the background readers have published so far. A caller that found
    // something missing reads it before looking, and then waits with WaitForObjectLoads.
    std::uint64_t GetObjectLoads() const;
    // Blocks until a reader publishes an object after the count was `loads`, or no reader runs.
    void WaitForObjectLoads(std::uint64_t loads, const StopCheck& stop = {}) const;
    // A background reader published an object: wakes the threads in WaitForObject.
    void NotifyObjectLoaded();

    char GetReadMode() const { return readMode_; }
    void SetReadMode(char mode) { readMode_ = mode; }

    // The length of the open file, -1 when none is open.
    std::int64_t GetFileLength() { return FileLength(); }
    // Opens a second, independent stream on the document's source with its settings, for a
    // background reader; false when it cannot be opened.
    bool OpenStreamLike(V5R_Fstream& stream);
    // Announces a byte range about to be read, so a URL fetches it in one request.
    void RequestRange(std::int64_t offset, std::int64_t length);
    // The document's own callback; an empty one is none, which also silences the default.
    void SetProgressCallback(ProgressCallback callback);
    // Back to the process-wide default callback.
    void UseDefaultProgressCallback();
    static void SetDefaultProgressCallback(ProgressCallback callback);
    void ReportProgress(const char* message, std::int32_t position, std::int32_t range);

    // The process-wide read character ('2' to '4'); '3' forces the non-linear road.
    static void SetReadCharacter(char value);
    static char GetReadCharacter();

private:
    enum class CacheSetting { kDefault, kNone, kManager };
    enum class ProgressSetting { kDefault, kNone, kOwn };

    // Waits on the reader condition until done holds, asking the stop check between slices.
    void WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                   const StopCheck& stop) const;
    void ResolveCaches();
    // Frees the objects the trailer does not reach, before a whole rewrite.
    void FreeUnreached();
    bool SniffLinearization(std::istream& in);
    void OpenRoads();
    void InitNonLinear();
    void InitLinear();
    void ReadFirstPageObjects(std::int64_t end);
    void ForgetLinearization();
    std::int32_t CountLeaves(PdfDirectObj& node, std::int64_t budget, int depth);
    void InitHintTables(std::int32_t objectNumber);
    bool PageHintsFit(std::int32_t firstPage);
    bool SharedHintsFit();
    // The walk from a node (key: its object number, 0 for a direct node) to the target page,
    // counting pages from counter.
    std::unique_ptr<PdfDirectObj> Traverse(PdfDirectObj& node, std::int32_t key,
                                           std::int32_t target, std::int32_t& counter, int depth);
    std::size_t FindKid(PdfKidIndex& index, PdfDirectObj& kids, std::int64_t page);
    void PrefetchKids(PdfDirectObj& kids, std::size_t from);
    // The object number of a reference, 0 for a direct value.
    static std::int32_t KidKey(PdfDirectObj& value);
    std::int64_t FileLength();
    // Editing helpers.
    std::int32_t PageObjectNumber(std::int32_t index);
    PdfDirectObj* EditablePage(std::int32_t index, const char* failure);
    void InsertPage(PdfDirectObj& page, std::int32_t index, bool after);
    void SplitPagesNode(PdfDirectObj& node, int depth);
    // The page tree changed: what was learnt of it is forgotten and pages served move.
    void PageTreeChanged();
    void TakeSerialNumber();
    void ReadOpenAction();

    std::string path_;
    std::string version_ = "1.3";
    PdfXrefTable xref_;
    PdfDirectObj trailer_;
    std::int64_t startXref_ = 0;
    PdfDirectObj* catalog_ = nullptr;
    std::int16_t ringSize_ = 0;
    bool initialized_ = false;
    bool newFile_ = false;
    // The file was read as the enciphered kind, so a new-file save writes that kind too.
    bool enciphered_ = false;
    bool linearized_ = false;
    bool linearRoad_ = false;
    bool forcedNonLinear_ = false;
    std::unique_ptr<PdfDirectObj> linearization_;
    std::vector<PdfPageHint> pageHints_;
    std::vector<PdfSharedObjectHint> sharedHints_;
    std::int32_t sharedFirstPageCount_ = 0;
    std::int32_t fractionDenominator_ = 0;
    std::int32_t firstPageObject_ = 0;
    std::unique_ptr<PdfGenericHint> outlineHint_;
    std::unique_ptr<PdfGenericHint> threadHint_;
    std::unique_ptr<PdfOutlineItem> outlineRoot_;
    std::unique_ptr<PdfLink> openAction_;
    CacheSetting cacheSetting_ = CacheSetting::kDefault;
    CacheSetting altCacheSetting_ = CacheSetting::kDefault;
    V5R_CacheMgr* cacheMgr_ = nullptr;
    V5R_CacheMgr* altCacheMgr_ = nullptr;
    V5R_CacheMgr* effectiveCache_ = nullptr;
    V5R_CacheMgr* effectiveAltCache_ = nullptr;
    char readMode_ = '1';
    ProgressSetting progressSetting_ = ProgressSetting::kDefault;
    ProgressCallback progress_;
    std::int32_t serial_ = 0;
    // Shared objects: built on first use of IsSharedObject, dropped by Close.
    bool sharedTableReady_ = false;
    std::set<std::int32_t> sharedFirstPageObjects_;
    // Pages the tree really has, counted once when its root /Count is beyond belief.
    std::int32_t countedPages_ = -1;
    // What the page-tree walks learnt of each node's kids, by the node's object number; owner
    // thread only, like the walks.
    std::unordered_map<std::int32_t, PdfKidIndex> kidIndexes_;
    mutable std::mutex readerMutex_;
    mutable std::condition_variable readersDone_;
    StopCheck pageWaitStop_;
    std::int32_t readerCount_ = 0;
    bool readerBusy_ = false;
    // Objects published by readers, counted so a waiter cannot miss one between its test of
    // the table and its wait.
    std::uint64_t readerLoads_ = 0;
    std::unique_ptr<PdfPageServer> pages_;
    // The page server, made by the installed maker on first use.
    PdfPageServer& PageServer();
    char spreadMode_ = '(';
    char parity_ = '+';
    std::unique_ptr<PdfPageLabels> labels_;
    std::string webshotProgram_ = DefaultWebshotProgram();
    std::string webshotFolder_;
    std::string webshotList_;
    std::recursive_mutex streamMutex_;
    V5R_Fstream stream_;
};

// Reads the next count bits (up to 32), most significant first, from the byte pointer and the
// bit position within it (0 to 7), advancing both; bytes at or past the end read as 0.
std::uint32_t ReadBits(const std::uint8_t*& bytes, const std::uint8_t* end, int& bitPosition,
                       int count);

// The process-wide view-id counter: every page view takes the next number.
std::int32_t PdfNextViewId();
// Raises the counter to at least the given value; it never moves backwards.
void PdfRaiseViewIdCounter(std::int32_t value);
std::int32_t PdfCurrentViewId();
