#pragma once
// Base of the output devices. The content interpreter never draws: it drives a device through
// these operations, and the page model attaches devices to page views.
//
// This header lies in the interpreter's layer so that the interpreter and the page model can
// call it; the concrete devices live in the devices' layer above and derive from it. A device
// is used by one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfCmd;
class PdfColorSpace;
class PdfDirectObj;
class PdfEngine;
class PdfFont;
class PdfFontMgr;
class PdfImage;
class PdfLink;
class PdfView;

class PdfDevice {
public:
    // Kinds answered by GetKind.
    static constexpr std::int32_t kRasterKind = 38;
    static constexpr std::int32_t kTextKind = 39;

    PdfDevice();
    PdfDevice(const PdfDevice&) = delete;
    PdfDevice& operator=(const PdfDevice&) = delete;
    virtual ~PdfDevice();

    // The area about to be drawn in device pixels; zero width and height mean no limit.
    virtual v5r::Rect& GetClipBox(v5r::Rect& out) = 0;
    // Limits all further drawing of the page to a rectangle in device pixels.
    virtual void SetClipRect(v5r::Rect rect) = 0;
    // Called after every push and pop of the interpreter's save stack.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    // Clip to, stroke and fill the interpreter's current path.
    virtual void ClipPath() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;

    // Converts a transformed image that is not a mask into the device's own form (samples
    // matching the image's colour key marked) and attaches it to the image as device data.
    virtual void PrepareImageKeyed(PdfImage& image) = 0;
    // Frees the device data either prepare operation attached and clears it on the image.
    virtual void ReleaseImageKeyed(PdfImage& image) = 0;
    // Draws a prepared image with its top-left corner at a device position, inside the clip.
    virtual void DrawImage(PdfImage& image, double x, double y) = 0;
    // Converts a one-channel image (a transformed mask, or an 8-bit glyph coverage) into the
    // device's own form; the image's source buffer may be freed afterwards.
    virtual void PrepareImage(PdfImage& image) = 0;
    virtual void ReleaseImage(PdfImage& image) = 0;
    // Paints the marked samples of an image made by PrepareImage in a colour: red in the low
    // byte, then green, then blue.
    virtual void DrawImageMask(PdfImage& image, double x, double y, std::uint32_t rgb) = 0;
    // Readies the device's handle of a font, and frees it.
    virtual void InitFont(PdfFont& font) = 0;
    virtual void ReleaseFont(PdfFont& font) = 0;
    // Draws one glyph at a device position in the current text colour.
    virtual void DrawGlyph(PdfFont&, std::int32_t, double, double) {}
    // A new glyph image of one code of a font with a device handle (8-bit coverage, with its
    // origin offset), owned by the caller; the base has none.
    virtual PdfImage* GetGlyphImage(PdfFont&, std::int32_t) { return nullptr; }
    // One text run: its device box, the device position of each glyph and the codes. The
    // base draws each glyph through PdfFont::DrawChar; text devices record the run.
    virtual void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                          const std::vector<std::uint32_t>& codes);
    // Renders a command list off screen into a new image owned by the caller; the base has none.
    virtual PdfImage* RenderGroup(std::vector<std::unique_ptr<PdfCmd>>&, const PdfMatrix&, const v5r::Rect&,
                                  PdfDirectObj*) {
        return nullptr;
    }
    virtual std::int32_t GetKind() = 0;
    // Draws the frame of one link.
    virtual void DrawLinkFrames(PdfLink& link) = 0;
    // Tint the first, second and third highlight lists into what was drawn; once per pass.
    virtual void DrawHighlights() {}
    virtual void DrawSearchHits() {}
    virtual void DrawPageHighlights() {}
    // Counts the occurrences of each distinct warning text of the current page.
    virtual void LogMessage(const char* text);
    // Starts a page (the warning counts are emptied) and finishes it.
    virtual void BeginPage();
    virtual void EndPage() {}
    // Called once at the end of a render with the render's outcome.
    virtual void EndRender(std::int32_t) {}
    // Nonzero when the render must stop now.
    virtual std::int32_t IsAborted() { return 0; }

    // The device's output colour space: DeviceRGB, made on first use and owned by the device.
    virtual PdfColorSpace* GetDefaultColorSpace();
    // Rotation and y flip of the attached page (identity without a page).
    virtual PdfMatrix GetPageMatrix() { return pageMatrix_; }

    // Detaches the previous page, registers the device with the new page's view and binds the
    // engine to it (unless it is bound to a page of that view id already); null only detaches.
    virtual void AttachPage(PdfView* page);
    // Takes the device off the attached page's list of devices and forgets the page.
    virtual void DetachPage();
    PdfView* GetPage() const { return page_; }

    // Renders the attached page through the engine with the device's render flags.
    void Render(std::uint16_t flags);
    std::uint16_t GetRenderFlags() const { return flags_; }
    PdfEngine* GetEngine() const { return engine_.get(); }
    // The font of the engine's current font name and size, through the device's font cache;
    // null while its objects are still loading.
    PdfFont* GetCurrentFont();
    PdfFontMgr& GetFontMgr() { return *fontMgr_; }
    // The engine's command list of the attached page.
    std::vector<std::unique_ptr<PdfCmd>>* GetCommands();
    // The page matrix followed by zoom and origin; and its inverse.
    PdfMatrix GetPageToDeviceMatrix();
    PdfMatrix GetDeviceToPageMatrix();
    // The device position of the page's origin after the page matrix and zoom.
    void SetOrigin(double x, double y);

    void SetZoom(double zoom);
    double GetZoom() const { return zoom_; }
    // Nonzero sends the warnings of the interpreter, operators and images to LogMessage.
    std::int32_t GetWarnings() const { return warnings_; }
    void SetWarnings(std::int32_t warnings) { warnings_ = warnings; }
    // How often a warning text came this page; 0 when never.
    std::int32_t GetMessageCount(const std::string& text) const;
    std::size_t GetDistinctMessageCount() const { return messages_.size(); }
    // Nonzero makes InitFont take a substitute face even for fonts with a program.
    std::int32_t GetSubstituteOnly() const { return substituteOnly_; }
    void SetSubstituteOnly(std::int32_t on) { substituteOnly_ = on; }
    // Nonzero colours glyphs that lie over URI links in the link-text colour (red in the low
    // byte, then green, then blue).
    std::int32_t GetLinkText() const { return linkText_; }
    std::uint32_t GetLinkTextColor() const { return linkTextColor_; }
    void SetLinkText(std::int32_t on, std::uint32_t rgb) {
        linkText_ = on;
        linkTextColor_ = rgb;
    }

private:
    void ComputePageMatrix();

    std::unique_ptr<PdfEngine> engine_;
    // Made after the engine and let go before it: its fonts refer to the engine's page.
    std::unique_ptr<PdfFontMgr> fontMgr_;
    std::unique_ptr<PdfColorSpace> defaultSpace_;
    PdfMatrix pageMatrix_;
    double originX_ = 0;
    double originY_ = 0;
    std::uint16_t flags_ = 0;
    PdfView* page_ = nullptr;
    double zoom_ = 1;
    std::int32_t warnings_ = 0;
    std::map<std::string, std::int32_t> messages_;
    std::int32_t substituteOnly_ = 0;
    std::int32_t linkText_ = 0;
    std::uint32_t linkTextColor_ = 0;
};
