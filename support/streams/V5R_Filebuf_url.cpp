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
    bool cached = cache->Lookup(path_, lastModified_, 0, size_, name);
    if (cached) {
        cache->Touch(name);
    } else if (!name.empty()) {
        cached = CopyIntoCache(*cache, name, -1);
    }
    http_->close();
    urlOpen_ = false;
    return cached && OpenCachedCopy(name);
}

// Cache mode 2 finds a URL cached once without asking the server anything.
bool V5R_Filebuf::OpenUrlOffline(V5R_CacheMgr& cache) {
    std::string name;
    if (cache.Lookup(path_, "", 0, 0, name)) {
        cache.Touch(name);
        return OpenCachedCopy(name);
    }
    if (name.empty() || !OpenReader()) return false;
    const bool copied = CopyIntoCache(cache, name, -1);
    http_->close();
    urlOpen_ = false;
    return copied && OpenCachedCopy(name);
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
    if (cache.Lookup(path_, lastModified_, 0, size_, name)) {
        cache.Touch(name);
        return OpenCachedCopy(name);
    }
    if (name.empty()) return false;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool copied = CopyIntoCache(cache, name, fd);
    ::close(fd);
    return copied && OpenCachedCopy(name);
}

bool V5R_Filebuf::OpenCachedCopy(const std::string& name) {
    source_ = kLocalFile;
    path_ = name;
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    fdPos_ = 0;
    TakeFileStatus();
    return true;
}

// Copies the whole source (the local descriptor, or the URL when it is -1) into the cache.
// The copy is written under a temporary name and takes its cache name only when complete, so a
// download cut short can never be found as a cache hit.
bool V5R_Filebuf::CopyIntoCache(V5R_CacheMgr& cache, const std::string& name, int localFd) {
    std::string temp;
    const int fd = v5r::CreateTempFile(cache.Directory().string(), "", temp);
    if (fd < 0) return false;
    std::vector<char> chunk(kBufferSize);
    std::int64_t total = 0;
    bool ok = true;
    try {
        for (;;) {
            const std::int64_t got = localFd >= 0 ? ReadFd(localFd, chunk.data(), chunk.size())
                                                  : http_->read(chunk.data(), kBufferSize);
            if (got <= 0) {
                ok = localFd >= 0 ? got == 0 : !http_->read_failed();
                break;
            }
            if (!WriteAll(fd, chunk.data(), static_cast<std::size_t>(got), total)) {
                ok = false;
                break;
            }
            total += got;
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) ok = false;
    if (size_ >= 0 && total != size_) ok = false;
    if (!ok || ::rename(temp.c_str(), name.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    cache.Store(name);
    return true;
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
    // Ask for just the header, so that a reader that goes on to announce ranges does not first
    // start a download of the whole entity.
    if (pieceReader_ < 0 && size_ > 0 && V5R_HttpProtocol::batch_ranges &&
        http_->queue_range(0, std::min(size_, kHeaderPieceLength)) > 0) {
        http_->seek(0, 0);
    }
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
        if (got <= 0) break;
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
    const bool cached = cache->Lookup(path_, lastModified_, offset, length, name);
    if (cached && !mayRead) return;
    if (cached) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            cache->Touch(name);
            pieceReader_ = fd;
            pieceStart_ = offset;
            pieceLength_ = st.st_size;
            fdPos_ = offset;
            return;
        }
        if (fd >= 0) ::close(fd);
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

// A piece enters the cache under its name only when every byte of it was recorded.
void V5R_Filebuf::FinishPieceWriter() {
    if (writer_.fd < 0) return;
    const bool whole = !writer_.failed && writer_.recorded == writer_.length;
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
