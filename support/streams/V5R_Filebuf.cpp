#include "support/streams/V5R_Filebuf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "support/streams/BlockCompressed.h"
#include "support/core/FontEncoding.h"
#include "support/core/Paths.h"
#include "support/streams/StreamSettings.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_HttpProtocol.h"

namespace {

using std::ios_base;

// Text written in one put area may double when every byte is a line feed; half the buffer
// leaves room for that expansion in place.
constexpr int kPutAreaSize = V5R_Filebuf::kBufferSize / 2;

bool Writes(ios_base::openmode mode) { return (mode & (ios_base::out | ios_base::app)) != 0; }

}  // namespace

V5R_Filebuf::V5R_Filebuf() = default;

V5R_Filebuf::V5R_Filebuf(int useCache) : useCache_(useCache) {}

V5R_Filebuf::~V5R_Filebuf() {
    if (is_open()) close();
}

int V5R_Filebuf::AllocateBuffer() {
    if (!buffer_) buffer_.reset(new (std::nothrow) char[kHeaderReserve + kBufferSize]);
    return buffer_ ? 1 : -1;
}

void V5R_Filebuf::SetCacheMgr(V5R_CacheMgr* manager) {
    cacheMgr_ = manager;
    if (!manager) useCache_ = 0;
}

V5R_CacheMgr* V5R_Filebuf::GetCacheMgr() const {
    if (!useCache_) return nullptr;
    return cacheMgr_ ? cacheMgr_ : v5r::GetStreamCacheMgr();
}

void V5R_Filebuf::AttachEncoding(int encodingMode, int conversionMode) {
    const bool first = !encoding_;
    encoding_ = std::make_unique<v5r::FontEncoding>();
    encoding_->SetMode(encodingMode);
    v5r::FontEncoding winAnsi;
    winAnsi.SetMode(v5r::FontEncoding::kWinAnsi);
    for (std::uint16_t code = 0; code < 256; ++code) {
        std::uint16_t replacement = 0;
        if (code != '\n' && encoding_->HasGlyph(code)) {
            if (conversionMode == 1) {
                replacement = encoding_->ToStandardCode(code);
            } else if (conversionMode == 2) {
                const std::string name = winAnsi.GlyphName(code);
                if (!name.empty()) replacement = encoding_->CodeFromGlyphName(name.substr(1));
            }
        }
        // A byte without a standard code keeps its value rather than becoming a NUL.
        recode_[code] = replacement != 0 ? replacement : code;
    }
    // Attached right after opening: the bytes of the header read are still unread.
    if (first && TextMode() && eback() && gptr() == eback() &&
        egptr() - eback() <= kBufferSize / 2) {
        const std::size_t length = Recode(eback(), static_cast<std::size_t>(egptr() - eback()));
        setg(eback(), eback(), eback() + length);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

V5R_Filebuf* V5R_Filebuf::open(const std::string& path, ios_base::openmode mode) {
    return OpenSource(path, mode, false);
}

V5R_Filebuf* V5R_Filebuf::OpenRaw(const std::string& path) {
    return OpenSource(path, ios_base::in | ios_base::binary, true);
}

V5R_Filebuf* V5R_Filebuf::OpenSource(const std::string& path, ios_base::openmode mode, bool raw) {
    if (is_open() || path.size() >= v5r::kMaxPath) return nullptr;
    path_ = path;
    v5r::NormalizeUrl(path_);
    mode_ = mode;
    ResetBufferState();
    kind_ = kPlain;
    headerLength_ = 0;
    readError_ = false;
    const bool opened = v5r::IsUrl(path_) ? OpenUrl(mode) : OpenLocal(mode);
    if (!opened) return nullptr;

    const bool ready = (mode & ios_base::in) ? ReadHeader(raw) : WriteHeader();
    if (!ready || ((mode & ios_base::ate) && seekoff(0, ios_base::end, mode) == pos_type(-1))) {
        CloseSource();
        ResetBufferState();
        return nullptr;
    }
    return this;
}

bool V5R_Filebuf::OpenLocal(ios_base::openmode mode) {
    source_ = kLocalFile;
    const bool in = (mode & ios_base::in) != 0;
    const bool out = Writes(mode);
    // Names from book data were written on a case-insensitive file system: find the file,
    // or for a new file its folder, whatever the case of the name.
    if (in && !(mode & (ios_base::trunc | ios_base::app))) {
        path_ = v5r::ResolvePathNoCase(path_);
    } else if (const std::size_t slash = path_.rfind('/');
               slash != 0 && slash != std::string::npos) {
        path_ = v5r::ResolvePathNoCase(path_.substr(0, slash)) + path_.substr(slash);
    }

    int flags = O_RDONLY;
    if (in && out) {
        flags = O_RDWR;
        if (mode & ios_base::trunc) flags |= O_CREAT | O_TRUNC;
    } else if (out) {
        flags = O_WRONLY | O_CREAT | ((mode & ios_base::app) ? 0 : O_TRUNC);
    }
    if (mode & ios_base::app) flags |= O_APPEND | O_CREAT;
    // Reading through a cache manager of mode 1 or 2 serves a cached copy of the file instead.
    V5R_CacheMgr* cache = GetCacheMgr();
    if (in && !out && cache && (cache->Mode() == 1 || cache->Mode() == 2)) {
        return OpenLocalCached(*cache);
    }
    fd_ = ::open(path_.c_str(), flags | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    fdPos_ = 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    TakeFileStatus();
    return true;
}

void V5R_Filebuf::TakeFileStatus() {
    struct stat st {};
    const int status = fd_ >= 0 ? ::fstat(fd_, &st) : ::stat(path_.c_str(), &st);
    if (status != 0) {
        size_ = -1;
        lastModified_.clear();
        modTime_ = 0;
        return;
    }
    size_ = st.st_size;
    modTime_ = st.st_mtime;
    char text[32];
    lastModified_ = ::ctime_r(&modTime_, text) ? text : "";
}

bool V5R_Filebuf::ReadHeader(bool raw) {
    if (AllocateBuffer() < 0) return false;
    char* data = Data();
    const std::int64_t read = ReadHeaderBytes(data);
    if (read < 0) return false;

    const bool enciphered = cipher_.Recognize(data, static_cast<std::size_t>(read));
    if (v5r::blockfile::IsSignature(data, read)) {
        kind_ = kBlockCompressed;
    } else if (enciphered) {
        kind_ = kEnciphered;
    }
    if (kind_ != kPlain && !raw) {
        headerLength_ =
            static_cast<int>(kind_ == kBlockCompressed ? v5r::blockfile::kSignatureLength
                                                       : v5r::KvCipher::kHeaderLength);
        return true;
    }
    kind_ = kPlain;
    if (read == 0 && Writes(mode_) && outputKind_ != kPlain) return WriteHeader();

    // The bytes just read are the start of the content.
    std::size_t length = static_cast<std::size_t>(read);
    if (TextMode()) length = Recode(data, ConvertText(data, length, read < 8));
    setg(data, data, data + length);
    return true;
}

bool V5R_Filebuf::WriteHeader() {
    kind_ = outputKind_;
    if (kind_ == kPlain) return true;
    // Appending after an existing file would put a second header in its middle.
    if ((mode_ & ios_base::app) && SourceEnd() != 0) return false;
    if (kind_ == kBlockCompressed) {
        const auto* signature = reinterpret_cast<const char*>(v5r::blockfile::kSignature);
        if (!WriteSource(signature, v5r::blockfile::kSignatureLength)) return false;
        headerLength_ = static_cast<int>(v5r::blockfile::kSignatureLength);
        return true;
    }
    char header[v5r::KvCipher::kHeaderLength];
    cipher_.MakeHeader(v5r::KvCipher::kWriteVersion, header);
    if (!WriteSource(header, sizeof header)) return false;
    headerLength_ = static_cast<int>(sizeof header);
    return true;
}

void V5R_Filebuf::ResetBufferState() {
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    sourceMap_.clear();
    pendingCR_ = false;
    bufferPos_ = 0;
    rangeStarts_.clear();
    rangeEnds_.clear();
    rangeHanded_.clear();
    rangeEnd_ = -1;
}

V5R_Filebuf* V5R_Filebuf::close() {
    if (!is_open()) return this;
    bool ok = !(pptr() > pbase()) || FlushPut() == 0;
    if (!CloseSource()) ok = false;
    ResetBufferState();
    return ok ? this : nullptr;
}

V5R_Filebuf* V5R_Filebuf::reopen() {
    if (Writes(mode_) || path_.empty()) return nullptr;
    if (source_ == kUrl) return ReopenUrl() ? this : nullptr;
    if (is_open()) {
        ::close(fd_);
        fd_ = -1;
    }
    ResetBufferState();
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || AllocateBuffer() < 0) return nullptr;
    fdPos_ = 0;
    if (kind_ == kBlockCompressed) return RewindBlocks() ? this : nullptr;
    if (SeekTo(0) == pos_type(-1)) return nullptr;
    return this;
}

void V5R_Filebuf::open_like(const V5R_Filebuf& other) {
    if (is_open()) close();
    source_ = other.source_;
    mode_ = other.mode_;
    path_ = other.path_;
    size_ = other.size_;
    lastModified_ = other.lastModified_;
    modTime_ = other.modTime_;
    outputKind_ = other.outputKind_;
    kind_ = other.kind_;
    headerLength_ = other.headerLength_;
    cipher_ = other.cipher_;
    cacheMgr_ = other.cacheMgr_;
    useCache_ = other.useCache_;
    reportProgress_ = other.reportProgress_;
    ResetBufferState();
    encoding_.reset();
    logParams_ = {};
    if (other.is_open()) reopen();
}

std::int64_t V5R_Filebuf::GetFileSize() {
    if (!is_open()) return -1;
    if (source_ == kLocalFile) {
        struct stat st {};
        if (::fstat(fd_, &st) == 0) size_ = st.st_size;
    }
    if (size_ < 0) return -1;
    return std::max<std::int64_t>(0, size_ - headerLength_);
}

std::int64_t V5R_Filebuf::RequestRange(std::int64_t offset, std::int64_t length) {
    const std::int64_t start = offset + headerLength_;
    V5R_CacheMgr* cache = GetCacheMgr();
    const bool cached = cache && cache->Contains(path_, lastModified_, start, length);
    rangeStarts_.push_back(start);
    rangeEnds_.push_back(start + length - 1);
    rangeHanded_.push_back(false);
    // Block positions are not source offsets; those files are read by plain seeks.
    if (cached || source_ != kUrl || kind_ == kBlockCompressed || length <= 0 ||
        !V5R_HttpProtocol::batch_ranges || http_->queue_range(start, length) <= 0) {
        return 0;
    }
    rangeHanded_.back() = true;
    return length;
}

// ---------------------------------------------------------------------------------------------
// The source

std::int64_t V5R_Filebuf::ReadSource(char* to, std::size_t length) {
    if (source_ == kUrl) return ReadUrl(to, length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd_, to + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            readError_ = true;
            if (done == 0) return -1;
            break;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    fdPos_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
}

bool V5R_Filebuf::WriteSource(const char* from, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(fd_, from + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
        fdPos_ += put;
    }
    return true;
}

bool V5R_Filebuf::PositionSource(std::int64_t sourceOffset) {
    if (source_ == kUrl) return PositionUrl(sourceOffset);
    if (::lseek(fd_, sourceOffset, SEEK_SET) != sourceOffset) return false;
    fdPos_ = sourceOffset;
    return true;
}

std::int64_t V5R_Filebuf::SourceEnd() {
    if (source_ == kUrl) return size_;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

// ---------------------------------------------------------------------------------------------
// Reading

V5R_Filebuf::int_type V5R_Filebuf::underflow() {
    if (!(mode_ & ios_base::in) || !is_open()) return traits_type::eof();
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (AllocateBuffer() < 0) return traits_type::eof();
    if (pptr() > pbase() && FlushPut() < 0) return traits_type::eof();
    setp(nullptr, nullptr);
    if (kind_ == kBlockCompressed) return FillBlock();
    return FillPlain();
}

// One block of a block-compressed file becomes the get area. Positions count the decoded
// content; anything damaged or short reads as the end of the file.
V5R_Filebuf::int_type V5R_Filebuf::FillBlock() {
    char* data = Data();
    for (;;) {
        bufferPos_ = BufferEnd();
        setg(data, data, data);
        sourceMap_.clear();
        char header[v5r::blockfile::kHeaderLength];
        if (ReadSource(header, sizeof header) != static_cast<std::int64_t>(sizeof header)) {
            return traits_type::eof();
        }
        const std::size_t stored = v5r::blockfile::ReadHeader(header).stored;
        if (stored > v5r::blockfile::kStoredLimit) return traits_type::eof();
        blockStore_.resize(stored);
        if (ReadSource(blockStore_.data(), stored) != static_cast<std::int64_t>(stored)) {
            return traits_type::eof();
        }
        // An attached encoding may widen every byte to two: leave it room.
        const std::size_t room = encoding_ ? kBufferSize / 2 : kBufferSize;
        const std::int64_t inflated =
            v5r::blockfile::Decode(blockStore_.data(), stored, data, room);
        if (inflated < 0) return traits_type::eof();
        auto length = static_cast<std::size_t>(inflated);
        if (TextMode()) {
            // The writer expands line ends inside a block, so no pair straddles two blocks.
            length = Recode(data, ConvertText(data, length, true));
            sourceMap_.clear();
        }
        setg(data, data, data + length);
        if (length > 0) return traits_type::to_int_type(*gptr());
    }
}

bool V5R_Filebuf::RewindBlocks() {
    setg(nullptr, nullptr, nullptr);
    sourceMap_.clear();
    bufferPos_ = 0;
    return PositionSource(headerLength_);
}

// Walks the block headers from the first block to the one holding the target and decodes it.
V5R_Filebuf::pos_type V5R_Filebuf::SeekBlock(std::int64_t target) {
    if (target < 0 || source_ == kUrl) return pos_type(-1);
    // Written bytes go out as a block first; the walk then reads the blocks back, which a file
    // opened only for writing does not allow.
    if (pptr() > pbase() && FlushPut() < 0) return pos_type(-1);
    if (!(mode_ & ios_base::in)) return pos_type(-1);
    if (eback() && target >= bufferPos_ && target < BufferEnd()) {
        setg(eback(), eback() + (target - bufferPos_), egptr());
        return target;
    }
    if (!RewindBlocks()) return pos_type(-1);
    if (target == 0) return 0;
    std::int64_t running = 0;
    char header[v5r::blockfile::kHeaderLength];
    while (ReadSource(header, sizeof header) == static_cast<std::int64_t>(sizeof header)) {
        const v5r::blockfile::BlockHeader block = v5r::blockfile::ReadHeader(header);
        if (target < running + block.content) {
            if (!PositionSource(fdPos_ - static_cast<std::int64_t>(sizeof header))) break;
            bufferPos_ = running;
            setg(nullptr, nullptr, nullptr);
            if (traits_type::eq_int_type(FillBlock(), traits_type::eof()) ||
                target - running >= egptr() - eback()) {
                break;
            }
            setg(eback(), eback() + (target - running), egptr());
            return target;
        }
        if (!PositionSource(fdPos_ + block.stored)) break;
        running += block.content;
    }
    RewindBlocks();
    return pos_type(-1);
}

V5R_Filebuf::int_type V5R_Filebuf::FillPlain() {
    bufferPos_ = BufferEnd();
    char* data = Data();
    std::size_t carry = pendingCR_ ? 1 : 0;
    for (;;) {
        pendingCR_ = false;
        if (carry) data[0] = '\r';
        const std::int64_t payloadOffset = fdPos_ - headerLength_;
        // Ligatures may double the bytes of an encoded fill: leave room for that.
        const std::size_t room = (encoding_ && TextMode()) ? kBufferSize / 2 : kBufferSize;
        std::int64_t read = ReadSource(data + carry, room - 1 - carry);
        if (read < 0) read = 0;
        const auto fresh = static_cast<std::size_t>(read);
        if (kind_ == kEnciphered) cipher_.Apply(data + carry, fresh, payloadOffset);
        const std::size_t total = carry + fresh;
        if (total == 0) {
            setg(data, data, data);
            sourceMap_.clear();
            return traits_type::eof();
        }
        std::size_t length = total;
        if (TextMode()) length = Recode(data, ConvertText(data, total, fresh == 0));
        if (!TextMode()) sourceMap_.clear();
        if (length > 0) {
            setg(data, data, data + length);
            return traits_type::to_int_type(*gptr());
        }
        carry = 1;  // only a carriage return came, held back: its partner may follow
    }
}

// Turns CR LF and lone CR into LF in place and records where each byte came from. A CR at
// the end of the bytes is held back (pendingCR_) unless the source has ended, because its
// LF may start the next fill.
std::size_t V5R_Filebuf::ConvertText(char* data, std::size_t length, bool atEnd) {
    sourceMap_.clear();
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < length) {
        if (data[in] != '\r') {
            sourceMap_.push_back(static_cast<std::int32_t>(in));
            data[out++] = data[in++];
            continue;
        }
        if (in + 1 == length && !atEnd) {
            pendingCR_ = true;
            break;
        }
        sourceMap_.push_back(static_cast<std::int32_t>(in));
        data[out++] = '\n';
        in += (in + 1 < length && data[in + 1] == '\n') ? 2 : 1;
    }
    sourceMap_.push_back(static_cast<std::int32_t>(in));
    return out;
}

// Replaces bytes through the attached encoding, from the back so that a two-byte
// replacement can widen the text in place; both bytes keep the source offset of their byte.
std::size_t V5R_Filebuf::Recode(char* data, std::size_t length) {
    if (!encoding_) return length;
    std::size_t wide = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (recode_[static_cast<unsigned char>(data[i])] > 255) ++wide;
    }
    const std::int32_t end = sourceMap_.back();
    sourceMap_.resize(length + wide + 1);
    sourceMap_[length + wide] = end;
    std::size_t to = length + wide;
    for (std::size_t from = length; from-- > 0;) {
        const std::uint16_t code = recode_[static_cast<unsigned char>(data[from])];
        const std::int32_t source = sourceMap_[from];
        data[--to] = static_cast<char>(code & 0xFF);
        sourceMap_[to] = source;
        if (code > 255) {
            data[--to] = static_cast<char>(code >> 8);
            sourceMap_[to] = source;
        }
    }
    return length + wide;
}

// ---------------------------------------------------------------------------------------------
// Writing

V5R_Filebuf::int_type V5R_Filebuf::overflow(int_type c) {
    if (!Writes(mode_) || !is_open()) return traits_type::eof();
    if (AllocateBuffer() < 0) return traits_type::eof();
    if (eback() && kind_ == kBlockCompressed) return traits_type::eof();
    if (eback()) {
        // Switching from reading to writing: writes go where the reader stands.
        const std::int64_t position = CurrentPosition();
        setg(nullptr, nullptr, nullptr);
        sourceMap_.clear();
        pendingCR_ = false;
        bufferPos_ = position;
        if (!PositionSource(position + headerLength_)) return traits_type::eof();
    }
    if (pptr() > pbase() && FlushPut() < 0) return traits_type::eof();
    const auto putArea = static_cast<std::ptrdiff_t>(
        kind_ == kBlockCompressed ? v5r::blockfile::kContentLimit : kPutAreaSize);
    setp(Data(), Data() + putArea);
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int V5R_Filebuf::FlushPut() {
    char* data = pbase();
    std::size_t length = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t contentLength = length;
    setp(nullptr, nullptr);
    if (length == 0) return 0;
    if (TextMode()) {
        // Expand LF to CR LF from the back, in place; the put area is half the buffer.
        const auto feeds = static_cast<std::size_t>(std::count(data, data + length, '\n'));
        std::size_t to = length + feeds;
        for (std::size_t from = length; from-- > 0;) {
            data[--to] = data[from];
            if (data[from] == '\n') data[--to] = '\r';
        }
        length += feeds;
    }
    if (mode_ & ios_base::app) {
        fdPos_ = SourceEnd();
        bufferPos_ = fdPos_ - headerLength_;
    }
    if (kind_ == kBlockCompressed) {
        const bool written = v5r::blockfile::Encode(data, length, contentLength, blockStore_) &&
                             WriteSource(blockStore_.data(), blockStore_.size());
        bufferPos_ += static_cast<std::int64_t>(contentLength);
        return written ? 0 : -1;
    }
    if (kind_ == kEnciphered) cipher_.Apply(data, length, fdPos_ - headerLength_);
    const bool written = WriteSource(data, length);
    bufferPos_ += static_cast<std::int64_t>(length);
    return written ? 0 : -1;
}

int V5R_Filebuf::sync() {
    if (pptr() > pbase()) return FlushPut();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Positions

std::int64_t V5R_Filebuf::GetAreaPosition(const char* at) const {
    const auto index = static_cast<std::size_t>(at - eback());
    if (sourceMap_.empty()) return bufferPos_ + static_cast<std::int64_t>(index);
    return bufferPos_ + sourceMap_[index];
}

std::int64_t V5R_Filebuf::BufferEnd() const {
    if (eback()) return GetAreaPosition(egptr());
    return CurrentPosition();
}

std::int64_t V5R_Filebuf::CurrentPosition() const {
    if (pbase()) {
        std::int64_t length = pptr() - pbase();
        if (TextMode()) length += std::count(pbase(), pptr(), '\n');
        return bufferPos_ + length;
    }
    if (eback()) return GetAreaPosition(gptr());
    return bufferPos_;
}

V5R_Filebuf::pos_type V5R_Filebuf::seekoff(off_type offset, ios_base::seekdir direction,
                                           ios_base::openmode) {
    if (!is_open()) return pos_type(-1);
    if (rangeStarts_.empty() && !(direction == ios_base::cur && offset == 0)) {
        ClosePieceReader();
        rangeEnd_ = -1;
    }
    if (kind_ == kBlockCompressed) {
        if (direction == ios_base::end) return pos_type(-1);
        if (direction == ios_base::cur && offset == 0) return CurrentPosition();
        return SeekBlock(direction == ios_base::beg ? offset : CurrentPosition() + offset);
    }
    if (direction == ios_base::beg) return SeekTo(offset);
    if (direction == ios_base::cur) {
        if (offset == 0) return CurrentPosition();
        return SeekTo(CurrentPosition() + offset);
    }
    if (pptr() > pbase() && FlushPut() < 0) return pos_type(-1);
    const std::int64_t end = SourceEnd();
    if (end < headerLength_) return pos_type(-1);
    return SeekTo(end - headerLength_ + offset);
}

V5R_Filebuf::pos_type V5R_Filebuf::seekpos(pos_type position, ios_base::openmode) {
    if (!is_open()) return pos_type(-1);
    if (!rangeStarts_.empty()) {
        // An absolute seek reaches the next announced range; with the download cache its
        // piece is served or recorded from here.
        const std::int64_t start = rangeStarts_.front();
        rangeEnd_ = rangeEnds_.front();
        const bool handed = rangeHanded_.front();
        rangeStarts_.pop_front();
        rangeEnds_.pop_front();
        rangeHanded_.pop_front();
        RequestPiece(start, rangeEnd_ - start + 1, !handed);
        // The HTTP reader must reach every announced range in turn, even one whose bytes are
        // already in the buffer.
        if (source_ == kUrl) DropGetArea();
    } else {
        ClosePieceReader();
        rangeEnd_ = -1;
    }
    if (kind_ == kBlockCompressed) return SeekBlock(static_cast<std::int64_t>(position));
    return SeekTo(static_cast<std::int64_t>(position));
}

V5R_Filebuf::pos_type V5R_Filebuf::SeekTo(std::int64_t target) {
    if (target < 0) return pos_type(-1);
    if (eback() && target >= bufferPos_ && target < BufferEnd()) {
        const std::int64_t relative = target - bufferPos_;
        const auto length = static_cast<std::size_t>(egptr() - eback());
        std::size_t index = static_cast<std::size_t>(relative);
        if (!sourceMap_.empty()) {
            auto end = sourceMap_.begin() + static_cast<std::ptrdiff_t>(length);
            auto found = std::lower_bound(sourceMap_.begin(), end, relative);
            index = static_cast<std::size_t>(found - sourceMap_.begin());
        }
        // A target between the CR and LF of a pair is not a byte of the get area.
        if (sourceMap_.empty() || sourceMap_[index] == relative) {
            setg(eback(), eback() + index, egptr());
            return target;
        }
    }
    if (pptr() > pbase() && FlushPut() < 0) return pos_type(-1);
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    sourceMap_.clear();
    pendingCR_ = false;
    if (!PositionSource(target + headerLength_)) return pos_type(-1);
    bufferPos_ = target;
    return target;
}
