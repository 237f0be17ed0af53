// The URL road of V5R_Filebuf: opening http and https sources through the HTTP reader and the
// download cache, reading and positioning them, and the cached pieces of announced ranges.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/core/Paths.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/V5R_Filebuf.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"

namespace {

using std::ios_base;

// The header piece (0, 0) holds the bytes the kind is recognised from.
constexpr std::int64_t kHeaderPieceLength = 8;

bool WriteAll(int fd, const char* data, std::size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t put = ::pwrite(fd, data, length, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        length -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

std::int64_t ReadFd(int fd, char* to, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd, to + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done == 0 ? -1 : static_cast<std::int64_t>(done);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

bool V5R_Filebuf::OpenUrl(ios_base::openmode mode) {
    // A URL is never written, and that is known before any request is made.
    if (mode & (ios_base::out | ios_base::app)) return false;
    source_ = kUrl;
    size_ = -1;
    lastModified_.clear();
    modTime_ = 0;
    V5R_CacheMgr* cache = GetCacheMgr();
    const int cacheMode = cache ? cache->Mode() : 0;
    if (cacheMode == 2) return OpenUrlOffline(*cache);
    if (!OpenReader()) return false;
    if (cacheMode != 1) return true;
    std::string name;
    int fd = OpenWholeHit(*cache, lastModified_, size_, size_, name);
    if (fd < 0 && !name.empty()) fd = DownloadIntoCache(*cache, name);
    return OpenCachedCopy(fd, name);
}

// Cache mode 2 finds a URL cached once without asking the server anything.
bool V5R_Filebuf::OpenUrlOffline(V5R_CacheMgr& cache) {
    std::string name;
    int fd = OpenWholeHit(cache, "", 0, -1, name);
    if (fd >= 0) return OpenCachedCopy(fd, name);
    if (name.empty() || !OpenReader()) return false;
    return OpenCachedCopy(DownloadIntoCache(cache, name), name);
}

// Downloads the URL whole into the cache and closes the reader; a read-only descriptor of the
// copy, or -1. Only an entity whose length the HEAD told can be checked for completeness, so
// without one nothing is downloaded and the open fails.
int V5R_Filebuf::DownloadIntoCache(V5R_CacheMgr& cache, const std::string& name) {
    const int fd = size_ >= 0 ? CopyIntoCache(cache, name, -1) : -1;
    http_->close();
    urlOpen_ = false;
    return fd;
}

// A cached whole file, opened and touched in one step with the look-up. It is served only
// when it has the expected size, or, with the size unknown, is not empty: an entry that does
// not fit is never handed out and is replaced by a fresh copy.
int V5R_Filebuf::OpenWholeHit(V5R_CacheMgr& cache, const std::string& lastModified,
                              std::int64_t keyLength, std::int64_t expected, std::string& name) {
    const int fd = cache.OpenHit(path_, lastModified, 0, keyLength, name);
    if (fd < 0) return -1;
    struct stat st {};
    const bool fits = ::fstat(fd, &st) == 0 && (expected >= 0 ? st.st_size == expected
                                                              : st.st_size > 0);
    if (fits) return fd;
    ::close(fd);
    return -1;
}

bool V5R_Filebuf::OpenReader() {
    if (!http_) http_ = std::make_unique<V5R_HttpProtocol_for_Windows>();
    http_->SetReportProgress(reportProgress_);
    if (http_->open(path_.c_str(), 1) != 0) return false;
    urlOpen_ = true;
    size_ = http_->length();
    lastModified_ = http_->last_modified();
    fdPos_ = 0;
    return true;
}

bool V5R_Filebuf::ReopenUrl() {
    if (is_open()) CloseSource();
    ResetBufferState();
    if (!OpenReader() || AllocateBuffer() < 0) return false;
    if (kind_ == kBlockCompressed) return RewindBlocks();
    return SeekTo(0) != pos_type(-1);
}

bool V5R_Filebuf::OpenLocalCached(V5R_CacheMgr& cache) {
    TakeFileStatus();
    if (size_ < 0) return false;
    std::string name;
    int fd = OpenWholeHit(cache, lastModified_, size_, size_, name);
    if (fd >= 0) return OpenCachedCopy(fd, name);
    if (name.empty()) return false;
    const int source = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    fd = CopyIntoCache(cache, name, source);
    ::close(source);
    return OpenCachedCopy(fd, name);
}

// Serves a cached copy from its descriptor (taken over; -1 fails the open), so a trim that
// removes the file after it was opened cannot take it away.
bool V5R_Filebuf::OpenCachedCopy(int fd, const std::string& name) {
    if (fd < 0) return false;
    source_ = kLocalFile;
    path_ = name;
    fd_ = fd;
    fdPos_ = 0;
    TakeFileStatus();
    return true;
}

// Copies the whole source (the local descriptor, or the URL when it is -1) into the cache and
// answers a read-only descriptor of the copy, or -1. The copy is written under a temporary
// name and takes its cache name only when complete, so a download cut short can never be
// found as a cache hit. Complete means: the reader reported no failure, the bytes number what
// the source announced (and the reader still reports that length), and every byte reached
// the file.
int V5R_Filebuf::CopyIntoCache(V5R_CacheMgr& cache, const std::string& name, int localFd) {
    std::string temp;
    const int fd = v5r::CreateTempFile(cache.Directory().string(), "", temp);
    if (fd < 0) return -1;
    std::int64_t total = 0;
    bool ok = false;
    try {
        ok = CopySource(fd, localFd, total);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0 || total != size_) ok = false;
    if (localFd < 0 && http_->length() != size_) ok = false;
    const int reader = ok ? ::open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (reader < 0 || ::rename(temp.c_str(), name.c_str()) != 0) {
        if (reader >= 0) ::close(reader);
        ::unlink(temp.c_str());
        return -1;
    }
    cache.Store(name);
    return reader;
}

// Writes every byte of the source to fd; false when reading or writing failed.
bool V5R_Filebuf::CopySource(int fd, int localFd, std::int64_t& total) {
    std::vector<char> chunk(kBufferSize);
    for (;;) {
        const std::int64_t got = localFd >= 0 ? ReadFd(localFd, chunk.data(), chunk.size())
                                              : http_->read(chunk.data(), kBufferSize);
        if (got <= 0) return localFd >= 0 ? got == 0 : !http_->read_failed();
        if (!WriteAll(fd, chunk.data(), static_cast<std::size_t>(got), total)) return false;
        total += got;
    }
}

bool V5R_Filebuf::CloseSource() {
    bool ok = true;
    if (urlOpen_) {
        http_->close();
        urlOpen_ = false;
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && errno != EINTR) ok = false;
        fd_ = -1;
    }
    ClosePieceReader();
    FinishPieceWriter();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Reading and positioning

std::int64_t V5R_Filebuf::ReadHeaderBytes(char* data) {
    if (source_ != kUrl) return ReadSource(data, kHeaderPieceLength);
    RequestPiece(0, 0);
    // The header comes from the start of one plain GET of the entity, which goes on to serve
    // the bytes after it.
    const std::int64_t read = ReadSource(data, kHeaderPieceLength);
    ClosePieceReader();
    FinishPieceWriter();
    return read;
}

std::int64_t V5R_Filebuf::ReadUrl(char* to, std::size_t length) {
    if (pieceReader_ >= 0) {
        const std::int64_t got = ReadFd(pieceReader_, to, length);
        if (got < 0) {
            readError_ = true;
            return -1;
        }
        fdPos_ += got;
        return got;
    }
    if (!urlOpen_) return -1;
    if (http_->seek(0, 1) != fdPos_ && http_->seek(fdPos_, 0) != fdPos_) {
        readError_ = true;
        return -1;
    }
    // A fill inside an announced range stops at its end: reading on would start a request for
    // bytes nobody announced.
    if (rangeEnd_ >= fdPos_) {
        length = std::min(length, static_cast<std::size_t>(rangeEnd_ - fdPos_ + 1));
    }
    std::size_t done = 0;
    while (done < length) {
        const std::int64_t got = http_->read(to + done, static_cast<std::int64_t>(length - done));
        if (got <= 0) {
            // The bytes handed out so far may not belong to the entity the HEAD described.
            if (http_->read_failed()) readError_ = true;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // Nothing where the entity still has bytes, and not at the end of an announced range.
    if (done == 0 && size_ >= 0 && fdPos_ < size_ && !(rangeEnd_ >= 0 && fdPos_ > rangeEnd_)) {
        readError_ = true;
    }
    RecordPiece(fdPos_, to, done);
    fdPos_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
}

bool V5R_Filebuf::PositionUrl(std::int64_t sourceOffset) {
    if (pieceReader_ >= 0) {
        const std::int64_t within = sourceOffset - pieceStart_;
        if (within >= 0 && within <= pieceLength_ &&
            ::lseek(pieceReader_, within, SEEK_SET) == within) {
            fdPos_ = sourceOffset;
            return true;
        }
        ClosePieceReader();
    }
    if (!urlOpen_ || http_->seek(sourceOffset, 0) != sourceOffset) return false;
    fdPos_ = sourceOffset;
    return true;
}

void V5R_Filebuf::DropGetArea() {
    if (pptr() > pbase()) return;
    setg(nullptr, nullptr, nullptr);
    sourceMap_.clear();
    pendingCR_ = false;
}

// ---------------------------------------------------------------------------------------------
// Cached pieces

// A range already handed to the HTTP reader is read from it even when another stream has
// cached its piece meanwhile (mayRead false), so the reader meets its ranges in order.
void V5R_Filebuf::RequestPiece(std::int64_t offset, std::int64_t length, bool mayRead) {
    V5R_CacheMgr* cache = GetCacheMgr();
    if (!cache || cache->Mode() != 3 || source_ != kUrl) return;
    ClosePieceReader();
    FinishPieceWriter();
    std::string name;
    if (!mayRead) {
        if (cache->Lookup(path_, lastModified_, offset, length, name)) return;
    } else if (const int fd = cache->OpenHit(path_, lastModified_, offset, length, name);
               fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            pieceReader_ = fd;
            pieceStart_ = offset;
            pieceLength_ = st.st_size;
            fdPos_ = offset;
            return;
        }
        ::close(fd);
    }
    if (name.empty()) return;
    std::int64_t wanted = length > 0 ? length : kHeaderPieceLength;
    if (size_ >= 0) wanted = std::clamp<std::int64_t>(size_ - offset, 0, wanted);
    std::string temp;
    const int fd = v5r::CreateTempFile(cache->Directory().string(), "", temp);
    if (fd < 0) return;
    writer_ = PieceWriter{fd, temp, name, offset, wanted, 0, false};
}

void V5R_Filebuf::ClosePieceReader() {
    if (pieceReader_ < 0) return;
    ::close(pieceReader_);
    pieceReader_ = -1;
}

// Records the bytes of the piece that continue what is recorded so far; anything else (bytes
// before or after the range, a gap) is left out.
void V5R_Filebuf::RecordPiece(std::int64_t at, const char* data, std::size_t length) {
    if (writer_.fd < 0 || writer_.failed || length == 0) return;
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

// A piece enters the cache under its name only when every byte of it was recorded and no read
// of the source has failed.
void V5R_Filebuf::FinishPieceWriter() {
    if (writer_.fd < 0) return;
    const bool whole = !writer_.failed && !readError_ && writer_.recorded == writer_.length;
    const bool closed = ::close(writer_.fd) == 0;
    V5R_CacheMgr* cache = GetCacheMgr();
    if (whole && closed && cache && ::rename(writer_.temp.c_str(), writer_.name.c_str()) == 0) {
        cache->Store(writer_.name);
    } else {
        ::unlink(writer_.temp.c_str());
    }
    writer_ = PieceWriter{};
}

void V5R_Filebuf::SetReportProgress(int flag) {
    reportProgress_ = flag;
    if (http_) http_->SetReportProgress(flag);
}

// ---------------------------------------------------------------------------------------------
// Page-view reports

void V5R_Filebuf::AddLogParam(const std::string& name, const std::string& value) {
    logParams_.Add(name, value);
}

void V5R_Filebuf::SendLog(const std::string& host, std::int32_t port) {
    logParams_.Send(host, port);
}
