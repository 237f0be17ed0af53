#pragma once
// Base of the output devices. The content interpreter never draws: it drives a device through
// these operations, and the page model attaches devices to page views.
//
// This header lies in the interpreter's layer so that the interpreter and the page model can
// call it; the concrete devices live in the devices' layer above and derive from it. A device
// is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColor.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfBead;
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

    // One rectangle of a highlight list, in page space. Transparency 0 is opaque, 255
    // invisible; an outlined record is stroked with its pen width, a filled one tinted.
    struct Highlight {
        v5r::Rect rect;
        PdfRGB color;
        std::uint8_t transparency = kHighlightTransparency;
        std::int32_t penWidth = 0;
        std::int32_t outline = 0;
    };
    static constexpr std::uint8_t kHighlightTransparency = 162;
    static constexpr std::int32_t kHighlightPenWidth = 12;

    PdfDevice();
    PdfDevice(const PdfDevice&) = delete;
    PdfDevice& operator=(const PdfDevice&) = delete;
    virtual ~PdfDevice();

    // Detaches the page, gives every font's device handle back through ReleaseFont and deletes
    // the font manager, the engine (its commands hand their images' device data back through
    // ReleaseImageKeyed), the default colour space, the lists and the warning counts. Each
    // device class's destructor calls it first, while the object still has that class, so
    // that no callback reaches a half-destroyed device; a second call finds nothing to do.
    // The device cannot render afterwards.
    void ReleaseEngine();

    // The whole drawing area in device pixels.
    virtual v5r::Rect& GetDeviceRect(v5r::Rect& out) = 0;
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
    // Paints, inside the clip and within area (device space), each pixel whose centre colorAt
    // gives a colour for; false when the device draws shapes only and painted nothing.
    virtual bool PaintPixels(const v5r::Rect& /*area*/,
                             const std::function<bool(double, double, PdfRGB&)>& /*colorAt*/) {
        return false;
    }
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
    // Strokes the frame or underline of one link in the colour of its action, by the style
    // for links inside or outside article beads.
    virtual void DrawLinkFrame(PdfLink& link);
    // The colour of a link's frame by its action kind.
    static PdfRGB LinkFrameColor(std::int32_t action);
    // Paint the highlight, search-hit and page-highlight lists over what was drawn; once per
    // pass.
    virtual void DrawHighlights();
    virtual void DrawSearchHits();
    virtual void DrawPageHighlights();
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
    // Capability queries: 0 here, 1 for devices that paint pixels.
    virtual std::int32_t IsPixelDevice() { return 0; }
    virtual std::int32_t CanRenderGroups() { return 0; }

    // Detaches the previous page, registers the device with the new page's view and binds the
    // engine to it (unless it is bound to a page of that view id already); null only detaches.
    virtual void AttachPage(PdfView* page);
    // Takes the device off the attached page's list of devices and forgets the page.
    virtual void DetachPage();
    PdfView* GetPage() const { return page_; }

    // Renders the attached page through the engine with the device's render flags.
    virtual void Render(std::uint16_t flags);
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
    v5r::Point PageToDevicePoint(v5r::Point point);
    v5r::Point DeviceToPagePoint(v5r::Point point);
    // The bounding rectangle of the mapped corners.
    v5r::Rect PageToDeviceRect(const v5r::Rect& rect);
    v5r::Rect DeviceToPageRect(const v5r::Rect& rect);
    // The device position of the page's origin after the page matrix and zoom. A change (and
    // only a change) of zoom or origin marks the engine's matrix stale and hands the new
    // page-to-device matrix to the attached page's view. Devices with a layer that follows
    // the page (the interactive devices) override both and call these.
    virtual void SetOrigin(double x, double y);
    virtual void SetZoom(double zoom);
    double GetZoom() const { return zoom_; }
    double GetOriginX() const { return originX_; }
    double GetOriginY() const { return originY_; }
    // Off lays pages out unrotated (their /Rotate ignored); on at construction.
    void SetHonourPageRotation(std::int32_t honour);
    std::int32_t GetHonourPageRotation() const { return honourRotation_; }

    // Link frame styles inside and outside article beads: '.' none, '0' an underline, any
    // other a full frame. An outside style of '-' takes the inside one.
    void SetLinkFrameStyle(char inside, char outside);
    char GetLinkFrameStyle(bool insideBead) const {
        return insideBead ? insideStyle_ : outsideStyle_;
    }
    // With the switch on, the raster devices tint everything outside the page's knockout
    // beads with the colour at the end of a page.
    void SetKnockout(std::int32_t on, PdfRGB color);
    std::int32_t GetKnockout() const { return knockout_; }
    PdfRGB GetKnockoutColor() const { return knockoutColor_; }
    // Options of the page control; bit 0 snaps paths to whole pixels in the raster devices.
    void SetRenderOptions(std::uint32_t options) { renderOptions_ = options; }
    std::uint32_t GetRenderOptions() const { return renderOptions_; }

    // The highlight lists. Each keeps its records unique by rectangle and outline flag;
    // attaching a page empties the highlights and search hits, not the page highlights.
    // A from-device rectangle or point is mapped to page space first.
    void AddHighlightRect(v5r::Rect rect, PdfRGB color, bool fromDevice);
    // Highlights the first bead under the point (all zero when none).
    void AddBeadHighlightAt(v5r::Point point, PdfRGB color, bool fromDevice, std::int32_t outline);
    // Highlights the bead under the rectangle's centre when their heights match within 2,
    // else the rectangle itself filled (and the bead too when it is a display ad).
    void AddBeadHighlightRect(v5r::Rect rect, PdfRGB color, bool fromDevice, std::int32_t outline);
    // Only rectangles whose centre lies in an article bead are kept.
    void AddSearchHitRect(const v5r::Rect& pageRect, PdfRGB color);
    void AddPageHighlightRect(const v5r::Rect& deviceRect, PdfRGB color);
    // The page rectangle of the n-th highlight; all zero outside the list.
    v5r::Rect GetHighlightRect(std::int32_t n) const;
    const std::vector<Highlight>& GetHighlights() const { return highlights_.records; }
    const std::vector<Highlight>& GetSearchHits() const { return searchHits_.records; }
    const std::vector<Highlight>& GetPageHighlights() const { return pageHighlights_.records; }
    void ClearHighlights() { highlights_.Clear(); }
    void ClearSearchHits() { searchHits_.Clear(); }
    void ClearPageHighlights() { pageHighlights_.Clear(); }
    // Removes the search hits overlapping the page rectangle and appends their device
    // rectangles to out, in list order.
    void TakeSearchHitsInRect(const v5r::Rect& pageRect, std::vector<v5r::Rect>& out);
    // Nonzero sends the warnings of the interpreter, operators and images to LogMessage.
    std::int32_t GetWarnings() const { return warnings_; }
    void SetWarnings(std::int32_t warnings) { warnings_ = warnings; }
    // How often a warning text came this page; 0 when never.
    std::int32_t GetMessageCount(const std::string& text) const;
    std::size_t GetDistinctMessageCount() const { return messages_.size(); }
    // Every warning text of the current page with its count, ascending by text.
    const std::map<std::string, std::int32_t>& GetMessageCounts() const { return messages_; }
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
    struct HighlightList {
        std::vector<Highlight> records;
        std::set<std::string> keys;
        // False when a record of the same key is there already.
        bool Add(const Highlight& record);
        void Clear();
    };

    void ComputePageMatrix();
    PdfMatrix ZoomOriginMatrix() const;
    void MatrixChanged();
    // The engine's DeviceRGB space; the device's own while no page is bound.
    PdfColorSpace* RGBSpace();
    // The bead under a page point of the attached page, or null.
    PdfBead* BeadAt(v5r::Point point);
    // The graphics state's current path becomes the closed integer box of a device rectangle.
    void SetIntegerBoxPath(const v5r::Rect& deviceRect);
    void StrokeLine(v5r::Point from, v5r::Point to);
    void OutlineHighlight(const Highlight& record);
    void FillHighlight(const Highlight& record);
    void FillHighlights(const HighlightList& list);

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
    std::int32_t honourRotation_ = 1;
    char insideStyle_ = '-';
    char outsideStyle_ = '-';
    std::int32_t knockout_ = 0;
    PdfRGB knockoutColor_;
    std::uint32_t renderOptions_ = 0;
    HighlightList highlights_;
    HighlightList searchHits_;
    HighlightList pageHighlights_;
    std::int32_t substituteOnly_ = 0;
    std::int32_t linkText_ = 0;
    std::uint32_t linkTextColor_ = 0;
};
