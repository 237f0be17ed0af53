#include "pdf/devices/PdfPageImageExport.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/image/PdfImageReduction.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "platform/shell/TempFiles.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// The picture is drawn at this many times its size and reduced, which smooths its edges.
constexpr double kOversampling = 4;

// A work file beside the target, removed unless it took the target's place.
class WorkFile {
public:
    explicit WorkFile(const fs::path& target, const char* extension)
        : target_(target),
          path_(platform::shell::CreateUniqueFile(
              target.has_parent_path() ? target.parent_path() : fs::path("."), "temp", extension)) {
    }
    ~WorkFile() {
        std::error_code error;
        if (path_) fs::remove(*path_, error);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    std::string Name() const { return path_->string(); }
    // Moves a complete, non-empty work file over the target; false leaves the target alone.
    bool Commit() {
        std::error_code error;
        if (!fs::exists(*path_, error) || fs::file_size(*path_, error) == 0 || error) return false;
        fs::rename(*path_, target_, error);
        if (error) return false;
        path_.reset();
        return true;
    }

private:
    fs::path target_;
    std::optional<fs::path> path_;
};

// Renders the region of the page into an image of region size times zoom pixels and hands it
// to write, which answers whether the file was written.
void Export(PdfDocument& document, const std::string& path, double zoom, std::int32_t index,
            v5r::Rect region, const char* extension, const char* failure,
            const std::function<bool(PdfImage&, const std::string&)>& write) {
    if (!(zoom > 0) || !std::isfinite(zoom)) throw V5R_EXCEPTION(failure);
    PdfPageUse page(document, index);
    const v5r::Rect crop = page.get()->GetCropBox();
    region = region.IsEmpty() ? crop : region.Intersect(crop.x, crop.y, crop.width, crop.height);
    const auto width = static_cast<std::int32_t>(std::lround(region.width * zoom));
    const auto height = static_cast<std::int32_t>(std::lround(region.height * zoom));
    if (width <= 0 || height <= 0) throw V5R_EXCEPTION(failure);
    std::optional<WorkFile> file;
    try {
        file.emplace(path, extension);
    } catch (const std::system_error&) {
        throw V5R_EXCEPTION(failure);
    }

    PdfDevice_for_DType_Image device;
    device.AttachPage(page.get());
    device.SetZoom(zoom * kOversampling);
    device.SetClipRect(device.PageToDeviceRect(region));
    // The picture is reduced while the page is rendered into the image's samples, which then
    // become the buffer the writers take; that buffer is kept for the next page's picture.
    PdfImage* image = device.RenderReduced(width, height, PdfEngine::kNoViewUpdate);
    device.DetachPage();
    if (!image) throw V5R_EXCEPTION(failure);
    image->MakeRGBFromOwnSamples();

    const bool written = write(*image, file->Name());
    PdfImageReduction::KeepBuffer(image->TakeRGB());
    if (!written || !file->Commit()) throw V5R_EXCEPTION(failure);
}

}  // namespace

void PdfPageImageExport::Install() { PdfPageExport::SetImageExports(&ExportPageJpeg, &ExportPageGif); }

void PdfPageImageExport::ExportPageJpeg(PdfDocument& document, const std::string& path, double zoom,
                                        std::int32_t index, v5r::Rect region,
                                        std::int32_t resolution, std::int32_t quality) {
    Export(document, path, zoom, index, region, ".jpg", "PdfDocument::ExportPageJpeg()",
           [&](PdfImage& image, const std::string& name) {
               return image.WriteJPEG(name, resolution, quality, true) != 0;
           });
}

void PdfPageImageExport::ExportPageGif(PdfDocument& document, const std::string& path, double zoom,
                                       std::int32_t index, v5r::Rect region,
                                       PdfColorSpace_Indexed* palette, bool dither) {
    Export(document, path, zoom, index, region, ".gif", "PdfDocument::ExportPageGif()",
           [&](PdfImage& image, const std::string& name) {
               return image.WriteGIF(name, palette, dither) != 0;
           });
}
