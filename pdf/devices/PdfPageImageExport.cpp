#include "pdf/devices/PdfPageImageExport.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/image/PdfImageReduction.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// The picture is drawn at this many times its size and reduced, which smooths its edges.
constexpr double kOversampling = 4;

// A work file beside the target, removed unless it took the target's place. The picture's
// bytes go straight into it: a writer's own temporary of it would be a temporary of a
// temporary, which a run killed meanwhile leaves where no sweep of the target's name looks.
class WorkFile {
public:
    explicit WorkFile(const fs::path& target)
        : target_(target),
          temporary_(target, platform::shell::SiblingTemporary::Kind::kFile),
          path_(temporary_.path()) {}
    ~WorkFile() {
        std::error_code error;
        if (path_) fs::remove(*path_, error);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    // Writes the bytes (a whole picture, never none) into the work file and moves it over the
    // target, synced; false leaves the target alone.
    bool Replace(const std::vector<std::uint8_t>& bytes) {
        if (bytes.empty()) return false;
        {
            std::ofstream out(*path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (!out) return false;
        }
        // The work file is private; the picture gets the mode of the file it replaces, or
        // that of a new file under the umask.
        if (!v5r::TakeReplacedMode(path_->string(), target_.string()) ||
            !v5r::SyncAndRename(path_->string(), target_.string()))
            return false;
        path_.reset();
        return true;
    }

private:
    fs::path target_;
    platform::shell::SiblingTemporary temporary_;
    std::optional<fs::path> path_;
};

constexpr const char* kJpegFailure = "PdfDocument::ExportPageJpeg()";

// A region of a page cut to its crop box, and its picture's size in pixels.
struct Frame {
    v5r::Rect region;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

void CheckZoom(double zoom, const char* failure) {
    if (!(zoom > 0) || !std::isfinite(zoom)) throw V5R_EXCEPTION(failure);
}

// Throws failure for a region that gives no picture.
Frame FrameOf(PdfPage& page, double zoom, v5r::Rect region, const char* failure) {
    const v5r::Rect crop = page.GetCropBox();
    Frame frame;
    frame.region =
        region.IsEmpty() ? crop : region.Intersect(crop.x, crop.y, crop.width, crop.height);
    frame.width = static_cast<std::int32_t>(std::lround(frame.region.width * zoom));
    frame.height = static_cast<std::int32_t>(std::lround(frame.region.height * zoom));
    if (frame.width <= 0 || frame.height <= 0) throw V5R_EXCEPTION(failure);
    return frame;
}

// Renders the frame of the page and hands the picture to write, which answers whether it
// took it; throws failure when nothing was rendered or taken.
void Render(PdfPage* page, double zoom, const Frame& frame, const char* failure,
            const std::function<bool(PdfImage&)>& write) {
    PdfDevice_for_DType_Image device;
    device.AttachPage(page);
    device.SetZoom(zoom * kOversampling);
    device.SetClipRect(device.PageToDeviceRect(frame.region));
    // The picture is reduced while the page is rendered into the image's samples, which then
    // become the buffer the writers take; that buffer is kept for the next page's picture.
    PdfImage* image = device.RenderReduced(frame.width, frame.height, PdfEngine::kNoViewUpdate);
    device.DetachPage();
    if (!image) throw V5R_EXCEPTION(failure);
    image->MakeRGBFromOwnSamples();
    const bool taken = write(*image);
    PdfImageReduction::KeepBuffer(image->TakeRGB());
    if (!taken) throw V5R_EXCEPTION(failure);
}

std::unique_ptr<WorkFile> MakeWorkFile(const std::string& path, const char* failure) {
    try {
        return std::make_unique<WorkFile>(path);
    } catch (const std::system_error&) {
        throw V5R_EXCEPTION(failure);
    }
}

}  // namespace

void PdfPageImageExport::Install() { PdfPageExport::SetImageExports(&ExportPageJpeg, &ExportPageGif); }

void PdfPageImageExport::ExportPageJpeg(PdfDocument& document, const std::string& path, double zoom,
                                        std::int32_t index, v5r::Rect region,
                                        std::int32_t resolution, std::int32_t quality) {
    SavePageJpeg(EncodePageJpeg(document, zoom, index, region, resolution, quality), path);
}

PdfPagePicture PdfPageImageExport::EncodePageJpeg(PdfDocument& document, double zoom,
                                                  std::int32_t index, v5r::Rect region,
                                                  std::int32_t resolution, std::int32_t quality) {
    PdfPagePicture picture;
    std::optional<PdfPageUse> page;
    Frame frame;
    try {
        CheckZoom(zoom, kJpegFailure);
        page.emplace(document, index);
        frame = FrameOf(*page->get(), zoom, region, kJpegFailure);
    } catch (...) {
        picture.failure = std::current_exception();
        picture.failedEarly = true;
        return picture;
    }
    try {
        Render(page->get(), zoom, frame, kJpegFailure, [&](PdfImage& image) {
            picture.bytes = image.EncodeJPEG(resolution, quality, true);
            return !picture.bytes.empty();
        });
    } catch (...) {
        picture.failure = std::current_exception();
        picture.bytes.clear();
    }
    return picture;
}

void PdfPageImageExport::SavePageJpeg(const PdfPagePicture& picture, const std::string& path) {
    if (picture.failure && picture.failedEarly) std::rethrow_exception(picture.failure);
    const std::unique_ptr<WorkFile> file = MakeWorkFile(path, kJpegFailure);
    if (picture.failure) std::rethrow_exception(picture.failure);
    if (!file->Replace(picture.bytes)) throw V5R_EXCEPTION(kJpegFailure);
}

PdfPagePixels PdfPageImageExport::RenderPage(PdfDocument& document, double zoom, std::int32_t index,
                                             v5r::Rect region) {
    const char* const failure = "PdfDocument::RenderPage()";
    CheckZoom(zoom, failure);
    PdfPageUse page(document, index);
    const Frame frame = FrameOf(*page.get(), zoom, region, failure);
    PdfPagePixels pixels;
    Render(page.get(), zoom, frame, failure, [&](PdfImage& image) {
        const std::uint8_t* rgb = image.GetRGB();
        if (!rgb || image.GetRGBWidth() <= 0 || image.GetRGBHeight() <= 0) return false;
        pixels.width = image.GetRGBWidth();
        pixels.height = image.GetRGBHeight();
        pixels.rgb.assign(rgb, rgb + static_cast<std::size_t>(pixels.width) *
                                         static_cast<std::size_t>(pixels.height) * 3);
        return true;
    });
    return pixels;
}

void PdfPageImageExport::ExportPageGif(PdfDocument& document, const std::string& path, double zoom,
                                       std::int32_t index, v5r::Rect region,
                                       PdfColorSpace_Indexed* palette, bool dither) {
    const char* const failure = "PdfDocument::ExportPageGif()";
    CheckZoom(zoom, failure);
    PdfPageUse page(document, index);
    const Frame frame = FrameOf(*page.get(), zoom, region, failure);
    const std::unique_ptr<WorkFile> file = MakeWorkFile(path, failure);
    std::vector<std::uint8_t> bytes;
    Render(page.get(), zoom, frame, failure, [&](PdfImage& image) {
        bytes = image.EncodeGIF(palette, dither);
        return true;
    });
    if (!file->Replace(bytes)) throw V5R_EXCEPTION(failure);
}
