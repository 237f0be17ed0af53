#pragma once
// What the Flash 1.x and 2.x devices share: per page one wrapper page (its style part opened
// at BeginPage, its body part written at EndPage, joined into the page file), "blank.gif" for
// the link elements, the template folders of the generation, and the page's Flash files.

#include <cstdint>
#include <filesystem>
#include <string>

#include "export/PdfDevice_Convert.h"
#include "support/core/Rect.h"

class PdfDevice_SWF_Paged : public PdfDevice_Convert {
public:
    explicit PdfDevice_SWF_Paged(std::int32_t version);
    ~PdfDevice_SWF_Paged() override;

    void ConvertPage(std::int32_t& pageIndex, bool firstPage) override;

    void BeginPage() override;
    void EndPage() override;

    bool IsSpread() const { return spread_; }
    const std::filesystem::path& GetSwfPath() const { return swfPath_; }
    const std::filesystem::path& GetRightSwfPath() const { return rightSwfPath_; }
    const std::filesystem::path& GetPageFilePath() const { return pageFile_; }
    const ZoomSteps& GetZoomSteps() const { return steps_; }

    // Writes the 58-byte transparent GIF that the link elements stretch.
    static void WriteBlankGif(const std::filesystem::path& path);

protected:
    // The zoom to render at and the ratios written into the page.
    virtual double ComputeZoom(PdfPage& page) = 0;
    // Whether this page copies the templates.
    virtual bool CopiesTemplates() const = 0;
    // The Flash files of the page: the names are set, the files made at BeginPage (1.x) or
    // EndPage (2.x).
    virtual void NameSwfFiles() = 0;
    virtual void MakeSwfFilesAtBegin() {}
    virtual void MakeSwfFilesAtEnd() {}
    // The flash variables' preload term.
    virtual std::string PreloadTerm() const = 0;
    // Width and height of a single page written into the flash variables.
    virtual v5r::Rect FlashBox() const;
    std::string FileLabelOf(std::int32_t index) const { return FileLabel(index, false); }
    std::filesystem::path ImagesFolder() const { return HtmlFolder() / "images"; }
    std::int32_t PageIndex() const { return pageIndex_; }
    PdfPage* Page() const { return page_; }

    ZoomSteps steps_;
    std::filesystem::path swfPath_;
    std::filesystem::path rightSwfPath_;

private:
    void CopyTemplates();
    std::string FlashVariables() const;
    // The page box mapped to device pixels at the export zoom.
    v5r::Rect DeviceBox(PdfPage& page);

    std::int32_t version_;
    std::int32_t pageIndex_ = 0;
    bool spread_ = false;
    double zoom_ = 1;
    std::string pageLabel_;
    std::filesystem::path pageFile_;
    std::string stylePart_;
    std::string bodyPart_;
};
