#pragma once
// The font cache of one device: the PdfFont of the engine's current font, made on first use
// and kept, per document, font object, text rendering matrix, rendering mode and stroke width,
// while some page view uses it. Used on the thread that renders the device; not locked.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class PdfDevice;
class PdfDirectObj;
class PdfEngine;
class PdfFont;
class PdfMatrix;

class PdfFontMgr {
public:
    // When a new font makes the cache this large, one font no view uses is let go.
    static constexpr std::size_t kTrimSize = 101;

    explicit PdfFontMgr(PdfDevice& device);
    PdfFontMgr(const PdfFontMgr&) = delete;
    PdfFontMgr& operator=(const PdfFontMgr&) = delete;
    // Deletes the fonts without calling the device: a device that holds font handles clears
    // the manager in its own destructor.
    ~PdfFontMgr();

    // The font of the engine's current font name and size, or null while its objects are
    // still loading (the engine's retry flag is raised then). Throws "PdfFontMgr::GetFont()"
    // when the name is not in the /Font resources.
    PdfFont* GetFont(PdfEngine& engine);
    // Takes a view off every font and lets go the fonts no view uses any more.
    void ReleaseView(std::int32_t viewId);
    // Frees every font's device handle; the device builds them again on demand.
    void ReleaseDeviceFonts();
    // Releases and deletes every font.
    void Clear();
    std::size_t GetFontCount() const { return fonts_.size(); }

    // The matrix from glyph units (thousandths of the font size) to device space.
    static PdfMatrix TextRenderMatrix(PdfEngine& engine);

private:
    PdfFont* MakeFont(PdfEngine& engine, PdfDirectObj& dict, const PdfMatrix& matrix,
                      std::int32_t mode, double strokeWidth, const std::string& key);
    bool PartsStillLoading(PdfEngine& engine, PdfDirectObj& dict);
    void Trim();

    PdfDevice& device_;
    std::map<std::string, std::unique_ptr<PdfFont>> fonts_;
};
