#pragma once
// The Flash 2.x web edition: per page a version 2 wrapper page and the Flash files made after
// it, rendered at the reference zoom. A size control replaces display ads, and whole pages
// without display ads, whose movie is much larger than a JPEG of the same area by a picture
// before the final conversion, and converts files still above the size limit again at a
// lower JPEG quality.

#include <cstdint>
#include <filesystem>

#include "export/PdfDevice_SWF_Paged.h"

class PdfDevice_SWF_2x : public PdfDevice_SWF_Paged {
public:
    static constexpr std::int32_t kSwfQuality = 75;
    static constexpr std::uintmax_t kVeryLargeSwfBytes = 409600;
    static constexpr std::uintmax_t kWorthRasterBytes = 10240;
    static constexpr double kProbePixels = 1030;

    PdfDevice_SWF_2x() : PdfDevice_SWF_Paged(2) {}
    ~PdfDevice_SWF_2x() override { ReleaseEngine(); }

    // The size control of one half or page of the private document.
    void ProbeDisplayAds(PdfPage& page);
    void ReduceSwf(const std::filesystem::path& swf, PdfPage& page);
    static bool HasDisplayAdBead(PdfPage& page);
    // The size of a file, 0 when it cannot be read.
    static std::uintmax_t GetFileSize(const std::filesystem::path& path);

protected:
    double ComputeZoom(PdfPage& page) override;
    bool CopiesTemplates() const override { return firstPage_; }
    void NameSwfFiles() override;
    void MakeSwfFilesAtEnd() override;
    std::string PreloadTerm() const override;
    v5r::Rect FlashBox() const override;

private:
    // Replaces the page's content inside the area (page units) by a picture of it.
    void Rasterize(PdfPage& page, const v5r::Rect& area);
    void MakeSwf(PdfDocument& own, std::int32_t index, const std::filesystem::path& swf,
                 bool removeRotation);
    std::filesystem::path ProbeFile(const char* name) const { return ImagesFolder() / name; }
};
