// The URL road of V5R_Filebuf: opening http and https sources through the HTTP reader and the
// download cache, and the cached pieces of announced ranges.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/core/Paths.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/V5R_Filebuf.h"

namespace {

using std::ios_base;

// The kind header read at open: the piece (0, 0) of a cache of mode 3.
constexpr std::size_t kHeaderLength = 8;

bool WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(fd, data, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

bool V5R_Filebuf::OpenUrl(ios_base::openmode mode) {
    // A URL is never written, and that is known before any request is made.
    if (mode & (ios_base::out | ios_base::app)) return false;
    settings_.source = kUrl;
    settings_.size = -1;
    settings_.lastModified.clear();
    settings_.validator.clear();
    settings_.modTime = 0;
    settings_.localVersion.clear();
    V5R_CacheMgr* cache = GetCacheMgr();
    const int cacheMode = cache ? cache->Mode() : 0;
    if (cacheMode == 2) return OpenUrlOffline(*cache);
    if (!OpenReader()) return false;
    if (!WithinCeiling()) {
        url_->Close();
        return false;
    }
    if (cacheMode != 1) return true;
    // Without a validator a copy of another version could have the same size: such a copy
    // serves only the run that made it.
    const std::string version =
        settings_.validator.empty() ? "run " + cache->RunToken() : settings_.validator;
    std::string name;
    int fd = OpenWholeHit(*cache, version, settings_.size, settings_.size, name);
    if (fd < 0 && !name.empty()) fd = CopyIntoCache(*cache, name, *url_);
    url_->Close();
    return OpenCachedCopy(fd, name);
}

// Cache mode 2 finds a URL cached once without asking the server anything.
bool V5R_Filebuf::OpenUrlOffline(V5R_CacheMgr& cache) {
    std::string name;
    const int fd = OpenWholeHit(cache, "", 0, -1, name);
    if (fd >= 0) return OpenCachedCopy(fd, name);
    if (name.empty() || !OpenReader()) return false;
    if (!WithinCeiling()) {
        url_->Close();
        return false;
    }
    const int copy = CopyIntoCache(cache, name, *url_);
    url_->Close();
    return OpenCachedCopy(copy, name);
}

// A cached whole file, opened and touched in one step with the look-up. It is served only
// when it has the expected size, or, with the size unknown, is not empty: an entry that does
// not fit is never handed out and is replaced by a fresh copy.
int V5R_Filebuf::OpenWholeHit(V5R_CacheMgr& cache, const std::string& lastModified,
                              std::int64_t keyLength, std::int64_t expected, std::string& name) {
    const int fd = cache.OpenHit(settings_.path, lastModified, 0, keyLength, name);
    if (fd < 0) return -1;
    struct stat st {};
    const bool fits =
        ::fstat(fd, &st) == 0 && (expected >= 0 ? st.st_size == expected : st.st_size > 0);
    if (fits) return fd;
    ::close(fd);
    return -1;
}


bool V5R_Filebuf::OpenReader() {
    if (!url_) url_ = std::make_unique<v5r::UrlSource>();
    if (settings_.knownUrl) {
        if (!url_->OpenKnown(settings_.path, settings_.reportProgress, settings_.knownUrl->entity))
            return false;
    } else {
        if (!url_->Open(settings_.path, settings_.reportProgress)) return false;
        settings_.knownUrl = Settings::KnownUrl{url_->OpenedEntity()};
    }
    settings_.size = url_->Length();
    settings_.lastModified = url_->LastModified();
    settings_.validator = url_->Validator();
    return true;
}

bool V5R_Filebuf::ReopenUrl() {
    if (is_open()) CloseSource();
    ResetBufferState();
    if (!OpenReader() || AllocateBuffer() < 0) return false;
    if (settings_.kind == kBlockCompressed) return RewindBlocks();
    return SeekTo(0) != pos_type(-1);
}

// Only a regular file of a known size within the ceiling is copied, and no further than that
// size: the original is opened (which refuses anything else) before the cache is looked at.
bool V5R_Filebuf::OpenLocalCached(V5R_CacheMgr& cache) {
    v5r::LocalSource original;
    if (!original.Open(settings_.path, O_RDONLY)) return false;
    TakeFileStatus(original.Descriptor());
    if (settings_.size < 0 || !WithinCeiling()) return false;
    std::string name;
    const int fd =
        OpenWholeHit(cache, settings_.localVersion, settings_.size, settings_.size, name);
    if (fd >= 0) return OpenCachedCopy(fd, name);
    if (name.empty()) return false;
    return OpenCachedCopy(CopyIntoCache(cache, name, original), name);
}

// Serves a cached copy from its descriptor (taken over; -1 fails the open), so a trim that
// removes the file after it was opened cannot take it away.
bool V5R_Filebuf::OpenCachedCopy(int fd, const std::string& name) {
    if (fd < 0) return false;
    settings_.source = kLocalFile;
    settings_.path = name;
    local_.Adopt(fd);
    TakeFileStatus(fd);
    return true;
}

// Copies the whole source into the cache and answers a read-only descriptor of the copy, or
// -1. The copy is written under a temporary name and takes its cache name only when it is
// complete: every byte read without failure, as many as the size found at open, which the
// source still reports at the end (a reader may learn another length from its GET, a local
// file may have grown), and every byte on disk. No more is read than the size found at open,
// or, for a source of unknown size, than a byte past the size ceiling: one that passes it is not
// copied, and PastCeiling tells why. A URL of unknown size (a chunked reply) is whole when the
// reader, having reached the end of the reply, reports the length copied. So a download cut
// short or mixed from two versions can never be found as a cache hit.
int V5R_Filebuf::CopyIntoCache(V5R_CacheMgr& cache, const std::string& name,
                               v5r::StreamSource& from) {
    std::string temp;
    const int fd = v5r::CreateTempFile(cache.Directory().string(), "", temp);
    if (fd < 0) return -1;
    std::vector<char> chunk(kBufferSize);
    const bool sized = settings_.size >= 0;
    const std::int64_t most = sized ? settings_.size : sizeCeiling_ >= 0 ? sizeCeiling_ + 1 : -1;
    std::int64_t total = 0;
    bool ok = true;
    try {
        while (ok && (most < 0 || total < most)) {
            const std::int64_t wanted =
                most < 0 ? kBufferSize : std::min<std::int64_t>(kBufferSize, most - total);
            const std::int64_t got = from.Read(chunk.data(), static_cast<std::size_t>(wanted));
            if (got <= 0) break;
            ok = WriteAll(fd, chunk.data(), static_cast<std::size_t>(got));
            total += got;
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    pastCeiling_ = !sized && sizeCeiling_ >= 0 && total > sizeCeiling_;
    if (::close(fd) != 0 || from.ReadFailed() || (sized && total != settings_.size) ||
        pastCeiling_ || from.End() != total) {
        ok = false;
    }
    const int copy = ok ? ::open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (copy < 0 || ::rename(temp.c_str(), name.c_str()) != 0) {
        if (copy >= 0) ::close(copy);
        ::unlink(temp.c_str());
        return -1;
    }
    cache.Store(name);
    return copy;
}

bool V5R_Filebuf::CloseSource() {
    if (url_) url_->Close();
    return local_.Close();
}

// ---------------------------------------------------------------------------------------------
// Reading and positioning

std::int64_t V5R_Filebuf::HeaderReadLength() const {
    if (settings_.source != kUrl || UsesPieces()) return kHeaderLength;
    return std::clamp<std::int64_t>(settings_.firstRead, kHeaderLength, kBufferSize - 1);
}

bool V5R_Filebuf::UsesPieces() const {
    const V5R_CacheMgr* cache = GetCacheMgr();
    return settings_.source == kUrl && cache && cache->Mode() == 3;
}

std::int64_t V5R_Filebuf::ReadHeaderBytes(char* data, std::int64_t wanted) {
    if (settings_.source != kUrl) return local_.Read(data, static_cast<std::size_t>(wanted));
    // With a cache of mode 3 the header is the piece (0, 0). From the network it is asked for
    // as a bounded range, where a plain GET would serve a reader going on in one request:
    // most readers of URLs (PDF documents, keyed data files, indexes) go on to announce
    // ranges, and the plain GET's reply, abandoned for them, would cost up to the whole entity.
    RequestPiece(0, 0);
    if (!url_->ReadsPiece() && settings_.size > 0 &&
        url_->QueueRange(0, std::min<std::int64_t>(settings_.size, wanted))) {
        url_->Position(0);
    }
    const std::int64_t read = url_->Read(data, static_cast<std::size_t>(wanted));
    url_->ClosePieceReader();
    url_->FinishPieceWriter();
    return read;
}

void V5R_Filebuf::DropGetArea() {
    if (pptr() > pbase()) return;
    setg(nullptr, nullptr, nullptr);
    sourceMap_.clear();
    pendingCR_ = false;
}

void V5R_Filebuf::RequestPiece(std::int64_t offset, std::int64_t length, bool mayRead) {
    V5R_CacheMgr* cache = GetCacheMgr();
    // Without a validator, pieces of two versions of the entity could not be told apart.
    if (!cache || cache->Mode() != 3 || settings_.source != kUrl || settings_.validator.empty()) {
        return;
    }
    url_->RequestPiece(*cache, settings_.path, settings_.validator, offset, length, mayRead);
}

void V5R_Filebuf::SetReportProgress(int flag) {
    settings_.reportProgress = flag;
    if (url_) url_->SetReportProgress(flag);
}

// ---------------------------------------------------------------------------------------------
// Page-view reports

void V5R_Filebuf::AddLogParam(const std::string& name, const std::string& value) {
    logParams_.Add(name, value);
}

void V5R_Filebuf::SendLog(const std::string& host, std::int32_t port) {
    logParams_.Send(host, port);
}
