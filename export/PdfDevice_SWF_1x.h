#pragma once
// The Flash 1.x web edition: per page one Flash file (two for a spread) made at BeginPage,
// rendered at 1440 pixels on the page's longer side, and a version 1 wrapper page.

#include "export/PdfDevice_SWF_Paged.h"

class PdfDevice_SWF_1x : public PdfDevice_SWF_Paged {
public:
    static constexpr double kBasePixels = 1440;
    static constexpr double kPortraitFactor = 0.672;
    static constexpr std::int32_t kSwfQuality = 25;

    PdfDevice_SWF_1x() : PdfDevice_SWF_Paged(1) {}
    ~PdfDevice_SWF_1x() override { ReleaseEngine(); }

    // Ignores the first-page flag: the templates are copied at every page.
    void ConvertPage(std::int32_t& pageIndex, bool) override {
        PdfDevice_SWF_Paged::ConvertPage(pageIndex, false);
    }
    void DrawImage(PdfImage& image, double x, double y) override;

protected:
    double ComputeZoom(PdfPage& page) override;
    bool CopiesTemplates() const override { return true; }
    void NameSwfFiles() override;
    void MakeSwfFilesAtBegin() override;
    std::string PreloadTerm() const override;
};
