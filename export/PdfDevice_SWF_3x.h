#pragma once
// The Flash 3.x web edition: one viewer page from the templates shows the whole section by
// reading XML descriptions. Per page the device writes a JPEG preview, a thumbnail (asked for
// by the section before the page is converted), thumbnails of the web pages the page links
// to, the page's Flash file (through the outside converter) and an XML file of the page and
// its link hotspots; on the first page of a run it copies the viewer templates and writes
// "section.xml", which lists every page of the section.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export/PdfDevice_Convert.h"
#include "support/core/Rect.h"

class PdfDevice_SWF_3x : public PdfDevice_Convert {
public:
    // The book's layout values of the edition.
    struct Layout {
        std::int32_t previewWidth = 800;
        std::int32_t previewHeight = 600;
        std::int32_t previewQuality = 75;
        bool altOnly = false;
        std::int32_t toolBrowserWidth = 0;
        std::int32_t toolBrowserHeight = 0;
        std::int32_t toolWidth = 0;
        std::int32_t toolHeight = 0;
        bool webThumbnails = false;
    };
    struct Colour {
        std::uint8_t red = 255;
        std::uint8_t green = 255;
        std::uint8_t blue = 255;
    };

    static constexpr std::int32_t kThumbnailWidth = 984;
    static constexpr std::int32_t kThumbnailHeight = 584;

    PdfDevice_SWF_3x();
    ~PdfDevice_SWF_3x() override;

    void SetLayout(const Layout& layout) { layout_ = layout; }
    const Layout& GetLayout() const { return layout_; }
    // On: the Flash files are expected in "images" and not made here.
    void SetImagesMode(bool on) { imagesMode_ = on; }
    // The web-page thumbnail tool; empty keeps the document's (the installed adapter).
    void SetWebshotProgram(const std::string& program) { webshotProgram_ = program; }

    void ConvertPage(std::int32_t& pageIndex, bool firstPage) override;
    std::int32_t GetMissingImageCount() override { return 0; }

    // The page's "-TH.jpg" thumbnail, at most 246 by 146 pixels; the html folder goes into
    // folder.
    void RenderThumbnails(PdfPage& page, std::string& folder);
    // The page's ".jpg" preview fitted into width by height.
    void RenderPreview(PdfPage& page, const std::filesystem::path& folder, std::int32_t width,
                       std::int32_t height, std::int32_t quality);
    // Runs the thumbnail tool over the page's web links into folder + "thumb"; a link whose
    // thumbnail the tool did not write is logged and its hotspot names none.
    void WriteUrlThumbnails(PdfPage& page, const std::filesystem::path& folder,
                            std::int32_t browserWidth, std::int32_t browserHeight,
                            std::int32_t width, std::int32_t height);
    // The hotspot element of one link, empty when it gets none.
    std::string MakeHotspot(std::int32_t linkIndex, const v5r::Rect& pageViewRect);
    // The rectangle at zoom 1 of the display ad under a point of the target page.
    v5r::Rect GetDisplayAdRect(std::int32_t targetIndex, v5r::Point point);
    void GetModalPageSize(std::int32_t& width, std::int32_t& height);
    void FindBackgroundColour(PdfDocument& document);
    const Colour& GetBackgroundColour() const { return background_; }
    std::int32_t GetPreviewPixelWidth() const { return previewWidth_; }
    std::int32_t GetPreviewPixelHeight() const { return previewHeight_; }
    const ZoomSteps& GetZoomSteps() const { return zoom_; }

    void BeginPage() override;
    void EndPage() override;

private:
    void CopyTemplates();
    void WriteSectionXml();
    void WritePageXml();
    std::string AttributesLine() const;
    std::string UrlHotspot(PdfLink& link, const v5r::Rect& rect);
    std::string GoToHotspot(PdfLink& link, std::int32_t target, const v5r::Rect& rect);
    // The page's own files: its preview and Flash file names follow its label.
    std::filesystem::path PageFile(const std::string& suffix) const;

    Layout layout_;
    bool imagesMode_ = false;
    std::string webshotProgram_;
    // The web addresses of the page whose thumbnails are in the thumb folder.
    std::set<std::string> thumbnails_;
    // What the thumbnail run of the page has to report; logged once the page's render begins
    // (which empties the page's warnings).
    std::vector<std::string> thumbnailWarnings_;
    std::int32_t pageIndex_ = 0;
    ZoomSteps zoom_;
    std::string pageLabel_;
    std::string fileLabel_;
    std::filesystem::path swfPath_;
    bool largeSwf_ = false;
    std::int32_t previewWidth_ = 0;
    std::int32_t previewHeight_ = 0;
    Colour background_;
};
