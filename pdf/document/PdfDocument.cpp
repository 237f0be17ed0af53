/*
 * Opens a PDF from a path or URL and answers for its page count, its page objects and the page an
 * object belongs to. Init reads the header and takes one of two roads: InitLinear uses the
 * linearisation data and its hint tables, InitNonLinear starts from the last startxref, and
 * OpenRoads falls back from the first to the second. Init closes the stream when it is done;
 * StreamUse opens it again under streamMutex_ for later use. Page objects are found by walking
 * /Kids, with the kids already seen kept in kidIndexes_. Reader threads announce themselves and
 * their loaded objects under readerMutex_, and the waiting methods sleep on readersDone_. Close
 * waits for those readers before it clears the state, and Init calls it before opening anything.
 */
#include "pdf/document/PdfDocument.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>

#include "pdf/document/PdfLink.h"
#include "pdf/document/PdfPageLabels.h"
#include "pdf/document/PdfTextReading.h"
#include "support/core/Paths.h"
#include "support/core/ProcessSetting.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int64_t kHeaderRange = 1024;
// startxref is looked for in this many bytes before the end: producers leave junk after %%EOF.
constexpr std::int64_t kTailSearch = 1024;
// Bounds the walks down /Kids and up /Parent, which a damaged file can turn into loops.
// CountLeaves gives 0 at this depth; Traverse and GetLeafNum throw.
constexpr int kMaxTreeDepth = 256;
// Kids of a page-tree node read together over a URL: one request of this many ranges.
constexpr std::size_t kKidBatch = 64;
// Shared-object references over all pages of a hint table beyond this are damage.
constexpr std::int64_t kMaxSharedReferences = 10'000'000;

std::atomic<std::int32_t> serialCounter{0};
// The first id handed out is 65537. Opening a file raises the counter to at least the size of its
// table, so later ids stay above its object numbers.
std::atomic<std::int32_t> viewIdCounter{65536};
// Init looks at this when the document's own readMode_ is '1'; a '3' here then forces the plain
// road.
constinit v5r::ProcessSetting<char> readCharacter{'2'};
constinit v5r::ProcessSetting<V5R_CacheMgr*> defaultCacheMgr{nullptr};
constinit v5r::ProcessSetting<V5R_CacheMgr*> defaultAltCacheMgr{nullptr};
// Installed once at start-up, before any document serves pages.
v5r::ProcessSetting<PdfDocument::PageServerMaker> pageServerMaker{nullptr};
// The default callback is set at start-up and may be reported to from any thread.
std::mutex defaultProgressMutex;
PdfDocument::ProgressCallback defaultProgress;

// An entry of a dictionary resolved through its table, or null.
PdfDirectObj* Resolved(PdfDirectObj* dictionary, std::string_view key, std::int32_t viewId = 0) {
    // A null dictionary gives null, so lookups can be chained and tested once at the end.
    if (!dictionary) return nullptr;
    PdfDirectObj* value = dictionary->Get(key);
    return value ? value->GetRefObject(viewId) : nullptr;
}

// The fallback stands in for a missing entry and for one that is not a number.
std::int32_t IntegerOf(PdfDirectObj* dictionary, std::string_view key, std::int32_t fallback) {
    PdfDirectObj* value = Resolved(dictionary, key);
    return value && value->IsNumber() ? value->GetInteger() : fallback;
}

// Big-endian fields of a hint stream; bytes past its end read as 0.
struct HintBytes {
    // Borrowed: the decoded stream has to outlive this view.
    const std::uint8_t* data;
    std::size_t size;

    std::uint32_t U32(std::size_t at) const {
        std::uint32_t value = 0;
        // The bytes 00 00 01 02 give 258.
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | Byte(at + i);
        return value;
    }
    std::uint32_t U16(std::size_t at) const { return Byte(at) << 8 | Byte(at + 1); }
    std::uint32_t Byte(std::size_t at) const { return at < size ? data[at] : 0; }
};

// A bit reader over a hint stream.
class BitCursor {
public:
    // A start past the end is moved to the end, from where every read gives 0.
    BitCursor(const HintBytes& bytes, std::size_t start)
        : at_(bytes.data + std::min(start, bytes.size)), end_(bytes.data + bytes.size) {}

    std::uint32_t Read(std::uint32_t count) {
        // Widths come from 16-bit fields of the file and can be anything up to 65535, while the
        // result holds 32 bits.
        if (count > 32) throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
        return ReadBits(at_, end_, bit_, static_cast<int>(count));
    }
    // Drops the rest of a byte that is partly read and does nothing on a byte boundary. A partly
    // read byte lies before the end, so the step cannot pass it.
    void Align() {
        if (bit_ == 0) return;
        ++at_;
        bit_ = 0;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    int bit_ = 0;
};

// The text is also the mark by which IsEncryptionRefusal knows this error, so it has to reach
// what() unchanged.
constexpr const char* kEncryptedText = "PdfDocument::Init() - the document is encrypted";

// The system does not decrypt: an encrypted document would hand out ciphertext as data.
void RefuseEncrypted(PdfDirectObj& trailer) {
    if (trailer.Get("/Encrypt")) throw V5R_EXCEPTION(kEncryptedText);
}

bool IsEncryptionRefusal(const V5R_EXCEPTION& error) {
    return std::string_view(error.what()) == kEncryptedText;
}

// Expects a node that is already resolved: a reference is not a dictionary and gives false.
bool IsPageLeaf(PdfDirectObj* node) {
    if (!node || node->GetKind() != PdfDirectObj::kDict) return false;
    PdfDirectObj* type = Resolved(node, "/Type");
    return type && type->GetText() == "/Page";
}

}  // namespace

// Reads the highest bit first and moves both positions on. From the byte 10110100 at position 0,
// three bits give 101, which is 5, and leave the position at 3. Past the end zeros are shifted in
// and the pointer stays put.
std::uint32_t ReadBits(const std::uint8_t*& bytes, const std::uint8_t* end, int& bitPosition,
                       int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (bytes >= end) {
            value <<= 1;
            continue;
        }
        value = value << 1 | ((*bytes >> (7 - bitPosition)) & 1u);
        if (++bitPosition == 8) {
            bitPosition = 0;
            ++bytes;
        }
    }
    return value;
}

std::int32_t PdfNextViewId() { return ++viewIdCounter; }

std::int32_t PdfCurrentViewId() { return viewIdCounter; }

// Lifts the counter and does not lower it. A failed exchange loads the present value into current,
// so the loop also ends when another thread has raised it far enough.
void PdfRaiseViewIdCounter(std::int32_t value) {
    std::int32_t current = viewIdCounter.load();
    while (current < value && !viewIdCounter.compare_exchange_weak(current, value)) {
    }
}

// Holds the stream mutex for its whole life. The stream pointer is set once the stream is open, so
// callers test Stream() before using it.
PdfDocument::StreamUse::StreamUse(PdfDocument& document)
    : document_(document), lock_(document.streamMutex_) {
    if (!document_.stream_.is_open()) {
        if (document_.path_.empty()) return;
        document_.stream_.open(document_.path_, std::ios::in | std::ios::binary);
        if (!document_.stream_.is_open()) {
            // Clears the failure so that a later use can try to open the file again.
            document_.stream_.clear();
            return;
        }
        openedHere_ = true;
    }
    stream_ = &document_.stream_;
}

// A stream that was open before stays open. The lock is a member and is released after this body,
// so the closing still happens under it.
PdfDocument::StreamUse::~StreamUse() {
    if (openedHere_) document_.stream_.close();
}

PdfDocument::PdfDocument() : xref_(this), stream_(1) { xref_.Reset(this, 0); }

// Close comes first, while the table and the page server both still exist.
PdfDocument::~PdfDocument() {
    Close();
    pages_.reset();
}

void PdfDocument::SetPageServerMaker(PageServerMaker maker) {
    pageServerMaker.Set(std::move(maker));
}

PdfPage* PdfDocument::GetPage(std::int32_t index) {
    if (!initialized_ || index < 0 || index >= GetPageCount()) {
        throw V5R_EXCEPTION("PdfDocument::GetPage()");
    }
    return PageServer().GetPage(index);
}

// The index is checked in every spread mode, also where the answer is -1.
std::int32_t PdfDocument::GetNotePartner(std::int32_t index) {
    if (!initialized_ || index < 0 || index >= GetPageCount()) {
        throw V5R_EXCEPTION("PdfDocument::GetPage()");
    }
    return spreadMode_ == '*' ? PageServer().GetNotePartner(index) : -1;
}

// The server is made on first use and kept through Close, so the same one serves the next file
// that this document opens.
PdfPageServer& PdfDocument::PageServer() {
    if (!pages_) {
        const PageServerMaker maker = pageServerMaker.Get();
        if (!maker) throw V5R_EXCEPTION("PdfDocument::GetPage() - no page server is installed");
        pages_ = maker(*this);
    }
    return *pages_;
}

void PdfDocument::AddRefPage(PdfPage* page) {
    if (pages_ && page) pages_->AddRefPage(page);
}

void PdfDocument::ReleasePage(PdfPage* page) {
    if (pages_ && page) pages_->ReleasePage(page);
}

// On false the page is left untouched, but the rectangle may already have been written by the
// link.
bool PdfDocument::GetLinkDestination(PdfLink& link, PdfPage*& page, v5r::Rect& rect) {
    std::int32_t index = -1;
    if (!link.GetDestPageIndex(index, rect) || index < 0 || index >= GetPageCount()) return false;
    page = GetPage(index);
    // pages_ can be used directly because GetPage has just made the server if there was none.
    rect = pages_->ToServedRect(page, index, rect);
    return true;
}

// Passing null means no manager of its own, which differs from never calling this: then the
// process default applies. The choice takes effect in ResolveCaches, during the next Init that
// opens the file.
void PdfDocument::SetCacheMgr(V5R_CacheMgr* manager) {
    cacheSetting_ = manager ? CacheSetting::kManager : CacheSetting::kNone;
    cacheMgr_ = manager;
}

void PdfDocument::SetAltCacheMgr(V5R_CacheMgr* manager) {
    altCacheSetting_ = manager ? CacheSetting::kManager : CacheSetting::kNone;
    altCacheMgr_ = manager;
}

void PdfDocument::SetDefaultCacheMgr(V5R_CacheMgr* manager) { defaultCacheMgr.Set(manager); }

void PdfDocument::SetDefaultAltCacheMgr(V5R_CacheMgr* manager) { defaultAltCacheMgr.Set(manager); }

void PdfDocument::SetDefaultProgressCallback(ProgressCallback callback) {
    std::lock_guard<std::mutex> lock(defaultProgressMutex);
    defaultProgress = std::move(callback);
}

void PdfDocument::SetProgressCallback(ProgressCallback callback) {
    // The callback is tested before it is moved from. An empty one silences progress instead of
    // bringing back the default.
    progressSetting_ = callback ? ProgressSetting::kOwn : ProgressSetting::kNone;
    progress_ = std::move(callback);
}

void PdfDocument::UseDefaultProgressCallback() {
    progressSetting_ = ProgressSetting::kDefault;
    progress_ = nullptr;
}

void PdfDocument::SetReadCharacter(char value) { readCharacter.Set(value); }

char PdfDocument::GetReadCharacter() { return readCharacter.Get(); }

// Where one of the two comes out null, it takes the other. With no main manager and an alternate A
// both become A, so there is no cache only when both are null.
void PdfDocument::ResolveCaches() {
    auto effective = [](CacheSetting setting, V5R_CacheMgr* own, V5R_CacheMgr* fallback) {
        if (setting == CacheSetting::kNone) return static_cast<V5R_CacheMgr*>(nullptr);
        return setting == CacheSetting::kDefault ? fallback : own;
    };
    effectiveCache_ = effective(cacheSetting_, cacheMgr_, defaultCacheMgr.Get());
    effectiveAltCache_ = effective(altCacheSetting_, altCacheMgr_, defaultAltCacheMgr.Get());
    if (!effectiveAltCache_) {
        effectiveAltCache_ = effectiveCache_;
    } else if (!effectiveCache_) {
        effectiveCache_ = effectiveAltCache_;
    }
}

bool PdfDocument::OpenStreamLike(V5R_Fstream& stream) {
    // Keeps the document's stream open and locked while the other stream is opened from it.
    StreamUse use(*this);
    if (!use.Stream()) return false;
    stream.open_like(stream_);
    return stream.is_open();
}

// Does nothing on a closed stream or an empty range, so callers need not check either.
void PdfDocument::RequestRange(std::int64_t offset, std::int64_t length) {
    if (stream_.is_open() && length > 0) stream_.rdbuf()->RequestRange(offset, length);
}

void PdfDocument::ReportProgress(const char* message, std::int32_t position, std::int32_t range) {
    if (progressSetting_ == ProgressSetting::kNone) return;
    if (progressSetting_ == ProgressSetting::kOwn) return progress_(message, position, range);
    // The default is copied under its lock and called outside it, so a callback may itself set the
    // default without a deadlock.
    ProgressCallback callback;
    {
        std::lock_guard<std::mutex> lock(defaultProgressMutex);
        callback = defaultProgress;
    }
    if (callback) callback(message, position, range);
}

std::int32_t PdfDocument::GetReaderCount() const {
    std::lock_guard<std::mutex> lock(readerMutex_);
    return readerCount_;
}

bool PdfDocument::IsReaderBusy() const {
    std::lock_guard<std::mutex> lock(readerMutex_);
    return readerBusy_;
}

// Needs one EndAsyncRead for each call: WaitForReaders, and with it Close, waits until the count
// is back to 0.
void PdfDocument::BeginAsyncRead() {
    std::lock_guard<std::mutex> lock(readerMutex_);
    ++readerCount_;
    readerBusy_ = true;
}

void PdfDocument::EndAsyncRead() {
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        --readerCount_;
        readerBusy_ = false;
    }
    // Sent after the mutex is released, so a woken waiter can take it at once.
    readersDone_.notify_all();
}

// The reader stays counted. WaitWhileReaderBusy goes on from here, while WaitForReaders still
// waits for EndAsyncRead.
void PdfDocument::ClearReaderBusy() {
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        readerBusy_ = false;
    }
    readersDone_.notify_all();
}

// Without a stop check this is a plain wait. With one it wakes after each slice to ask, and a true
// answer ends the wait with an AbortException.
void PdfDocument::WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                            const StopCheck& stop) const {
    if (!stop) return readersDone_.wait(lock, done);
    // The condition is tested before sleeping, so a change made while the mutex was released for
    // the check is noticed even though its notification was missed.
    while (!readersDone_.wait_for(lock, kWaitSlice, done)) {
        // The check may take locks of its own.
        lock.unlock();
        if (stop()) throw v5r::AbortException();
        lock.lock();
    }
}

void PdfDocument::WaitForReaders(const StopCheck& stop) const {
    std::unique_lock<std::mutex> lock(readerMutex_);
    WaitUntil(
        lock, [this] { return readerCount_ <= 0; }, stop);
}

void PdfDocument::WaitWhileReaderBusy(const StopCheck& stop) const {
    std::unique_lock<std::mutex> lock(readerMutex_);
    // The busy flag holds waiters up only while some reader is still counted.
    WaitUntil(
        lock, [this] { return !readerBusy_ || readerCount_ <= 0; }, stop);
}

void PdfDocument::NotifyObjectLoaded() {
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        ++readerLoads_;
    }
    readersDone_.notify_all();
}

// The table is tested without the reader mutex (the mutex is never held while the table lock
// is taken). A reader counts every object it publishes after publishing it, so an object that
// arrives after the test has moved the count the waiter read before it.
void PdfDocument::WaitForObject(std::int32_t objectNumber, const StopCheck& stop) {
    if (!AwaitObject(objectNumber, stop)) throw V5R_EXCEPTION("PdfDocument::WaitForObject()");
}

// Gives false when the object is not in the table and no reader is left that could bring it.
bool PdfDocument::AwaitObject(std::int32_t objectNumber, const StopCheck& stop) {
    for (;;) {
        std::uint64_t loads = 0;
        bool running = false;
        {
            // Both values are taken before the table is tested. If the count is 7 here and a
            // reader then publishes the object, the count is 8 and the wait below returns at once.
            // In the same way, an object published by the last reader is found before false is
            // given.
            std::lock_guard<std::mutex> lock(readerMutex_);
            loads = readerLoads_;
            running = readerCount_ > 0;
        }
        if (xref_.IsObjectLoaded(objectNumber)) return true;
        if (!running) return false;
        WaitForObjectLoads(loads, stop);
    }
}

// Take this value before testing for an object and pass it to WaitForObjectLoads; taken
// afterwards, it could hide a load that came in between.
std::uint64_t PdfDocument::GetObjectLoads() const {
    std::lock_guard<std::mutex> lock(readerMutex_);
    return readerLoads_;
}

// Returns after any load, or when no reader is left, so the caller has to test for its object
// again.
void PdfDocument::WaitForObjectLoads(std::uint64_t loads, const StopCheck& stop) const {
    std::unique_lock<std::mutex> lock(readerMutex_);
    WaitUntil(
        lock, [&] { return readerLoads_ != loads || readerCount_ <= 0; }, stop);
}

std::int64_t PdfDocument::FileLength() { return stream_.rdbuf()->GetFileSize(); }

bool PdfDocument::IsUrl() const {
    return path_.rfind("http://", 0) == 0 || path_.rfind("https://", 0) == 0;
}

bool PdfDocument::DiffersFromFile() {
    // A document without a catalog counts as different, since there is no file content to compare
    // it with.
    return !catalog_ || xref_.IsNew(catalog_->GetObjectNumber()) || xref_.HasChangedFileObjects();
}

bool PdfDocument::IsFileAvailable() const {
    if (path_.empty()) return false;
    // A URL counts as available without a request being made.
    if (IsUrl()) return true;
    std::error_code error;
    return std::filesystem::exists(path_, error);
}

// Gives false when the path cannot be opened and throws when the content cannot be read as a PDF.
// An empty file gives true but leaves initialized_ false, so the page count is 0 and GetPage
// throws.
bool PdfDocument::Init(const std::string& path, bool forceNonLinear, std::int16_t ringSize) {
    if (readMode_ == '3' || (readMode_ == '1' && GetReadCharacter() == '3')) forceNonLinear = true;
    std::string normalized = path;
    v5r::NormalizeUrl(normalized);
    // The same file with the same ring size is not opened twice, unless the plain road is now
    // forced on a linearised file.
    if (initialized_ && normalized == path_ && ringSize == ringSize_ &&
        !(forceNonLinear && linearized_)) {
        return true;
    }
    Close();
    newFile_ = false;
    ringSize_ = ringSize;
    TakeSerialNumber();
    ResolveCaches();
    // The main manager serves the opening; InitLinear switches to the alternate one when it has
    // finished.
    stream_.rdbuf()->SetCacheMgr(effectiveCache_);
    stream_.rdbuf()->SetFirstRead(kHeaderRange);
    path_ = normalized;
    stream_.open(path_, std::ios::in | std::ios::binary);
    if (!stream_.is_open() || !stream_) {
        Close();
        stream_.clear();
        return false;
    }
    enciphered_ = stream_.rdbuf()->GetCurrentKind() == V5R_Filebuf::kEnciphered;
    std::int64_t length = FileLength();
    // An empty file is the start of a new document. With newFile_ set, Close keeps the path.
    if (length == 0) {
        newFile_ = true;
        stream_.close();
        return true;
    }
    RequestRange(0, kHeaderRange);
    stream_.seekg(0);
    std::string header = ReadLine(stream_, 255);
    if (header.rfind("%PDF-", 0) != 0) throw V5R_EXCEPTION("PdfDocument::Init()");
    version_ = header.substr(5);

    linearized_ = SniffLinearization(stream_);
    linearRoad_ = linearized_ && !forceNonLinear;
    forcedNonLinear_ = forceNonLinear;
    OpenRoads();

    ReadOpenAction();
    if (PdfDirectObj* version = Resolved(catalog_, "/Version", PdfDirectObj::kDocumentView)) {
        if (version->GetKind() == PdfDirectObj::kName && version->GetText().size() > 1) {
            std::string text = version->GetText().substr(1);
            // The versions are compared as text: a header of 1.4 with a catalog saying 1.7 gives
            // 1.7, while a catalog saying 1.3 leaves 1.4.
            if (version_ < text) version_ = text;
        }
    }
    stream_.close();
    // Set last, so that after an exception the same path is opened afresh instead of being taken
    // as already open.
    initialized_ = true;
    return true;
}

// A linearised file whose linearisation data fails (a wrong /E, hint tables that do not fit)
// is opened as a plain file: its cross-reference chain is usually intact.
void PdfDocument::OpenRoads() {
    // The linearisation data is read even when the plain road is forced. The hints are then
    // available, while the trailer and the catalog come from InitNonLinear.
    if (linearized_) {
        try {
            InitLinear();
        } catch (const V5R_EXCEPTION& error) {
            // A refusal has to reach the caller; taken as damage, it would only lead to a second
            // attempt on the same encrypted file.
            if (IsEncryptionRefusal(error)) throw;
            ForgetLinearization();
        }
    }
    if (!linearRoad_) InitNonLinear();
}

void PdfDocument::ForgetLinearization() {
    // The failed attempt may have filled the table, the trailer and the hints in part, so all of
    // it goes. catalog_ was reached through the table and must not outlast its contents.
    xref_.Reset(this, 0);
    trailer_.Clear();
    catalog_ = nullptr;
    pageHints_.clear();
    sharedHints_.clear();
    outlineHint_.reset();
    threadHint_.reset();
    linearization_.reset();
    linearized_ = linearRoad_ = false;
    stream_.clear();
}

// The first object decides: a linearisation dictionary whose /L is the file's length. A file
// whose first object is something else (Ghostscript starts with a stream whose /Length is an
// indirect object not yet known here) is simply not linearised.
bool PdfDocument::SniffLinearization(std::istream& in) {
    std::istream::pos_type start = in.tellg();
    try {
        PdfDirectObj number(&xref_, 0, 0);
        PdfDirectObj generation(&xref_, 0, 0);
        PdfDirectObj keyword(&xref_, 0, 0);
        number.Read(in);
        generation.Read(in);
        keyword.Read(in);
        if (!keyword.IsKeyword("obj")) throw V5R_EXCEPTION("PdfDocument::Init()");
        auto dictionary = std::make_unique<PdfDirectObj>(&xref_, 0, 0);
        dictionary->Read(in);
        // Takes the endobj along, so the stream is left where InitLinear expects the first
        // cross-reference section.
        PdfDirectObj after(&xref_, 0, 0);
        after.Read(in);
        if (dictionary->GetKind() != PdfDirectObj::kDict || !dictionary->Get("/Linearized")) {
            throw V5R_EXCEPTION("PdfDocument::Init()");
        }
        PdfDirectObj* length = dictionary->Get("/L");
        // An update appended after linearising makes the file longer than /L says: with /L 50000
        // and 50600 bytes the linearisation data no longer describes the file.
        if (!length || !length->IsNumber() || length->GetInteger() != FileLength()) return false;
        linearization_ = std::move(dictionary);
        return true;
    } catch (const V5R_EXCEPTION&) {
        in.clear();
        in.seekg(start);
        return false;
    }
}

void PdfDocument::InitNonLinear() {
    std::int64_t length = FileLength();
    // For 5000 bytes the search starts at 3976; a file shorter than the window is searched from 0.
    std::int64_t tail = std::max<std::int64_t>(0, length - kTailSearch);
    RequestRange(tail, length - tail);
    stream_.clear();
    stream_.seekg(tail);
    // The last startxref of the tail counts: an update appended close to the end leaves the
    // older one in the same window.
    std::int64_t afterKeyword = -1;
    while (stream_.good()) {
        std::string line = ReadTrimmedLine(stream_);
        if (line == "startxref") afterKeyword = stream_.tellg();
    }
    if (afterKeyword < 0) throw V5R_EXCEPTION("PdfDocument::InitNonLinear()");
    // The loop ran to the end of the file, and its end flag would make the next seek or read fail.
    stream_.clear();
    stream_.seekg(afterKeyword);
    PdfDirectObj offset;
    offset.Read(stream_);
    // The offset has to lie inside the file before it is used for a seek.
    if (offset.GetKind() != PdfDirectObj::kInteger || offset.GetInteger() < 0 ||
        offset.GetInteger() >= length) {
        throw V5R_EXCEPTION("PdfDocument::InitNonLinear()");
    }
    startXref_ = offset.GetInteger();
    stream_.clear();
    stream_.seekg(startXref_);
    xref_.ReadXrefTable(stream_, trailer_);
    // Comes before the catalog is resolved, so nothing is handed out from an encrypted file.
    RefuseEncrypted(trailer_);

    PdfDirectObj* root = trailer_.Get("/Root");
    if (!root || root->GetKind() != PdfDirectObj::kRef) {
        throw V5R_EXCEPTION("PdfDocument::InitNonLinear()");
    }
    catalog_ = root->GetRefObject(PdfDirectObj::kDocumentView);
    if (!catalog_ || catalog_->GetKind() != PdfDirectObj::kDict) {
        throw V5R_EXCEPTION("PdfDocument::InitNonLinear()");
    }
    // View ids handed out from now on are larger than any object number in this table.
    PdfRaiseViewIdCounter(xref_.GetEntryCount());
}

// Reads the front of a linearised file: the first cross-reference section with its trailer, the
// objects around the first page, the hint stream and, on the linear road, the catalog. Any
// exception except the encryption refusal makes OpenRoads open the file as a plain one.
void PdfDocument::InitLinear() {
    std::int64_t c = stream_.tellg();
    PdfDirectObj& lin = *linearization_;
    std::int64_t e = IntegerOf(&lin, "/E", 0);
    PdfDirectObj* hints = Resolved(&lin, "/H");
    // Exactly two numbers are taken, the offset and the length of one hint stream. An /H that
    // names a second stream is refused and leads to the plain road.
    if (!hints || hints->GetKind() != PdfDirectObj::kArray || hints->GetElementCount() != 2 ||
        !(*hints)[0].IsNumber() || !(*hints)[1].IsNumber()) {
        throw V5R_EXCEPTION("PdfDocument::InitLinear()");
    }
    std::int64_t h0 = (*hints)[0].GetInteger();
    std::int64_t h1 = (*hints)[1].GetInteger();
    std::int64_t length = FileLength();
    // The numbers are widened to 64 bits first, so the sum cannot overflow.
    if (h0 < 0 || h1 < 0 || h0 + h1 > length || e < 0 || e > length) {
        throw V5R_EXCEPTION("PdfDocument::InitLinear()");
    }
    // The first page's objects come with the opening in either order of the hint stream and
    // the first page, so showing the first page asks for nothing more. The reader looks a few
    // bytes past /E to end the last object's keyword.
    if (e < h0 + h1) {
        RequestRange(c, e + 5 - c);
        RequestRange(h0, h1);
    } else {
        // Here the hint stream lies before /E, so one range covers both: with /H [700 300] and /E
        // 9000 it runs to 9005 or to the end of the file.
        RequestRange(c, std::min(e + 5, length) - c);
    }
    stream_.clear();
    stream_.seekg(c);
    startXref_ = c;
    SkipWhiteSpace(stream_);
    if (ReadTrimmedLine(stream_) != "xref") throw V5R_EXCEPTION("PdfDocument::InitLinear()");
    xref_.ReadFirstSection(stream_);
    PdfDirectObj keyword(&xref_, 0, 0);
    keyword.Read(stream_);
    PdfDirectObj dictionary(&xref_, 0, 0);
    dictionary.Read(stream_);
    if (!keyword.IsKeyword("trailer") || dictionary.GetKind() != PdfDirectObj::kDict) {
        throw V5R_EXCEPTION("PdfDocument::InitLinear()");
    }
    RefuseEncrypted(dictionary);
    // When the plain road is forced, trailer_ is left for InitNonLinear to fill.
    if (linearRoad_) {
        trailer_ = dictionary;
        // Any size below 1 leaves the highest number unknown (negative).
        std::int32_t size = std::max(IntegerOf(&dictionary, "/Size", 1), 0);
        xref_.SetMainSection(IntegerOf(&lin, "/T", 0), size - 1);
    }
    std::istream::pos_type beforeNext = stream_.tellg();
    PdfDirectObj next(&xref_, 0, 0);
    next.Read(stream_);
    // The section may end with startxref, a number and %%EOF. If something else follows, it is the
    // next object, and the stream goes back to its start.
    if (next.IsKeyword("startxref")) {
        next.Read(stream_);
        SkipWhiteSpace(stream_);
        while (stream_.peek() == '%') {
            ReadLine(stream_, 255);
            SkipWhiteSpace(stream_);
        }
    } else {
        stream_.clear();
        stream_.seekg(beforeNext);
    }

    // With /H [700 300] and /E 9000 this reads up to 700, where the hint stream starts. With /H
    // [9100 300] and /E 9000 it reads the first page up to 9000, and the seek below passes over
    // the gap to 9100.
    std::int64_t until = e < h0 + h1 ? e : h0;
    while (true) {
        SkipWhiteSpace(stream_);
        std::int64_t position = stream_.tellg();
        // A failed stream reports a negative position, which ends the loop as well.
        if (position < 0 || position >= until) break;
        xref_.ReadObject(stream_, PdfDirectObj::kDocumentView);
    }
    if (e < h0 + h1) {
        stream_.clear();
        stream_.seekg(h0);
    }
    std::int32_t hintObject = xref_.ReadObject(stream_, 0);
    if (e >= h0 + h1) ReadFirstPageObjects(e);

    if (linearRoad_) {
        PdfDirectObj* root = trailer_.Get("/Root");
        if (!root || root->GetKind() != PdfDirectObj::kRef) {
            throw V5R_EXCEPTION("PdfDocument::InitLinear()");
        }
        std::int32_t number = root->GetRefNum();
        // The catalog often comes with the objects read above. If it did not, it is read now from
        // its own place.
        if (number > 0 && number < xref_.GetEntryCount() && !xref_.IsObjectLoaded(number) &&
            !xref_.IsFree(number)) {
            std::int64_t from = xref_.GetOffset(number);
            // The offset of the next object number serves as a guess at the end. If it does not
            // lie further on, no range is asked for and the read goes ahead without one.
            std::int64_t to = number + 1 < xref_.GetEntryCount() ? xref_.GetOffset(number + 1) : 0;
            if (to > from) RequestRange(from, to - from);
            stream_.clear();
            stream_.seekg(from);
            xref_.ReadObject(stream_, PdfDirectObj::kDocumentView);
        }
        catalog_ = root->GetRefObject(PdfDirectObj::kDocumentView);
        if (!catalog_ || catalog_->GetKind() != PdfDirectObj::kDict) {
            throw V5R_EXCEPTION("PdfDocument::InitLinear()");
        }
    }
    // Without a hint stream the page hints cannot be built, so the linear road is given up.
    if (hintObject == 0) throw V5R_EXCEPTION("PdfDocument::InitLinear()");
    InitHintTables(hintObject);
    PdfRaiseViewIdCounter(xref_.GetEntryCount());
    // The opening went through the main manager; what is read from here on goes through the
    // alternate one.
    stream_.rdbuf()->SetCacheMgr(effectiveAltCache_);
}

// The objects between the hint stream and /E, read document-wide as those before a hint stream
// that follows the first page are. They are read ahead of the page: one that does not read is
// left to the page's own read, which reports it.
void PdfDocument::ReadFirstPageObjects(std::int64_t end) {
    try {
        while (true) {
            // A byte at or past the end is not looked at: it lies outside the announced range.
            while (stream_.tellg() < end && IsPdfWhiteSpace(stream_.peek())) stream_.get();
            const std::int64_t position = stream_.tellg();
            if (!stream_ || position < 0 || position >= end) break;
            xref_.ReadObject(stream_, PdfDirectObj::kDocumentView);
        }
    } catch (const V5R_EXCEPTION&) {
    }
    // A failed read must not leave its error flags for the catalog read that follows.
    stream_.clear();
}

// Fills the page, shared-object, outline and thread hints from the decoded hint stream. Every
// count is held against the file's length or a limit before memory is taken for it, and the
// results are checked against the table, because a wrong hint would send later reads to the wrong
// bytes.
void PdfDocument::InitHintTables(std::int32_t objectNumber) {
    PdfDirectObj* stream = xref_.FetchObject(objectNumber, 0);
    if (!stream || stream->GetKind() != PdfDirectObj::kStream) {
        throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
    }
    const std::string& decoded = stream->GetStream();
    HintBytes bytes{reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size()};
    PdfDirectObj& lin = *linearization_;
    PdfDirectObj* hintArray = lin.Get("/H");
    std::int64_t h0 = (*hintArray)[0].GetInteger();
    std::int64_t h1 = (*hintArray)[1].GetInteger();
    // Hint tables give offsets as if the hint stream were not in the file. With a stream of 300
    // bytes at 700, the offset 650 stays and 2000 becomes 2300.
    auto corrected = [&](std::int64_t offset) { return offset >= h0 ? offset + h1 : offset; };

    std::int64_t pageCount = IntegerOf(&lin, "/N", 0);
    // Every page takes some bytes of the file; a count beyond that is damage.
    if (pageCount < 0 || pageCount > FileLength() / 16 + 1) {
        throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
    }
    std::size_t p = static_cast<std::size_t>(std::max(IntegerOf(stream, "/P", 0), 0));
    std::uint32_t leastObjects = bytes.U32(p);
    std::int64_t firstLocation = bytes.U32(p + 4);
    std::uint32_t bitsObjects = bytes.U16(p + 8);
    std::uint32_t leastLength = bytes.U32(p + 10);
    std::uint32_t bitsLength = bytes.U16(p + 14);
    std::uint32_t leastContent = bytes.U32(p + 22);
    std::uint32_t bitsContent = bytes.U16(p + 26);
    std::uint32_t bitsSharedCount = bytes.U16(p + 28);
    std::uint32_t bitsSharedId = bytes.U16(p + 30);
    std::uint32_t bitsNumerator = bytes.U16(p + 32);
    fractionDenominator_ = static_cast<std::int32_t>(bytes.U16(p + 34));

    pageHints_.assign(static_cast<std::size_t>(pageCount), PdfPageHint{});
    // The header ends with the two bytes at p + 34, so the packed items start at p + 36.
    BitCursor bits(bytes, p + 36);
    // The items come as one field for all pages, then the next field for all pages. Each value is
    // stored as its excess over the least: a least of 3 and a stored 2 give 5 objects.
    for (auto& page : pageHints_) page.objectCount = leastObjects + bits.Read(bitsObjects);
    bits.Align();
    for (auto& page : pageHints_) page.length = leastLength + bits.Read(bitsLength);
    bits.Align();

    // In the linearisation dictionary /P is the first page's index, counted from 0; in the hint
    // stream's dictionary, read above, the same key is a table position.
    std::int32_t firstPage = IntegerOf(&lin, "/P", 0);
    std::int64_t firstPageLocation = corrected(firstLocation);
    // The tables do not give the first page's object number, so it is looked up by its offset.
    std::int32_t firstPageNumber = xref_.FindFirstObjectAtOffset(firstPageLocation);
    std::int64_t runningOffset = -1;
    // The objects of the other pages are numbered from 1 upwards. If the first two of them hold 4
    // and 3 objects, they start at 1 and 5.
    std::int64_t runningNumber = 1;
    if (firstPage >= 0 && firstPage < pageCount) {
        // The other pages follow both the first page and the hint stream, so the stream's length
        // is added in either order: 700 + 5000 + 300 gives 6000. With a first page out of range
        // the offset stays -1, which PageHintsFit refuses.
        runningOffset = firstLocation + pageHints_[firstPage].length + h1;
    }
    for (std::int64_t i = 0; i < pageCount; ++i) {
        PdfPageHint& page = pageHints_[i];
        if (i == firstPage) {
            page.offset = firstPageLocation;
            page.firstObject = firstPageNumber;
            continue;
        }
        // Object numbers the table cannot hold are damage.
        if (runningNumber > std::numeric_limits<std::int32_t>::max()) {
            throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
        }
        page.offset = runningOffset;
        page.firstObject = static_cast<std::int32_t>(runningNumber);
        runningOffset += page.length;
        runningNumber += page.objectCount;
    }

    std::int64_t sharedTotal = 0;
    for (auto& page : pageHints_) {
        page.sharedCount = static_cast<std::int32_t>(bits.Read(bitsSharedCount));
        sharedTotal += page.sharedCount;
        // Tested before the lists below are filled, since a damaged count could ask for any amount
        // of memory. A count above the 32-bit signed range shows up as negative.
        if (page.sharedCount < 0 || sharedTotal > kMaxSharedReferences) {
            throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
        }
    }
    bits.Align();
    for (auto& page : pageHints_) {
        for (std::int32_t k = 0; k < page.sharedCount; ++k) {
            page.sharedIds.push_back(static_cast<std::int32_t>(bits.Read(bitsSharedId)));
        }
    }
    bits.Align();
    for (auto& page : pageHints_) {
        for (std::int32_t k = 0; k < page.sharedCount; ++k) {
            page.sharedNumerators.push_back(static_cast<std::int32_t>(bits.Read(bitsNumerator)));
        }
    }
    bits.Align();
    for (auto& page : pageHints_) page.contentLength = leastContent + bits.Read(bitsContent);

    std::size_t s = static_cast<std::size_t>(std::max(IntegerOf(stream, "/S", 0), 0));
    std::int32_t firstShared = static_cast<std::int32_t>(bytes.U32(s));
    std::int64_t sharedLocation = corrected(bytes.U32(s + 4));
    std::int64_t firstPageEntries = bytes.U32(s + 8);
    std::int64_t totalEntries = bytes.U32(s + 12);
    std::uint32_t bitsGroupObjects = bytes.U16(s + 16);
    std::uint32_t leastGroupLength = bytes.U32(s + 18);
    std::uint32_t bitsGroupLength = bytes.U16(s + 22);
    // These counts size the list below, so they are tested first.
    if (totalEntries > FileLength() / 16 + 1 || firstPageEntries > totalEntries) {
        throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
    }
    sharedFirstPageCount_ = static_cast<std::int32_t>(firstPageEntries);
    sharedHints_.assign(static_cast<std::size_t>(totalEntries), PdfSharedObjectHint{});
    BitCursor groups(bytes, s + 24);
    std::int64_t offset = firstPageLocation;
    std::int64_t number = firstPageNumber;
    for (std::int64_t i = 0; i < totalEntries; ++i) {
        // The groups of the first page are laid out from that page's start. From this index on,
        // they are laid out from the shared section.
        if (i == firstPageEntries) {
            offset = sharedLocation;
            number = firstShared;
        }
        if (number > std::numeric_limits<std::int32_t>::max()) {
            throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
        }
        PdfSharedObjectHint& group = sharedHints_[i];
        group.length = static_cast<std::int32_t>(leastGroupLength + groups.Read(bitsGroupLength));
        group.objectNumber = static_cast<std::int32_t>(number);
        group.offset = offset;
        offset += group.length;
        ++number;
    }
    // The flags, counts and signatures follow the lengths either byte-aligned per item group
    // (as qpdf writes them) or packed without alignment; the reading whose groups land on
    // their objects is taken, and hints that fit the file neither way are refused.
    auto readItems = [&](BitCursor cursor, bool aligned) {
        auto align = [&] {
            if (aligned) cursor.Align();
        };
        align();
        for (auto& group : sharedHints_) {
            group.signatureFlag = static_cast<std::int16_t>(cursor.Read(1));
        }
        align();
        for (auto& group : sharedHints_) {
            // The count is stored less one, so a stored 0 means one object. The largest 32-bit
            // value wraps to 0, which SharedHintsFit refuses.
            group.objectCount = static_cast<std::int32_t>(cursor.Read(bitsGroupObjects) + 1u);
        }
        align();
        for (auto& group : sharedHints_) {
            if (!group.signatureFlag) continue;
            for (auto& byte : group.signature) byte = static_cast<std::uint8_t>(cursor.Read(8));
        }
    };
    if (!PageHintsFit(firstPage)) throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
    readItems(groups, true);
    if (!SharedHintsFit()) {
        readItems(groups, false);
        if (!SharedHintsFit()) throw V5R_EXCEPTION("PdfDocument::InitHintTables()");
    }

    // Each such table is four 32-bit fields. A missing key gives null, so that no hint can be told
    // from an empty one.
    auto generic = [&](std::string_view key) -> std::unique_ptr<PdfGenericHint> {
        if (!stream->Get(key)) return nullptr;
        std::size_t at = static_cast<std::size_t>(std::max(IntegerOf(stream, key, 0), 0));
        auto hint = std::make_unique<PdfGenericHint>();
        hint->firstObject = static_cast<std::int32_t>(bytes.U32(at));
        hint->offset = corrected(bytes.U32(at + 4));
        hint->objectCount = static_cast<std::int32_t>(bytes.U32(at + 8));
        hint->length = static_cast<std::int32_t>(bytes.U32(at + 12));
        return hint;
    };
    outlineHint_ = generic("/O");
    threadHint_ = generic("/A");
    // This /O belongs to the linearisation dictionary and names the first page's object; the /O
    // above is the place of the outline hints.
    firstPageObject_ = IntegerOf(&lin, "/O", 0);
}

// Each page has objects and bytes inside the file, and the first page starts on its object.
bool PdfDocument::PageHintsFit(std::int32_t firstPage) {
    std::int64_t length = FileLength();
    for (std::size_t i = 0; i < pageHints_.size(); ++i) {
        const PdfPageHint& page = pageHints_[i];
        if (page.objectCount < 1 || page.length < 1 || page.offset < 0 ||
            page.offset + page.length > length) {
            return false;
        }
        if (static_cast<std::int64_t>(i) == firstPage &&
            xref_.GetOffset(page.firstObject) != page.offset) {
            return false;
        }
    }
    return true;
}

// Each group lies inside the file; a group of the first page starts on its first object and
// holds each of its objects, whose places the first-page section gives.
bool PdfDocument::SharedHintsFit() {
    std::int64_t length = FileLength();
    std::int32_t entries = xref_.GetEntryCount();
    for (std::size_t i = 0; i < sharedHints_.size(); ++i) {
        const PdfSharedObjectHint& group = sharedHints_[i];
        std::int64_t end = group.offset + group.length;
        if (group.length < 1 || group.offset < 0 || end > length || group.objectCount < 1 ||
            group.objectCount > entries) {
            return false;
        }
        // For groups outside the first page the range checks above are all that is tested.
        if (static_cast<std::int32_t>(i) >= sharedFirstPageCount_) continue;
        if (xref_.GetOffset(group.objectNumber) != group.offset) return false;
        // Added in 64 bits, and it keeps the object numbers in the loop below inside the table.
        if (std::int64_t(group.objectNumber) + group.objectCount > entries) return false;
        for (std::int32_t k = 1; k < group.objectCount; ++k) {
            std::int64_t at = xref_.GetOffset(group.objectNumber + k);
            // In a group of 500 bytes at 2000, each further object has to start between 2001 and
            // 2499.
            if (at <= group.offset || at >= end) return false;
        }
    }
    return true;
}

// Every page is an object of its own, so no document has more pages than objects; a root
// /Count beyond that is checked against the pages the tree really has.
std::int32_t PdfDocument::GetPageCount() {
    if (!initialized_) return 0;
    if (linearRoad_) return IntegerOf(linearization_.get(), "/N", 0);
    PdfDirectObj* pages = Resolved(catalog_, "/Pages", PdfDirectObj::kDocumentView);
    if (IsPageLeaf(pages)) return 1;
    std::int32_t count = IntegerOf(pages, "/Count", 0);
    // Entry 0 of the table is no object: a /Size of 51 with 51 entries allows 50 pages, and a
    // /Count of 200 is then replaced by counting.
    std::int32_t objects =
        std::min(IntegerOf(&trailer_, "/Size", xref_.GetEntryCount()), xref_.GetEntryCount()) - 1;
    if (count <= objects) return std::max(count, 0);
    // Counted once and kept until Close sets it back to -1.
    if (countedPages_ < 0) countedPages_ = CountLeaves(*pages, objects, 0);
    return countedPages_;
}

// The leaves under a node, counting at most budget of them; kids that are no page node
// count nothing.
std::int32_t PdfDocument::CountLeaves(PdfDirectObj& node, std::int64_t budget, int depth) {
    PdfDirectObj* kids = Resolved(&node, "/Kids");
    if (depth >= kMaxTreeDepth || !kids || kids->GetKind() != PdfDirectObj::kArray) return 0;
    std::int64_t leaves = 0;
    for (std::size_t i = 0; i < kids->GetElementCount() && leaves < budget; ++i) {
        PdfDirectObj* kid = (*kids)[static_cast<int>(i)].GetRefObject(0);
        if (IsPageLeaf(kid)) {
            ++leaves;
        } else if (kid && kid->GetKind() == PdfDirectObj::kDict) {
            // The subtree gets what is left: with a budget of 50 and 30 leaves found, it can add
            // 20. This also ends the count in a tree that leads back into itself.
            leaves += CountLeaves(*kid, budget - leaves, depth + 1);
        }
    }
    return static_cast<std::int32_t>(std::min(leaves, budget));
}

// Hands the caller a copy of its own, completed with the entries inherited from the nodes above,
// so changing it leaves the document's page as it is.
std::unique_ptr<PdfDirectObj> PdfDocument::GetPageObj(std::int32_t index) {
    PdfDirectObj* pages = Resolved(catalog_, "/Pages", PdfDirectObj::kDocumentView);
    if (IsPageLeaf(pages)) {
        // /Pages naming a page itself: a document of that one page.
        if (index != 0) throw V5R_EXCEPTION("PdfDocument::GetPageObj()");
        return std::make_unique<PdfDirectObj>(*pages);
    }
    if (index < 0 || !pages || pages->GetKind() != PdfDirectObj::kDict ||
        IntegerOf(pages, "/Count", 0) < index) {
        throw V5R_EXCEPTION("PdfDocument::GetPageObj()");
    }
    std::int32_t counter = 1;
    // The target and the counter both start at 1. For index 12 the root is asked for page 13 - 1 =
    // 12; if the kid holding it starts at 10, the counter becomes 11 and that kid is asked for
    // page 2.
    return Traverse(*pages, KidKey(*catalog_->Get("/Pages")), index + 1, counter, 0);
}

// Object number 0 is not a usable object, so 0 can stand for a direct value.
std::int32_t PdfDocument::KidKey(PdfDirectObj& value) {
    return value.GetKind() == PdfDirectObj::kRef ? value.GetRefNum() : 0;
}

std::unique_ptr<PdfDirectObj> PdfDocument::Traverse(PdfDirectObj& node, std::int32_t key,
                                                    std::int32_t target, std::int32_t& counter,
                                                    int depth) {
    // A tree deeper than this is a loop of /Kids, not a real document.
    if (depth >= kMaxTreeDepth) throw V5R_EXCEPTION("PdfDocument::Traverse()");
    PdfDirectObj* kids = Resolved(&node, "/Kids");
    if (!kids || kids->GetKind() != PdfDirectObj::kArray) {
        throw V5R_EXCEPTION("PdfDocument::Traverse()");
    }
    // A direct node has no number to be known by: its kids are looked at afresh.
    PdfKidIndex scratch;
    PdfKidIndex& index = key > 0 ? kidIndexes_[key] : scratch;
    std::size_t found = FindKid(index, *kids, std::int64_t(target) - counter);
    PdfDirectObj& element = (*kids)[static_cast<int>(found)];
    PdfDirectObj* kid = element.GetRefObject(0);
    if (!kid) throw V5R_EXCEPTION("PdfDocument::Traverse()");
    std::unique_ptr<PdfDirectObj> page;
    if (index[found].isPage) {
        page = std::make_unique<PdfDirectObj>(*kid);
    } else {
        counter = static_cast<std::int32_t>(counter + index[found].start);
        page = Traverse(*kid, KidKey(element), target, counter, depth + 1);
    }
    // This runs on the way back up, nearest node first. An entry already there is kept, so the
    // page's own /MediaBox wins over its parent's, and the parent's over the root's.
    for (const auto& [entryKey, value] : node.GetEntries()) {
        if (!value || entryKey == "/Kids" || entryKey == "/Count" || page->Get(entryKey)) continue;
        (*page)[entryKey] = *value;
    }
    return page;
}

// The kids are looked at in order, as far as the wanted page; those looked at before are
// found again by their page counts.
std::size_t PdfDocument::FindKid(PdfKidIndex& index, PdfDirectObj& kids, std::int64_t page) {
    std::size_t count = kids.GetElementCount();
    index.Check(count);
    if (auto known = index.Find(page)) {
        // A remembered kid counts only while the same object still stands at its place; otherwise
        // the index is dropped and the kids are looked at again from the start.
        if (index[*known].number == KidKey(kids[static_cast<int>(*known)])) return *known;
        index.Clear();
    }
    for (std::size_t i = index.Known(); i < count; ++i) {
        PrefetchKids(kids, i);
        PdfDirectObj* kid = kids[static_cast<int>(i)].GetRefObject(0);
        PdfDirectObj* type = Resolved(kid, "/Type");
        std::string typeName = type ? type->GetText() : std::string();
        bool isPage = typeName == "/Page";
        // The type tells whether to stop at a kid or go down into it, so a kid that is neither
        // kind cannot be passed over.
        if (!isPage && typeName != "/Pages") throw V5R_EXCEPTION("PdfDocument::Traverse()");
        const PdfKidIndex::Kid& added = index.Add(KidKey(kids[static_cast<int>(i)]), isPage,
                                                  isPage ? 1 : IntegerOf(kid, "/Count", 0));
        // For kids of 10 and 5 pages the ends are 10 and 15, so page 12 is found in the second. A
        // node without /Count adds no pages and is passed by.
        if (added.end > page) return i;
    }
    throw V5R_EXCEPTION("PdfDocument::Traverse()");
}

// Over a URL each object read is a request: the kids from the next one on are asked for
// together when the next one is not loaded yet.
void PdfDocument::PrefetchKids(PdfDirectObj& kids, std::size_t from) {
    std::int32_t next = KidKey(kids[static_cast<int>(from)]);
    // Once a batch is loaded, the calls for its other kids return here, until the first kid beyond
    // it starts the next batch. A direct kid has nothing to fetch.
    if (next == 0 || xref_.IsObjectLoaded(next)) return;
    std::vector<std::int32_t> numbers;
    std::size_t end = std::min(kids.GetElementCount(), from + kKidBatch);
    for (std::size_t i = from; i < end; ++i) {
        if (std::int32_t number = KidKey(kids[static_cast<int>(i)])) numbers.push_back(number);
    }
    xref_.PrefetchObjects(numbers, 0);
}

// Climbs from the page to the root and adds the pages of the siblings that come earlier at each
// level. The third page of a node that follows a sibling of 10 pages gives 2 + 10 = 12, counted
// from 0.
std::int32_t PdfDocument::GetLeafNum(PdfDirectObj* pageObject) {
    std::int64_t leaf = 0;
    PdfDirectObj* object = pageObject ? pageObject->GetRefObject(0) : nullptr;
    for (int depth = 0; object; ++depth) {
        if (depth >= kMaxTreeDepth) throw V5R_EXCEPTION("PdfDocument::GetLeafNum()");
        PdfDirectObj* parent = Resolved(object, "/Parent");
        // A node without a parent is the root, where the sum is complete.
        if (!parent) return static_cast<std::int32_t>(leaf);
        PdfDirectObj* kids = Resolved(parent, "/Kids");
        if (!kids || kids->GetKind() != PdfDirectObj::kArray) {
            throw V5R_EXCEPTION("PdfDocument::GetLeafNum()");
        }
        bool found = false;
        for (std::size_t i = 0; i < kids->GetElementCount(); ++i) {
            PdfDirectObj& ref = (*kids)[static_cast<int>(i)];
            // A kid is recognised by its object number, so a page held directly in /Kids is not
            // found and the call throws.
            if (ref.GetKind() == PdfDirectObj::kRef &&
                ref.GetRefNum() == object->GetObjectNumber()) {
                found = true;
                break;
            }
            std::int32_t count = IntegerOf(ref.GetRefObject(0), "/Count", 0);
            // A sibling without a positive /Count is taken as a single page.
            leaf += count > 0 ? count : 1;
        }
        // Sibling counts past any page number are damage.
        if (!found || leaf > std::numeric_limits<std::int32_t>::max()) {
            throw V5R_EXCEPTION("PdfDocument::GetLeafNum()");
        }
        object = parent;
    }
    return static_cast<std::int32_t>(leaf);
}

std::int32_t PdfDocument::GetLinearPageNum(std::int32_t objectNumber) {
    if (!linearized_ || pageHints_.empty()) throw V5R_EXCEPTION("PdfDocument::GetLinearPageNum()");
    auto within = [&](const PdfPageHint& page) {
        return objectNumber >= page.firstObject &&
               objectNumber < static_cast<std::int64_t>(page.firstObject) + page.objectCount;
    };
    // When the file opens on page 0, that page has its number from the first section and stands
    // outside the rising numbers of the others, so it is tested on its own.
    if (within(pageHints_[0])) return 0;
    std::size_t low = 1;
    std::size_t high = pageHints_.size();
    // Relies on firstObject rising from page to page, as the running number in InitHintTables
    // makes it. An object in no page's range ends in the exception.
    while (low < high) {
        std::size_t middle = (low + high) / 2;
        if (within(pageHints_[middle])) return static_cast<std::int32_t>(middle);
        if (objectNumber < pageHints_[middle].firstObject) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    throw V5R_EXCEPTION("PdfDocument::GetLinearPageNum()");
}

std::int32_t PdfDocument::GetPageNumber(std::int32_t objectNumber) {
    // The hint ranges answer without reading an object; the plain road has to load the page and
    // climb its parents.
    if (linearRoad_) return GetLinearPageNum(objectNumber);
    return GetLeafNum(xref_.FetchObject(objectNumber, 0));
}

void PdfDocument::Close() {
    // Waits without a stop check, so a thread that is itself counted as a reader must not call
    // Close: it would wait for itself.
    WaitForReaders();
    // Pages give their objects back while the table still holds them.
    if (pages_) pages_->Close();
    if (stream_.is_open()) stream_.close();
    stream_.clear();
    // The path of a new document is kept, as it has no file content behind it yet.
    if (!newFile_) path_.clear();
    // What was built from the table's objects is let go before the table itself is reset further
    // down.
    catalog_ = nullptr;
    outlineHint_.reset();
    threadHint_.reset();
    outlineRoot_.reset();
    openAction_.reset();
    labels_.reset();
    parity_ = '+';
    initialized_ = false;
    countedPages_ = -1;
    kidIndexes_.clear();
    sharedTableReady_ = false;
    sharedFirstPageObjects_.clear();
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        readerCount_ = 0;
        readerBusy_ = false;
    }
    xref_.Reset(this, 0);
    trailer_.Clear();
    linearization_.reset();
    linearized_ = linearRoad_ = false;
}

// An open action that cannot be read leaves the document without one: the pages are still good.
void PdfDocument::ReadOpenAction() {
    PdfDirectObj* action = catalog_ ? catalog_->Get("/OpenAction") : nullptr;
    if (!action) return;
    try {
        openAction_ = std::make_unique<PdfLink>(action);
    } catch (const V5R_EXCEPTION&) {
        openAction_.reset();
    }
}

// Each opening takes a fresh number, so the same path opened again can be told from the earlier
// opening.
void PdfDocument::TakeSerialNumber() { serial_ = ++serialCounter; }

// Frees what the document has loaded by closing and opening it again. Objects reached through it
// before must not be used afterwards, and the serial number changes.
void PdfDocument::CleanRAM() {
    // Copied because Close clears the member. The road in use and the parity, which Close sets to
    // '+', are carried over too.
    std::string path = path_;
    bool forceNonLinear = !linearRoad_;
    const char parity = parity_;
    Close();
    Init(path, forceNonLinear, ringSize_);
    parity_ = parity;
}
