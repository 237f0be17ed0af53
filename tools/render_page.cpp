// Renders one page of a PDF file or http(s) URL into a PNG (or, for a name ending in ".ppm", a
// binary PPM) file at a resolution, through the off-screen image device: a fixture and
// measurement tool for comparing our pages with other renderers. Other picture names are
// refused; the picture is written beside the target and renamed over it only when whole.
//
//   render_page in.pdf|URL page dpi out.png
//
// The page number counts from 1. The picture covers the page's crop box; its width is the
// device's, a multiple of 4 pixels.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "indexes/Libraries.h"
#include "pdf/content/PdfImage.h"
#include "pdf/content/PdfPage.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"

namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void PutChunk(std::string& file, const char* type, const std::string& data) {
    std::string chunk;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += type;
    chunk += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(chunk.data());
    const uLong crc = crc32(crc32(0, nullptr, 0), bytes + 4, static_cast<uInt>(chunk.size() - 4));
    PutBigEndian(chunk, static_cast<std::uint32_t>(crc));
    file += chunk;
}

// An 8-bit RGB PNG: each row with filter byte 0, the whole deflated into one IDAT chunk.
std::string PngBytes(const std::uint8_t* rgb, std::int32_t width, std::int32_t height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb + y * stride, rgb + (y + 1) * stride);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw V5R_EXCEPTION("render_page: the picture cannot be compressed");
    }
    packed.resize(packedSize);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    return file;
}

std::string PpmBytes(const std::uint8_t* rgb, std::int32_t width, std::int32_t height) {
    std::string file = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    file.append(reinterpret_cast<const char*>(rgb), static_cast<std::size_t>(width) * height * 3);
    return file;
}

// Writes the bytes to a temporary file beside the target and renames it over the target, so a
// failed write never replaces an earlier picture. The reason of a failure, or empty.
std::string WriteReplacing(const std::string& path, const std::string& bytes) {
    std::string name = path + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return std::strerror(errno);
    // mkstemp makes the file private; the picture gets the permissions a plain create gives.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    std::string reason = done == bytes.size() ? std::string() : std::strerror(errno);
    if (reason.empty() && fsync(fd) != 0) reason = std::strerror(errno);
    if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
    if (reason.empty() && std::rename(name.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
    if (!reason.empty()) std::remove(name.c_str());
    return reason;
}

bool IsUrl(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// Why a URL cannot be read as a document (no server, 404, refused, a certificate or another
// network failure, an empty file), or empty when it can be tried.
std::string UrlProblem(const std::string& url) {
    V5R_HttpProtocol_for_Windows http;
    try {
        if (http.open(url.c_str(), 1) != 0) return "no server answers there, or it has no such file";
        if (http.length() == 0) return "the file is empty";
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "";
}

// Why a local file cannot be read as a document, or empty when it can be tried.
std::string LocalFileProblem(const std::string& source) {
    struct stat status {};
    if (stat(source.c_str(), &status) != 0) return std::strerror(errno);
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    const int fd = open(source.c_str(), O_RDONLY);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    if (status.st_size == 0) return "the file is empty";
    return "";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Render(const std::string& source, long pageNumber, double dpi, const std::string& out) {
    const std::string problem = IsUrl(source) ? UrlProblem(source) : LocalFileProblem(source);
    if (!problem.empty()) {
        std::cerr << "render_page: cannot open " << source << ": " << problem << "\n";
        return 1;
    }
    PdfDocument document;
    if (!document.Init(source, false, 3)) {
        std::cerr << "render_page: cannot open " << source << ": not a PDF file this program reads\n";
        return 1;
    }
    if (document.GetPageCount() < 1) {
        std::cerr << "render_page: " << source << " has no pages\n";
        return 1;
    }
    if (pageNumber < 1 || pageNumber > document.GetPageCount()) {
        std::cerr << "render_page: no page " << pageNumber << " in " << source << "\n";
        return 1;
    }
    PdfPage* page = document.GetPage(static_cast<std::int32_t>(pageNumber - 1));
    PdfDevice_for_DType_Image device;
    device.AttachPage(page);
    device.SetZoom(dpi / 72);
    device.Render(0);
    device.AttachPage(nullptr);
    PdfImage* image = device.GetResultImage();
    if (!image) {
        std::cerr << "render_page: nothing rendered\n";
        return 1;
    }
    const std::string bytes =
        EndsWith(out, ".ppm") ? PpmBytes(image->GetSamples(), image->GetWidth(), image->GetHeight())
                              : PngBytes(image->GetSamples(), image->GetWidth(), image->GetHeight());
    const std::string reason = WriteReplacing(out, bytes);
    if (!reason.empty()) {
        std::cerr << "render_page: cannot write " << out << ": " << reason << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: render_page in.pdf|URL page dpi out.png|out.ppm\n";
        return 2;
    }
    if (!EndsWith(argv[4], ".png") && !EndsWith(argv[4], ".ppm")) {
        std::cerr << "render_page: " << argv[4] << " names neither a .png nor a .ppm picture\n";
        return 2;
    }
    char* end = nullptr;
    const long page = std::strtol(argv[2], &end, 10);
    if (*end != '\0') {
        std::cerr << "render_page: bad page number " << argv[2] << "\n";
        return 2;
    }
    const double dpi = std::strtod(argv[3], &end);
    if (*end != '\0' || !(dpi > 0 && dpi <= 2400)) {
        std::cerr << "render_page: bad resolution " << argv[3] << "\n";
        return 2;
    }
    const Kv::StartedLibraries libraries;
    try {
        return Render(argv[1], page, dpi, argv[4]);
    } catch (const V5R_EXCEPTION& e) {
        std::cerr << "render_page: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "render_page: " << e.what() << "\n";
    }
    return 1;
}
