#pragma once
// The stream buffer under every file the program reads or writes.
//
// One buffer reads a local file (and, through the HTTP reader, an http or https URL) and
// hands the caller decoded bytes: on opening for reading it recognises the stored file kinds
// by their first eight bytes (block-compressed, enciphered "_KV_") and from then on decodes
// them; in text mode it turns CR LF and lone CR into LF on reading and LF into CR LF on
// writing. Callers that know which byte ranges they will read announce them first with
// RequestRange and then reach each with an absolute seek, in the announced order.
//
// Positions: in binary mode a position counts decoded bytes; in text mode it counts the bytes
// of the source, so a line feed made from CR LF counts two. The header of a recognised kind
// is not counted.

#include <array>
#include <cstdint>
#include <ctime>
#include <deque>
#include <ios>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "support/online/WebLog.h"
#include "support/streams/KvCipher.h"
#include "support/streams/LocalSource.h"
#include "support/streams/UrlSource.h"

class V5R_CacheMgr;

namespace v5r {
class FontEncoding;
}

class V5R_Filebuf : public std::streambuf {
public:
    enum SourceKind { kLocalFile = 0, kUrl = 1 };
    // Stored file kinds, recognised on reading and chosen with SetOutputKind for writing.
    enum FileKind { kPlain = 0, kBlockCompressed = 1, kEnciphered = 2 };

    static constexpr int kHeaderReserve = 4;
    static constexpr int kBufferSize = 16384;

    V5R_Filebuf();
    explicit V5R_Filebuf(int useCache);
    ~V5R_Filebuf() override;
    V5R_Filebuf(const V5R_Filebuf&) = delete;
    V5R_Filebuf& operator=(const V5R_Filebuf&) = delete;

    // Opens a path or URL with the iostream mode bits; null on failure.
    V5R_Filebuf* open(const std::string& path, std::ios_base::openmode mode);
    // Writes what is buffered and closes; null when writing or closing failed (the bytes may
    // not have reached the file).
    V5R_Filebuf* close();
    // Opens the last path again for reading; null on failure or for a buffer opened for output.
    V5R_Filebuf* reopen();
    // Becomes a second, independent reader of what other reads (same path, kind and settings).
    void open_like(const V5R_Filebuf& other);
    // Opens for reading in|binary but delivers the stored bytes, headers included.
    V5R_Filebuf* OpenRaw(const std::string& path);

    bool is_open() const { return local_.IsOpen() || (url_ && url_->IsOpen()); }
    // A source to be read that is larger than `bytes` as stored is not opened (nor copied into
    // a cache): the open fails and PastCeiling tells why, so that a reader can tell such a file
    // as damaged. For the kinds of file whose real ones are far smaller; none by default.
    void SetSizeCeiling(std::int64_t bytes) { sizeCeiling_ = bytes; }
    // True when the last open failed on a source larger than the size ceiling.
    bool PastCeiling() const { return pastCeiling_; }
    // True once reading the source failed (as opposed to reaching its end); readers see end
    // of file either way, copies use this to tell a truncated source from a whole one.
    bool ReadFailed() const { return Source().ReadFailed(); }

    // Size of the decoded content (stored size less the header of a recognised kind); -1 when
    // closed or unknown.
    std::int64_t GetFileSize();

    // Announces a range about to be read (offset in stream positions). Answers 0 when it is
    // served locally, else the length handed to the HTTP reader.
    std::int64_t RequestRange(std::int64_t offset, std::int64_t length);
    // With exact set, a fill that follows the seek reaching an announced range of a local file
    // stops at the range's end instead of filling the whole buffer: for readers of scattered
    // records, which would otherwise copy a buffer's worth of bytes for each. The announced
    // ranges right behind it, each starting at most kExactGap bytes after the one before, come
    // with it in the same read as long as they fit the buffer: their seeks then land in the
    // get area, so neighbouring records cost one read.
    void SetExactRanges(bool exact) { exactRanges_ = exact; }
    // True while announced ranges wait for the seeks that reach them.
    bool HasAnnouncedRanges() const { return !ranges_.empty(); }
    static constexpr std::int64_t kExactGap = 4096;
    // The next open of a URL for reading asks for its first `length` bytes (at least the
    // eight of the kind header) in the one request that learns its kind, unless the download
    // cache keeps pieces; what follows the header stays in the buffer, and a range announced
    // in it costs no request of its own.
    void SetFirstRead(std::int64_t length) { settings_.firstRead = length; }
    // Opens the cached piece (offset, length) of a URL, or starts recording it; only with a
    // cache of mode 3. Offsets are source offsets; (0, 0) is the header read at open.
    void RequestPiece(std::int64_t offset, std::int64_t length, bool mayRead = true);

    // Page-view report parameters, sent together to the log host by SendLog.
    void AddLogParam(const std::string& name, const std::string& value);
    void SendLog(const std::string& host, std::int32_t port);

    // The kind written by the next open for output (kPlain by default).
    void SetOutputKind(FileKind kind) { settings_.outputKind = kind; }
    FileKind GetOutputKind() const { return settings_.outputKind; }
    // The kind recognised when opened for reading, or the output kind when writing.
    FileKind GetCurrentKind() const { return settings_.kind; }
    // True when the source begins with "%PDF".
    bool IsPdf() const { return settings_.cipher.IsPdf(); }

    SourceKind GetSourceKind() const { return settings_.source; }
    std::ios_base::openmode GetMode() const { return settings_.mode; }
    const std::string& GetPath() const { return settings_.path; }
    // Last modification as the C library's ctime text (ending in a line feed); empty when
    // unknown.
    const std::string& GetLastModified() const { return settings_.lastModified; }
    std::time_t GetModificationTime() const { return settings_.modTime; }

    // Own download cache; null falls back to the process default, and also clears the
    // use-cache flag.
    void SetCacheMgr(V5R_CacheMgr* manager);
    // The cache manager in force: none without the use-cache flag, else the own manager or
    // the process default.
    V5R_CacheMgr* GetCacheMgr() const;
    // Text mode only: runs every byte read through a font encoding of the given mode
    // (v5r::FontEncoding::SetMode). Conversion mode 1 turns each byte the encoding defines
    // into its standard code (two bytes, high first, for a ligature); conversion mode 2 turns
    // a standard code into this encoding's code of the same glyph. Line feeds and bytes
    // without a replacement pass unchanged.
    void AttachEncoding(int encodingMode, int conversionMode);
    const v5r::FontEncoding* GetEncoding() const { return encoding_.get(); }

    // Also passed on to the HTTP reader of a URL.
    void SetReportProgress(int flag);
    int GetReportProgress() const { return settings_.reportProgress; }

    // Allocates the buffer (header reserve plus kBufferSize bytes) when it is missing; 1 on
    // success, -1 when the allocation fails.
    virtual int AllocateBuffer();

protected:
    int_type overflow(int_type c) override;
    std::streamsize showmanyc() override { return 0; }
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    int sync() override;
    void imbue(const std::locale&) override {}

private:
    // What a second reader made by open_like shares with the first: the source, its kind and
    // the settings of the stream.
    struct Settings {
        SourceKind source = kLocalFile;
        std::ios_base::openmode mode{};
        std::string path;
        std::int64_t size = -1;  // -1 while unknown
        std::string lastModified;
        // A URL's version as its server tells it (UrlSource::Validator); cached copies are
        // named by it.
        std::string validator;
        std::time_t modTime = 0;
        // A local file's version finer than its ctime text: the modification's nanoseconds
        // and the file's inode. A file rewritten within one second, or replaced by another
        // under its name, keys another cached copy.
        std::string localVersion;
        FileKind outputKind = kPlain;
        FileKind kind = kPlain;
        int headerLength = 0;
        v5r::KvCipher cipher;
        int useCache = 0;
        V5R_CacheMgr* cacheMgr = nullptr;
        int reportProgress = 1;
        std::int64_t firstRead = 0;
        // What the first open of a URL learnt (the entity from its HEAD, the kind from its
        // first bytes, whether it was opened raw), so that opening the same URL again in the
        // same way, here or in a reader made by open_like, asks the server nothing.
        struct KnownUrl {
            V5R_HttpProtocol_for_Windows::Entity entity;
            bool raw = false;
            bool kindRead = false;
        };
        std::optional<KnownUrl> knownUrl;
    };
    // A range announced by RequestRange and not yet reached by a seek, in source offsets.
    struct AnnouncedRange {
        std::int64_t start;
        std::int64_t end;  // inclusive
        bool handed;       // handed to the HTTP reader, which must then reach it in turn
        // Where the bytes not already in the get area begin (source offset): start when the
        // range was announced outside it, past end when it lay wholly inside.
        std::int64_t fetchFrom;
    };

    std::int64_t ExactFillEnd(std::int64_t start, std::int64_t end) const;
    V5R_Filebuf* OpenSource(const std::string& path, std::ios_base::openmode mode, bool raw);
    bool OpenLocal(std::ios_base::openmode mode);
    bool OpenUrl(std::ios_base::openmode mode);
    bool OpenUrlOffline(V5R_CacheMgr& cache);
    bool OpenReader();
    bool ReopenUrl();
    // True when a URL is opened again as it was last opened, its entity and kind known.
    bool ReopensKnownUrl(const std::string& path, std::ios_base::openmode mode, bool raw) const;
    bool OpenLocalCached(V5R_CacheMgr& cache);
    int OpenWholeHit(V5R_CacheMgr& cache, const std::string& lastModified, std::int64_t keyLength,
                     std::int64_t expected, std::string& name);
    bool OpenCachedCopy(int fd, const std::string& name);
    int CopyIntoCache(V5R_CacheMgr& cache, const std::string& name, v5r::StreamSource& from);
    bool CloseSource();
    std::int64_t ReadHeaderBytes(char* data, std::int64_t wanted);
    // Bytes the header read at open asks for.
    std::int64_t HeaderReadLength() const;
    // True when announced ranges of a URL are served or recorded as cached pieces.
    bool UsesPieces() const;
    // Where an announced range (source offsets) needs bytes beyond the get area: its start
    // unless the get area of a plain binary URL holds its first bytes.
    std::int64_t FetchFrom(std::int64_t start, std::int64_t end) const;
    // The size and version of the local file open on the descriptor.
    void TakeFileStatus(int fd);
    // False, and PastCeiling set, when the source to be read is larger than the size ceiling.
    bool WithinCeiling();
    bool ReadHeader(bool raw);
    bool WriteHeader();
    void ResetBufferState();
    void DropGetArea();

    bool TextMode() const { return !(settings_.mode & std::ios_base::binary); }
    char* Data() const { return buffer_.get() + kHeaderReserve; }
    v5r::StreamSource& Source();
    const v5r::StreamSource& Source() const;

    int_type FillPlain();
    // The block-compressed kind: one block per fill, seeks walk the block headers.
    int_type FillBlock();
    bool RewindBlocks();
    pos_type SeekBlock(std::int64_t target);
    std::size_t ConvertText(char* data, std::size_t length, bool atEnd);
    std::size_t Recode(char* data, std::size_t length);
    int FlushPut();
    std::int64_t GetAreaPosition(const char* at) const;
    std::int64_t BufferEnd() const;
    // True when a position of the stream lies in the bytes of the get area.
    bool InGetArea(std::int64_t position) const;
    std::int64_t CurrentPosition() const;
    pos_type SeekTo(std::int64_t target);
    pos_type SeekIntoBufferedRange(const AnnouncedRange& range, std::int64_t position);

    Settings settings_;
    // Stream position of the first byte of the current buffer contents (get or put area).
    std::int64_t bufferPos_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::vector<char> blockStore_;  // stored bytes of one block of the block-compressed kind
    bool pendingCR_ = false;
    // Text mode: for each byte of the get area the offset of its source bytes from bufferPos_,
    // plus one entry for the end; empty in binary mode, where the two are the same.
    std::vector<std::int32_t> sourceMap_;
    // Attached encoding and the replacement of each byte it gives (above 255: two bytes).
    std::unique_ptr<v5r::FontEncoding> encoding_;
    std::array<std::uint16_t, 256> recode_{};
    std::deque<AnnouncedRange> ranges_;
    bool exactRanges_ = false;
    // Source offset at which the next fill stops (exact ranges); -1 for none.
    std::int64_t fillEnd_ = -1;

    std::int64_t sizeCeiling_ = -1;  // -1 for none
    bool pastCeiling_ = false;
    v5r::LocalSource local_;
    // Made by the first open of a URL.
    std::unique_ptr<v5r::UrlSource> url_;
    v5r::WebLogParams logParams_;
};
