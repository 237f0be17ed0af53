// Renders one page of a PDF file or http(s) URL into a PNG (or, for a name ending in ".ppm", a
// binary PPM) file at a resolution, through the off-screen image device: a fixture and
// measurement tool for comparing our pages with other renderers. Other picture names are
// refused; the picture is written beside the target and renamed over it only when whole.
//
//   render_page in.pdf|URL page dpi out.png
//
// The page number counts from 1. The picture covers the page's crop box; its width is the
// device's, a multiple of 4 pixels. The page is rendered in bands and the picture written row
// by row, so a large page at a high resolution needs no more memory than a band.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"
#include "tools/PictureFile.h"

namespace {

bool IsUrl(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// Why a URL cannot be read as a document (no server, 404, refused, a certificate or another
// network failure, an empty file), or empty when it can be tried.
std::string UrlProblem(const std::string& url) {
    V5R_HttpProtocol_for_Windows http;
    try {
        if (http.open(url.c_str(), 1) != 0)
            return "no server answers there, or it has no such file";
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
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Render(const std::string& source, long pageNumber, double dpi, const std::string& out) {
    const std::string problem = IsUrl(source) ? UrlProblem(source) : LocalFileProblem(source);
    if (!problem.empty()) {
        std::cerr << "render_page: cannot open " << source << ": " << problem << "\n";
        return 1;
    }
    PdfDocument document;
    if (!document.Init(source, false, 3)) {
        std::cerr << "render_page: cannot open " << source
                  << ": not a PDF file this program reads\n";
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
    const auto [width, height] = device.PictureSize();
    PictureFile picture(out, width, height);
    device.RenderPictureRows(0, [&picture](const std::uint8_t* row) { picture.AddRow(row); });
    device.AttachPage(nullptr);
    if (!picture.Finish()) {
        std::cerr << "render_page: cannot write " << out << ": " << picture.Failure() << "\n";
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
