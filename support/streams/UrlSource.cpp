/*
 * Reads a URL through an HTTP client or from a cached piece file, and saves pieces as they are
 * downloaded. Open and OpenKnown ready the client, and Start resets the state of the previous
 * entity. RequestPiece then either points Read at a cached file or sets up a writer, which Read
 * feeds through RecordPiece. An open piece reader takes precedence over HTTP until Position leaves
 * the piece. FinishPieceWriter runs before the next piece and on Close, and stores only a complete
 * piece.
 */
#include "support/streams/UrlSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "support/core/Paths.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"

namespace v5r {

namespace {

// The header piece (0, 0) holds the bytes the kind is recognised from.
constexpr std::int64_t kHeaderPieceLength = 8;

bool WriteAll(int fd, const char* data, std::size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t put = ::pwrite(fd, data, length, offset);
        if (put < 0 && errno == EINTR) continue;
        // A count of 0 ends the loop as a failure, since repeating the call might never make
        // progress.
        if (put <= 0) return false;
        data += put;
        length -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

}  // namespace

UrlSource::UrlSource() = default;

UrlSource::~UrlSource() { Close(); }

bool UrlSource::Open(const std::string& url, int reportProgress) {
    Close();
    // The client survives Close and serves the next open, so the getters below can still ask it
    // once the source is closed.
    if (!http_) http_ = std::make_unique<V5R_HttpProtocol_for_Windows>();
    http_->SetReportProgress(reportProgress);
    if (http_->open(url.c_str(), 1) != 0) return false;
    Start();
    return true;
}

bool UrlSource::OpenKnown(const std::string& url, int reportProgress,
                          const V5R_HttpProtocol_for_Windows::Entity& entity) {
    Close();
    if (!http_) http_ = std::make_unique<V5R_HttpProtocol_for_Windows>();
    http_->SetReportProgress(reportProgress);
    if (http_->open_known(url.c_str(), entity) != 0) return false;
    Start();
    return true;
}

V5R_HttpProtocol_for_Windows::Entity UrlSource::OpenedEntity() const {
    return http_ ? http_->entity() : V5R_HttpProtocol_for_Windows::Entity{};
}

void UrlSource::Start() {
    open_ = true;
    // Read judges an early end, and RequestPiece the length of the last piece, by this size; a
    // negative value switches both checks off.
    headLength_ = http_->length();
    offset_ = 0;
    readFailed_ = false;
    rangeEnd_ = -1;
}

std::int64_t UrlSource::Length() const { return http_ ? http_->length() : -1; }

std::string UrlSource::LastModified() const { return http_ ? http_->last_modified() : ""; }

std::string UrlSource::Validator() const {
    if (!http_) return {};
    const std::string etag = http_->entity_tag();
    const std::string lastModified = http_->last_modified();
    // A length alone cannot tell two versions apart, so without a tag or a date there is no
    // validator. A tag x with no date and length 120 gives x||120.
    if (etag.empty() && lastModified.empty()) return {};
    return etag + "|" + lastModified + "|" + std::to_string(http_->length());
}

void UrlSource::SetReportProgress(int flag) {
    if (http_) http_->SetReportProgress(flag);
}

bool UrlSource::Close() {
    if (open_) {
        http_->close();
        open_ = false;
    }
    ClosePieceReader();
    // Must run while readFailed_ still describes the reads that filled the piece; Start clears the
    // flag only after Close has returned.
    FinishPieceWriter();
    rangeEnd_ = -1;
    return true;
}

bool UrlSource::QueueRange(std::int64_t start, std::int64_t length) {
    return open_ && V5R_HttpProtocol::batch_ranges.Get() && http_->queue_range(start, length) > 0;
}

std::int64_t UrlSource::Read(char* to, std::size_t length) {
    if (pieceReader_ >= 0) return ReadPiece(to, length);
    if (!open_) return -1;
    // Reading from a piece file moves offset_ but not the client, so the two can differ here; the
    // second seek runs only then.
    if (http_->seek(0, 1) != offset_ && http_->seek(offset_, 0) != offset_) {
        readFailed_ = true;
        return -1;
    }
    // A fill inside an announced range stops at its end: reading on would start a request for
    // bytes nobody announced.
    if (rangeEnd_ >= offset_) {
        // The range end is inclusive: with rangeEnd_ 99 and offset_ 90, at most 10 bytes are asked
        // for.
        length = std::min(length, static_cast<std::size_t>(rangeEnd_ - offset_ + 1));
    }
    std::size_t done = 0;
    while (done < length) {
        const std::int64_t got = http_->read(to + done, static_cast<std::int64_t>(length - done));
        if (got <= 0) {
            // The bytes handed out so far may not belong to the entity the HEAD described.
            if (http_->read_failed()) readFailed_ = true;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // Nothing where the entity still has bytes, and not at the end of an announced range.
    if (done == 0 && headLength_ >= 0 && offset_ < headLength_ &&
        !(rangeEnd_ >= 0 && offset_ > rangeEnd_)) {
        readFailed_ = true;
    }
    // Has to come before offset_ advances, because the piece writer needs the offset of the first
    // byte in the buffer.
    RecordPiece(offset_, to, done);
    offset_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
}

std::int64_t UrlSource::ReadPiece(char* to, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(pieceReader_, to + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            readFailed_ = true;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    offset_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
}

bool UrlSource::Position(std::int64_t offset) {
    if (pieceReader_ >= 0) {
        const std::int64_t within = offset - pieceStart_;
        // The place just past the last byte counts as inside: a piece of 1000 bytes at 4096 serves
        // offsets 4096 to 5096, the last of which reads as the end.
        if (within >= 0 && within <= pieceLength_ &&
            ::lseek(pieceReader_, within, SEEK_SET) == within) {
            offset_ = offset;
            return true;
        }
        ClosePieceReader();
    }
    if (!open_ || http_->seek(offset, 0) != offset) return false;
    offset_ = offset;
    return true;
}

void UrlSource::RequestPiece(V5R_CacheMgr& cache, const std::string& path,
                             const std::string& lastModified, std::int64_t offset,
                             std::int64_t length, bool mayRead) {
    ClosePieceReader();
    FinishPieceWriter();
    std::string name;
    // Without mayRead the bytes come over HTTP in any case; a hit only means that the piece needs
    // no second copy.
    if (!mayRead) {
        if (cache.Lookup(path, lastModified, offset, length, name)) return;
    } else if (const int fd = cache.OpenHit(path, lastModified, offset, length, name); fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            pieceReader_ = fd;
            pieceStart_ = offset;
            pieceLength_ = st.st_size;
            offset_ = offset;
            return;
        }
        ::close(fd);
    }
    // With no name to store the piece under, reading goes on over HTTP and nothing is saved.
    if (name.empty()) return;
    std::int64_t wanted = length > 0 ? length : kHeaderPieceLength;
    // Cuts the last piece to the entity: with headLength_ 10000, a piece of 4096 at 8192 is whole
    // after 1808 bytes. An offset beyond the end gives 0.
    if (headLength_ >= 0) wanted = std::clamp<std::int64_t>(headLength_ - offset, 0, wanted);
    std::string temp;
    // Created in the cache's folder, because the rename in FinishPieceWriter cannot cross file
    // systems.
    const int fd = CreateTempFile(cache.Directory().string(), "", temp);
    if (fd < 0) return;
    writer_ = PieceWriter{fd, &cache, temp, name, offset, wanted, 0, false};
}

void UrlSource::ClosePieceReader() {
    if (pieceReader_ < 0) return;
    ::close(pieceReader_);
    pieceReader_ = -1;
}

// Records the bytes of the piece that continue what is recorded so far; anything else (bytes
// before or after the range, a gap) is left out.
void UrlSource::RecordPiece(std::int64_t at, const char* data, std::size_t length) {
    if (writer_.fd < 0 || writer_.failed || length == 0) return;
    // With start 100, length 50 and 20 bytes recorded, next is 120 and end is 150. A buffer of 60
    // bytes read at 110 then loses its first 10 bytes, and the following 30 go to file offset 20;
    // the rest lies beyond the piece.
    const std::int64_t next = writer_.start + writer_.recorded;
    const std::int64_t end = writer_.start + writer_.length;
    const std::int64_t until = std::min(at + static_cast<std::int64_t>(length), end);
    if (at > next || until <= next) return;
    if (!WriteAll(writer_.fd, data + (next - at), static_cast<std::size_t>(until - next),
                  writer_.recorded)) {
        writer_.failed = true;
        return;
    }
    writer_.recorded += until - next;
}

void UrlSource::FinishPieceWriter() {
    if (writer_.fd < 0) return;
    const bool whole = !writer_.failed && !readFailed_ && writer_.recorded == writer_.length;
    // Closed before the rename, because a delayed write error may only show here. The rename then
    // puts the finished piece under its final name in one step, and the cache is told last.
    const bool closed = ::close(writer_.fd) == 0;
    if (whole && closed && ::rename(writer_.temp.c_str(), writer_.name.c_str()) == 0) {
        writer_.cache->Store(writer_.name);
    } else {
        ::unlink(writer_.temp.c_str());
    }
    writer_ = PieceWriter{};
}

}  // namespace v5r
