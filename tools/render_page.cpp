// Renders one page of a PDF file or http(s) URL into a PNG (or, for a name ending in ".ppm", a
// binary PPM) file at a resolution, through the off-screen image device: a fixture and
// measurement tool for comparing our pages with other renderers.
//
//   render_page in.pdf|URL page dpi out.png
//
// The page number counts from 1. The picture covers the page's crop box; its width is the
// device's, a multiple of 4 pixels.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/PdfImage.h"
#include "pdf/content/PdfPage.h"
#include "pdf/content/PdfPageRing.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"

namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void PutChunk(std::ofstream& file, const char* type, const std::string& data) {
    std::string chunk;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += type;
    chunk += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(chunk.data());
    const uLong crc = crc32(crc32(0, nullptr, 0), bytes + 4, static_cast<uInt>(chunk.size() - 4));
    PutBigEndian(chunk, static_cast<std::uint32_t>(crc));
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// An 8-bit RGB PNG: each row with filter byte 0, the whole deflated into one IDAT chunk.
bool WritePng(const std::string& path, const std::uint8_t* rgb, std::int32_t width,
              std::int32_t height) {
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
        return false;
    }
    packed.resize(packedSize);
    std::ofstream file(path, std::ios::binary);
    file.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    return static_cast<bool>(file);
}

bool WritePpm(const std::string& path, const std::uint8_t* rgb, std::int32_t width,
              std::int32_t height) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    file.write(reinterpret_cast<const char*>(rgb),
               static_cast<std::streamsize>(static_cast<std::size_t>(width) * height * 3));
    return static_cast<bool>(file);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Render(const std::string& source, long pageNumber, double dpi, const std::string& out) {
    PdfPageRing::Install();
    PdfDocument document;
    if (!document.Init(source, false, 3)) {
        std::cerr << "render_page: cannot open " << source << "\n";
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
    const bool written = EndsWith(out, ".ppm")
                             ? WritePpm(out, image->GetSamples(), image->GetWidth(), image->GetHeight())
                             : WritePng(out, image->GetSamples(), image->GetWidth(), image->GetHeight());
    if (!written) {
        std::cerr << "render_page: cannot write " << out << "\n";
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
    try {
        return Render(argv[1], page, dpi, argv[4]);
    } catch (const V5R_EXCEPTION& e) {
        std::cerr << "render_page: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "render_page: " << e.what() << "\n";
    }
    return 1;
}
