#include "support/streams/V5R_Filebuf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "support/core/FontEncoding.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/BlockCompressed.h"
#include "support/streams/StreamSettings.h"

namespace {

using std::ios_base;

// Text written in one put area may double when every byte is a line feed; half the buffer
// leaves room for that expansion in place.
constexpr int kPutAreaSize = V5R_Filebuf::kBufferSize / 2;

bool Writes(ios_base::openmode mode) { return (mode & (ios_base::out | ios_base::app)) != 0; }

}  // namespace

V5R_Filebuf::V5R_Filebuf() = default;

V5R_Filebuf::V5R_Filebuf(int useCache) { settings_.useCache = useCache; }

V5R_Filebuf::~V5R_Filebuf() {
    if (is_open()) close();
}

int V5R_Filebuf::AllocateBuffer() {
    if (!buffer_) buffer_.reset(new (std::nothrow) char[kHeaderReserve + kBufferSize]);
    return buffer_ ? 1 : -1;
}

void V5R_Filebuf::SetCacheMgr(V5R_CacheMgr* manager) {
    settings_.cacheMgr = manager;
    if (!manager) settings_.useCache = 0;
}

V5R_CacheMgr* V5R_Filebuf::GetCacheMgr() const {
    if (!settings_.useCache) return nullptr;
    return settings_.cacheMgr ? settings_.cacheMgr : v5r::GetStreamCacheMgr();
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
    std::string normalized = path;
    v5r::NormalizeUrl(normalized);
    if (ReopensKnownUrl(normalized, mode, raw)) {
        if (ReopenUrl()) return this;
        CloseSource();
        ResetBufferState();
        return nullptr;
    }
    pastCeiling_ = false;
    settings_.knownUrl.reset();
    settings_.path = normalized;
    settings_.mode = mode;
    ResetBufferState();
    settings_.kind = kPlain;
    settings_.headerLength = 0;
    const bool opened = v5r::IsUrl(settings_.path) ? OpenUrl(mode) : OpenLocal(mode);
    if (!opened) return nullptr;

    const bool ready = (mode & ios_base::in) ? ReadHeader(raw) : WriteHeader();
    if (!ready || ((mode & ios_base::ate) && seekoff(0, ios_base::end, mode) == pos_type(-1))) {
        CloseSource();
        ResetBufferState();
        return nullptr;
    }
    if (settings_.source == kUrl && settings_.knownUrl) {
        settings_.knownUrl->raw = raw;
        settings_.knownUrl->kindRead = true;
    }
    return this;
}

bool V5R_Filebuf::ReopensKnownUrl(const std::string& path, ios_base::openmode mode,
                                  bool raw) const {
    return settings_.source == kUrl && settings_.knownUrl && settings_.knownUrl->kindRead &&
           settings_.knownUrl->raw == raw && settings_.path == path && settings_.mode == mode &&
           !(mode & ios_base::ate);
}

bool V5R_Filebuf::OpenLocal(ios_base::openmode mode) {
    settings_.source = kLocalFile;
    const bool in = (mode & ios_base::in) != 0;
    const bool out = Writes(mode);
    // Names from book data were written on a case-insensitive file system: find the file,
    // or for a new file its folder, whatever the case of the name.
    if (in && !(mode & (ios_base::trunc | ios_base::app))) {
        settings_.path = v5r::ResolvePathNoCase(settings_.path);
    } else if (const std::size_t slash = settings_.path.rfind('/');
               slash != 0 && slash != std::string::npos) {
        settings_.path =
            v5r::ResolvePathNoCase(settings_.path.substr(0, slash)) + settings_.path.substr(slash);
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
    if (!local_.Open(settings_.path, flags)) return false;
    TakeFileStatus(local_.Descriptor());
    if (!in || out || WithinCeiling()) return true;
    local_.Close();
    return false;
}

bool V5R_Filebuf::WithinCeiling() {
    pastCeiling_ = sizeCeiling_ >= 0 && settings_.size > sizeCeiling_;
    return !pastCeiling_;
}

void V5R_Filebuf::TakeFileStatus(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        settings_.size = -1;
        settings_.lastModified.clear();
        settings_.modTime = 0;
        settings_.localVersion.clear();
        return;
    }
    settings_.size = st.st_size;
    settings_.modTime = st.st_mtime;
    char text[32];
    settings_.lastModified = ::ctime_r(&settings_.modTime, text) ? text : "";
    settings_.localVersion = settings_.lastModified + std::to_string(st.st_mtim.tv_nsec) + " " +
                             std::to_string(st.st_ino);
}

bool V5R_Filebuf::ReadHeader(bool raw) {
    if (AllocateBuffer() < 0) return false;
    char* data = Data();
    const std::int64_t wanted = HeaderReadLength();
    const std::int64_t read = ReadHeaderBytes(data, wanted);
    if (read < 0) return false;

    const bool enciphered = settings_.cipher.Recognize(data, static_cast<std::size_t>(read));
    if (v5r::blockfile::IsSignature(data, read)) {
        settings_.kind = kBlockCompressed;
    } else if (enciphered) {
        settings_.kind = kEnciphered;
    }
    if (settings_.kind != kPlain && !raw) {
        settings_.headerLength =
            static_cast<int>(settings_.kind == kBlockCompressed ? v5r::blockfile::kSignatureLength
                                                                : v5r::KvCipher::kHeaderLength);
        return true;
    }
    settings_.kind = kPlain;
    if (read == 0 && Writes(settings_.mode) && settings_.outputKind != kPlain) return WriteHeader();

    // The bytes just read are the start of the content.
    std::size_t length = static_cast<std::size_t>(read);
    if (TextMode()) length = Recode(data, ConvertText(data, length, read < wanted));
    setg(data, data, data + length);
    return true;
}

bool V5R_Filebuf::WriteHeader() {
    settings_.kind = settings_.outputKind;
    if (settings_.kind == kPlain) return true;
    // Appending after an existing file would put a second header in its middle.
    if ((settings_.mode & ios_base::app) && Source().End() != 0) return false;
    if (settings_.kind == kBlockCompressed) {
        const auto* signature = reinterpret_cast<const char*>(v5r::blockfile::kSignature);
        if (!Source().Write(signature, v5r::blockfile::kSignatureLength)) return false;
        settings_.headerLength = static_cast<int>(v5r::blockfile::kSignatureLength);
        return true;
    }
    char header[v5r::KvCipher::kHeaderLength];
    settings_.cipher.MakeHeader(v5r::KvCipher::kWriteVersion, header);
    if (!Source().Write(header, sizeof header)) return false;
    settings_.headerLength = static_cast<int>(sizeof header);
    return true;
}

void V5R_Filebuf::ResetBufferState() {
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    sourceMap_.clear();
    pendingCR_ = false;
    bufferPos_ = 0;
    ranges_.clear();
    fillEnd_ = -1;
    if (url_) url_->SetRangeEnd(-1);
}

V5R_Filebuf* V5R_Filebuf::close() {
    if (!is_open()) return this;
    bool ok = !(pptr() > pbase()) || FlushPut() == 0;
    // A failed read may mean the entity changed: the next open asks the server again.
    if (ReadFailed()) settings_.knownUrl.reset();
    if (!CloseSource()) ok = false;
    ResetBufferState();
    return ok ? this : nullptr;
}

V5R_Filebuf* V5R_Filebuf::reopen() {
    if (Writes(settings_.mode) || settings_.path.empty()) return nullptr;
    if (settings_.source == kUrl) return ReopenUrl() ? this : nullptr;
    ResetBufferState();
    if (!local_.Open(settings_.path, O_RDONLY) || AllocateBuffer() < 0) return nullptr;
    if (settings_.kind == kBlockCompressed) return RewindBlocks() ? this : nullptr;
    if (SeekTo(0) == pos_type(-1)) return nullptr;
    return this;
}

void V5R_Filebuf::open_like(const V5R_Filebuf& other) {
    if (is_open()) close();
    settings_ = other.settings_;
    ResetBufferState();
    encoding_.reset();
    logParams_ = {};
    if (other.is_open()) reopen();
}

std::int64_t V5R_Filebuf::GetFileSize() {
    if (!is_open()) return -1;
    if (settings_.source == kLocalFile) {
        struct stat st {};
        if (::fstat(local_.Descriptor(), &st) == 0) settings_.size = st.st_size;
    }
    if (settings_.size < 0) return -1;
    return std::max<std::int64_t>(0, settings_.size - settings_.headerLength);
}

std::int64_t V5R_Filebuf::RequestRange(std::int64_t offset, std::int64_t length) {
    const std::int64_t start = offset + settings_.headerLength;
    V5R_CacheMgr* cache = GetCacheMgr();
    const bool cached = cache && settings_.source == kUrl && !settings_.validator.empty() &&
                        cache->Contains(settings_.path, settings_.validator, start, length);
    const std::int64_t end = start + length - 1;
    const std::int64_t fetchFrom = FetchFrom(start, end);
    ranges_.push_back({start, end, false, fetchFrom});
    // Block positions are not source offsets; those files are read by plain seeks.
    if (cached || settings_.source != kUrl || settings_.kind == kBlockCompressed || length <= 0 ||
        fetchFrom > end || !url_->QueueRange(fetchFrom, end - fetchFrom + 1)) {
        return 0;
    }
    ranges_.back().handed = true;
    return end - fetchFrom + 1;
}

// Only a range announced with none pending is sure to be reached while the get area is the
// same: others wait behind ranges whose reads replace it.
std::int64_t V5R_Filebuf::FetchFrom(std::int64_t start, std::int64_t end) const {
    if (settings_.source != kUrl || settings_.kind != kPlain || TextMode() || UsesPieces() ||
        !ranges_.empty() || !eback() || start < bufferPos_ || start >= BufferEnd()) {
        return start;
    }
    const std::int64_t last = settings_.size > 0 ? std::min(end, settings_.size - 1) : end;
    if (last < BufferEnd()) return end + 1;
    // The rest must follow on from where the source stands, right behind the get area.
    return Source().Offset() == BufferEnd() ? BufferEnd() : start;
}

// ---------------------------------------------------------------------------------------------
// The source

v5r::StreamSource& V5R_Filebuf::Source() {
    if (settings_.source == kUrl && url_) return *url_;
    return local_;
}

const v5r::StreamSource& V5R_Filebuf::Source() const {
    if (settings_.source == kUrl && url_) return *url_;
    return local_;
}

// ---------------------------------------------------------------------------------------------
// Reading

V5R_Filebuf::int_type V5R_Filebuf::underflow() {
    if (!(settings_.mode & ios_base::in) || !is_open()) return traits_type::eof();
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (AllocateBuffer() < 0) return traits_type::eof();
    if (pptr() > pbase() && FlushPut() < 0) return traits_type::eof();
    setp(nullptr, nullptr);
    if (settings_.kind == kBlockCompressed) return FillBlock();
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
        if (Source().Read(header, sizeof header) != static_cast<std::int64_t>(sizeof header)) {
            return traits_type::eof();
        }
        const std::size_t stored = v5r::blockfile::ReadHeader(header).stored;
        if (stored > v5r::blockfile::kStoredLimit) return traits_type::eof();
        blockStore_.resize(stored);
        if (Source().Read(blockStore_.data(), stored) != static_cast<std::int64_t>(stored)) {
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
    return Source().Position(settings_.headerLength);
}

// Walks the block headers from the first block to the one holding the target and decodes it.
V5R_Filebuf::pos_type V5R_Filebuf::SeekBlock(std::int64_t target) {
    if (target < 0 || settings_.source == kUrl) return pos_type(-1);
    // Written bytes go out as a block first; the walk then reads the blocks back, which a file
    // opened only for writing does not allow.
    if (pptr() > pbase() && FlushPut() < 0) return pos_type(-1);
    if (!(settings_.mode & ios_base::in)) return pos_type(-1);
    if (eback() && target >= bufferPos_ && target < BufferEnd()) {
        setg(eback(), eback() + (target - bufferPos_), egptr());
        return target;
    }
    if (!RewindBlocks()) return pos_type(-1);
    if (target == 0) return 0;
    std::int64_t running = 0;
    char header[v5r::blockfile::kHeaderLength];
    while (Source().Read(header, sizeof header) == static_cast<std::int64_t>(sizeof header)) {
        const v5r::blockfile::BlockHeader block = v5r::blockfile::ReadHeader(header);
        if (target < running + block.content) {
            if (!Source().Position(Source().Offset() - static_cast<std::int64_t>(sizeof header)))
                break;
            bufferPos_ = running;
            setg(nullptr, nullptr, nullptr);
            if (traits_type::eq_int_type(FillBlock(), traits_type::eof()) ||
                target - running >= egptr() - eback()) {
                break;
            }
            setg(eback(), eback() + (target - running), egptr());
            return target;
        }
        if (!Source().Position(Source().Offset() + block.stored)) break;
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
        const std::int64_t payloadOffset = Source().Offset() - settings_.headerLength;
        // Ligatures may double the bytes of an encoded fill: leave room for that.
        const std::size_t room = (encoding_ && TextMode()) ? kBufferSize / 2 : kBufferSize;
        std::size_t wanted = room - 1 - carry;
        if (fillEnd_ > Source().Offset() && !TextMode())
            wanted = std::min<std::size_t>(wanted,
                                           static_cast<std::size_t>(fillEnd_ - Source().Offset()));
        fillEnd_ = -1;
        std::int64_t read = Source().Read(data + carry, wanted);
        if (read < 0) read = 0;
        const auto fresh = static_cast<std::size_t>(read);
        if (settings_.kind == kEnciphered)
            settings_.cipher.Apply(data + carry, fresh, payloadOffset);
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
    if (!Writes(settings_.mode) || !is_open()) return traits_type::eof();
    if (AllocateBuffer() < 0) return traits_type::eof();
    if (eback() && settings_.kind == kBlockCompressed) return traits_type::eof();
    if (eback()) {
        // Switching from reading to writing: writes go where the reader stands.
        const std::int64_t position = CurrentPosition();
        setg(nullptr, nullptr, nullptr);
        sourceMap_.clear();
        pendingCR_ = false;
        bufferPos_ = position;
        if (!Source().Position(position + settings_.headerLength)) return traits_type::eof();
    }
    if (pptr() > pbase() && FlushPut() < 0) return traits_type::eof();
    const auto putArea = static_cast<std::ptrdiff_t>(
        settings_.kind == kBlockCompressed ? v5r::blockfile::kContentLimit : kPutAreaSize);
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
    if (settings_.mode & ios_base::app) {
        if (!Source().Position(Source().End())) return -1;
        bufferPos_ = Source().Offset() - settings_.headerLength;
    }
    if (settings_.kind == kBlockCompressed) {
        const bool written = v5r::blockfile::Encode(data, length, contentLength, blockStore_) &&
                             Source().Write(blockStore_.data(), blockStore_.size());
        bufferPos_ += static_cast<std::int64_t>(contentLength);
        return written ? 0 : -1;
    }
    if (settings_.kind == kEnciphered) {
        settings_.cipher.Apply(data, length, Source().Offset() - settings_.headerLength);
    }
    const bool written = Source().Write(data, length);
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

// A seek to such a position (a reader stepping back over bytes it has looked at) fetches
// nothing and keeps the end of the announced range being read, so the next fill stops there.
bool V5R_Filebuf::InGetArea(std::int64_t position) const {
    return eback() && !pbase() && settings_.kind != kBlockCompressed &&
           position >= GetAreaPosition(eback()) && position < BufferEnd();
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
    const bool stays = (direction == ios_base::cur && offset == 0) ||
                       (direction == ios_base::cur && InGetArea(CurrentPosition() + offset)) ||
                       (direction == ios_base::beg && InGetArea(offset));
    if (ranges_.empty() && !stays && url_) {
        url_->ClosePieceReader();
        url_->SetRangeEnd(-1);
    }
    if (settings_.kind == kBlockCompressed) {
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
    const std::int64_t end = Source().End();
    if (end < settings_.headerLength) return pos_type(-1);
    return SeekTo(end - settings_.headerLength + offset);
}

V5R_Filebuf::pos_type V5R_Filebuf::seekpos(pos_type position, ios_base::openmode) {
    if (!is_open()) return pos_type(-1);
    std::int64_t reachedEnd = -1;
    if (!ranges_.empty()) {
        // An absolute seek reaches the next announced range; with the download cache its
        // piece is served or recorded from here.
        const AnnouncedRange range = ranges_.front();
        ranges_.pop_front();
        reachedEnd = range.end;
        RequestPiece(range.start, range.end - range.start + 1, !range.handed);
        // The HTTP reader must reach every announced range in turn, even one whose bytes are
        // already in the buffer, unless only the bytes after the get area were handed to it.
        if (settings_.source == kUrl && range.fetchFrom == range.start) {
            url_->SetRangeEnd(range.end);
            DropGetArea();
        } else if (settings_.source == kUrl) {
            return SeekIntoBufferedRange(range, static_cast<std::int64_t>(position));
        }
    } else if (url_ && !InGetArea(static_cast<std::int64_t>(position))) {
        url_->ClosePieceReader();
        url_->SetRangeEnd(-1);
    }
    if (settings_.kind == kBlockCompressed) return SeekBlock(static_cast<std::int64_t>(position));
    const pos_type reached = SeekTo(static_cast<std::int64_t>(position));
    if (exactRanges_ && settings_.source == kLocalFile && reachedEnd >= 0 &&
        reached != pos_type(-1) && !eback())
        fillEnd_ =
            ExactFillEnd(static_cast<std::int64_t>(reached) + settings_.headerLength, reachedEnd);
    return reached;
}

// Where an exact fill from source offset start, for a range ending at end, stops: after the
// announced ranges that follow close behind, as far as the buffer takes them.
std::int64_t V5R_Filebuf::ExactFillEnd(std::int64_t start, std::int64_t end) const {
    std::int64_t fillEnd = end + 1;
    for (const AnnouncedRange& next : ranges_) {
        if (next.start < fillEnd || next.start - fillEnd > kExactGap ||
            next.end + 1 - start > kBufferSize - 1) {
            break;
        }
        fillEnd = next.end + 1;
    }
    return fillEnd;
}

// A range whose first bytes were in the get area when it was announced: the reader goes on
// from the get area into the part handed to the HTTP reader, which is reached here.
V5R_Filebuf::pos_type V5R_Filebuf::SeekIntoBufferedRange(const AnnouncedRange& range,
                                                         std::int64_t position) {
    url_->ClosePieceReader();
    url_->SetRangeEnd(range.fetchFrom > range.end ? -1 : range.end);
    if (!eback() || bufferPos_ > range.start || BufferEnd() <= range.start ||
        (range.handed && BufferEnd() != range.fetchFrom)) {
        return pos_type(-1);
    }
    if (range.handed && !Source().Position(range.fetchFrom)) return pos_type(-1);
    return SeekTo(position);
}

V5R_Filebuf::pos_type V5R_Filebuf::SeekTo(std::int64_t target) {
    fillEnd_ = -1;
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
    if (!Source().Position(target + settings_.headerLength)) return pos_type(-1);
    bufferPos_ = target;
    return target;
}
