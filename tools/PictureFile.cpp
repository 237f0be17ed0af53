/*
 * Writes an RGB picture row by row to a temporary file beside the target and renames it into place
 * once it is whole. The constructor opens the file and writes the header, AddRow takes the rows
 * from top to bottom, and Finish must come last. PNG rows run through the compressor into IDAT
 * chunks, while PPM rows are only gathered into larger writes. The first failure is kept and turns
 * later writes into no-ops, so callers need only look at the result of Finish.
 */
#include "tools/PictureFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Shifts by 24, 16, 8 and 0 bits: 640 becomes the bytes 0, 0, 2, 128.
void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The format hangs on the exact ending: "a.ppm" gives PPM, anything else, even "a.PPM", gives PNG.
PictureFile::PictureFile(std::string path, std::int32_t width, std::int32_t height)
    : path_(std::move(path)), png_(!EndsWith(path_, ".ppm")), width_(width), height_(height) {
    temp_ = path_ + ".XXXXXX";
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0) {
        // With no file made, the destructor must have no name to remove.
        temp_.clear();
        Fail(std::strerror(errno));
        return;
    }
    // mkstemp makes the file private; the picture gets the permissions a plain create gives.
    const mode_t mask = umask(0);
    umask(mask);
    // A mask of 022 gives 0644.
    fchmod(fd_, 0666 & ~mask);
    if (!png_) {
        const std::string header =
            "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        Write(header.data(), header.size());
        return;
    }
    Write("\x89PNG\r\n\x1a\n", 8);
    std::array<std::uint8_t, 13> header{};
    PutBigEndian(header.data(), static_cast<std::uint32_t>(width));
    PutBigEndian(header.data() + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    WriteChunk("IHDR", header.data(), header.size());
    if (deflateInit(&zip_, 6) != Z_OK) {
        Fail("the picture cannot be compressed");
        return;
    }
    zipOpen_ = true;
    packed_.resize(kChunkBytes);
}

// Without a successful Finish, temp_ is still set and the partial file is removed here.
PictureFile::~PictureFile() {
    if (zipOpen_) deflateEnd(&zip_);
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) std::remove(temp_.c_str());
}

void PictureFile::Fail(const std::string& reason) {
    if (failure_.empty()) failure_ = reason;
}

// Carries on after short writes and interrupted calls; a length of zero writes nothing.
void PictureFile::Write(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (failure_.empty() && length > 0) {
        const ssize_t written = write(fd_, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Fail(std::strerror(errno));
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void PictureFile::WriteChunk(const char* type, const std::uint8_t* data, std::size_t length) {
    std::array<std::uint8_t, 8> head{};
    PutBigEndian(head.data(), static_cast<std::uint32_t>(length));
    std::memcpy(head.data() + 4, type, 4);
    // The checksum covers the type and the data, but not the length.
    uLong crc = crc32(0, head.data() + 4, 4);
    // A null buffer would start the sum again.
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    std::array<std::uint8_t, 4> tail{};
    PutBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    Write(head.data(), head.size());
    Write(data, length);
    Write(tail.data(), tail.size());
}

// Feeds bytes to the compressor and writes each full output buffer as an IDAT chunk; with
// Z_FINISH the rest too.
void PictureFile::Deflate(const std::uint8_t* data, std::size_t length, int flush) {
    zip_.next_in = const_cast<Bytef*>(data);
    zip_.avail_in = static_cast<uInt>(length);
    while (failure_.empty()) {
        zip_.next_out = packed_.data();
        zip_.avail_out = static_cast<uInt>(packed_.size());
        const int status = deflate(&zip_, flush);
        if (status == Z_STREAM_ERROR) return Fail("the picture cannot be compressed");
        const std::size_t produced = packed_.size() - zip_.avail_out;
        if (produced > 0) WriteChunk("IDAT", packed_.data(), produced);
        // Without Z_FINISH, room left in the output means that all input was taken; a full buffer
        // calls for another round.
        if (flush == Z_FINISH ? status == Z_STREAM_END : zip_.avail_out != 0) return;
    }
}

void PictureFile::Gather(const std::uint8_t* data, std::size_t length) {
    // Earlier rows go out first, which keeps the order. With rows of 30000 bytes, two are held,
    // and the third would make 90000, so the 60000 are written before it is stored.
    if (pending_.size() + length > kChunkBytes) {
        Write(pending_.data(), pending_.size());
        pending_.clear();
    }
    if (length >= kChunkBytes) return Write(data, length);
    pending_.insert(pending_.end(), data, data + length);
}

void PictureFile::AddRow(const std::uint8_t* rgb) {
    // Rows beyond the height are dropped.
    if (!failure_.empty() || rows_ >= height_) return;
    ++rows_;
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    if (!png_) return Gather(rgb, stride);
    // PNG wants a filter type before each row; 0 leaves the bytes as they are.
    const std::uint8_t filter = 0;
    Deflate(&filter, 1, Z_NO_FLUSH);
    Deflate(rgb, stride, Z_NO_FLUSH);
}

bool PictureFile::Finish() {
    if (fd_ < 0) return false;
    if (rows_ != height_) Fail("the picture is not whole");
    Write(pending_.data(), pending_.size());
    if (png_ && failure_.empty()) {
        Deflate(nullptr, 0, Z_FINISH);
        WriteChunk("IEND", nullptr, 0);
    }
    // The data must reach the disk before the rename gives it the final name.
    if (failure_.empty() && fsync(fd_) != 0) Fail(std::strerror(errno));
    const int fd = fd_;
    // Cleared before closing so that the destructor does not close it again; a second Finish
    // returns false.
    fd_ = -1;
    if (close(fd) != 0) Fail(std::strerror(errno));
    if (failure_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0)
        Fail(std::strerror(errno));
    // The temporary name is gone after the rename, so nothing is left to remove.
    if (failure_.empty()) temp_.clear();
    return failure_.empty();
}
