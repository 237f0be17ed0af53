#pragma once
// Base of the web-edition devices. The section's export run constructs one device, configures
// it, has it convert the pages one by one and reads its warnings after each page. The devices
// draw nothing: the interpreter's pass over a page brings BeginPage and EndPage, in which they
// write their files, and the interpreter's warnings about the content.
//
// A device is used by one thread, the thread of the export run; it has no locks of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "export/PdfClipKeepingDevice.h"
#include "export/ZoomSteps.h"

class PdfDevice_for_DType_Image;
class PdfDocument;
class PdfPage;

class PdfDevice_Convert : public PdfClipKeepingDevice {
public:
    // Above this size a page's Flash file is reported as large.
    static constexpr std::uintmax_t kLargeSwfBytes = 307200;
    // The render flag of every off-screen render of the devices: the page views stay as they
    // are.
    static constexpr std::uint16_t kRenderNoViewUpdate = 32;

    struct Names {
        std::string first;
        std::string second;
        std::string third;
        std::int32_t number = 0;
    };

    PdfDevice_Convert();
    ~PdfDevice_Convert() override;

    virtual void SetZoomSizes(const ZoomSizes& sizes) { zoomSizes_ = sizes; }
    // A cap on the zoom ratios; 0 caps nothing.
    virtual void SetMaxZoom(double maxZoom) { maxZoom_ = maxZoom; }
    virtual void SetNames(const Names& names) { names_ = names; }
    virtual void SetTemplatesFolder(const std::string& folder) { templatesFolder_ = folder; }
    // Stored normalised: "." and ".." steps resolved.
    virtual void SetOutputFolder(const std::string& folder);
    // The published edition ("html", ".asp" pages) for 1, the preview edition for any other.
    virtual void SetPublishMode(std::int32_t mode) { publish_ = mode == 1; }
    // The document whose pages are converted; neither owned nor closed by the device.
    virtual void SetDocument(PdfDocument* document) { document_ = document; }
    // Converts the page at the index; a device may move the index past the pages it used.
    // Throws on failure.
    virtual void ConvertPage(std::int32_t& pageIndex, bool firstPage) = 0;
    virtual std::int32_t GetMissingImageCount() { return missingImages_; }

    // The keyed preparation gives the image a private copy of its RGB pixels; its release
    // frees it.
    void PrepareImageKeyed(PdfImage& image) override;
    void ReleaseImageKeyed(PdfImage& image) override;

    const std::string& GetOutputFolder() const { return outputFolder_; }
    const std::string& GetTemplatesFolder() const { return templatesFolder_; }
    bool IsPublishMode() const { return publish_; }
    // "html/" or "html preview pages/" under the output folder.
    std::filesystem::path HtmlFolder() const;
    // ".asp" or ".htm".
    std::string PageExtension() const { return publish_ ? ".asp" : ".htm"; }
    // "../../../" or "./".
    std::string RelativePrefix() const { return publish_ ? "../../../" : "./"; }

    // The folder current when the program started, under which the default templates lie.
    static const std::filesystem::path& StartFolder();

protected:
    // Sets the zoom and origin (0, 0), attaches the page and renders it: the interpreter calls
    // BeginPage, walks the content and calls EndPage, while page_ is the page. The page is
    // detached and page_ cleared again, also when the render throws.
    void RenderAttached(PdfPage& page, double zoom);
    // The zoom steps of the page (of a spread's left half).
    ZoomSteps ComputeZoomSteps(PdfPage& page) const;
    // The page box in page units: of a spread, its left half.
    static v5r::Rect ZoomBox(PdfPage& page);
    // Logs "Large SWF file generated" when the file exists and is larger than the limit;
    // answers whether it is.
    bool CheckSwfSize(const std::filesystem::path& swf);
    // Makes the folder with its parents. Throws PublishFailure naming the folder when it cannot
    // be made or something else stands at its path.
    static void CreateFolder(const std::filesystem::path& folder);
    // Copies a template folder; false when the copy was incomplete or the folder is missing.
    bool CopyTemplate(const std::string& name, const std::filesystem::path& target) const;
    // Opens the private document on the section's file, single pages.
    PdfDocument& OpenPrivateDocument();
    // Writes the page or a region of it as a Flash file through the outside converter.
    // Throws PublishFailure with the converter's report when no file was made.
    void ExportSwf(PdfDocument& document, std::int32_t index, const std::filesystem::path& swf,
                   const v5r::Rect& region, std::int32_t quality, bool removeRotation);
    // True when the Flash file of an earlier run may stand: it exists and is not older than
    // the section's PDF file.
    bool IsSwfCurrent(const std::filesystem::path& swf) const;
    // Renders the page (or the area, page units, when not empty) at the zoom through an
    // off-screen image device with the device's knockout, link text colour and warnings
    // switch; the device holds the result image and the warnings of the render.
    std::unique_ptr<PdfDevice_for_DType_Image> RenderImage(PdfPage& page, double zoom,
                                                           bool honourRotation,
                                                           const v5r::Rect& area = {});
    // Counts the warnings another device logged as this device's own, for a device whose
    // page is drawn by that one.
    void TakeWarnings(const PdfDevice& renderer);
    // Writes the image's RGB pixels as a JPEG file, replacing the file only by a whole new
    // one. Throws PublishFailure naming the file when it cannot be written.
    static void WriteJpeg(PdfImage& image, const std::filesystem::path& path,
                          std::int32_t quality);
    // The page's label with leading blanks removed.
    std::string PageLabel(std::int32_t index) const;
    // The label text as a file name: one path step, never leaving its folder.
    std::string FileLabel(std::int32_t index, bool spread) const;

    PdfDocument* document_ = nullptr;
    std::unique_ptr<PdfDocument> private_;
    std::string outputFolder_;
    ZoomSizes zoomSizes_;
    double maxZoom_ = 0;
    bool publish_ = true;
    std::string templatesFolder_;
    Names names_;
    bool firstPage_ = false;
    std::int32_t missingImages_ = 0;
    // The page being converted, during RenderAttached only.
    PdfPage* page_ = nullptr;
};
