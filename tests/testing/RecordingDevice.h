#pragma once
// A device that draws nothing and writes each call the interpreter makes as one line of text:
// the operation, then what it reads from the engine (path points in device space, colours as
// RGB, clip rule, line width, and the transparency when it is not 0). Tests compare these lines for
// small content streams.
//
// A fill with a pattern is written as "fill pattern <name>" and the pattern is painted through
// the engine, as the drawing devices do.

#include <string>
#include <vector>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfPath;

namespace varolis::testing {

class RecordingDevice : public PdfDevice {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override { return out = clipBox_; }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = clipBox_; }
    void SetClipRect(v5r::Rect rect) override;
    void SaveState() override;
    void RestoreState() override;
    void ClipPath() override;
    void StrokePath() override;
    void FillPath() override;
    // The image and font operations are written with their device positions; the image and
    // font themselves are not described.
    void PrepareImageKeyed(PdfImage&) override { Add("prepare-image keyed", false); }
    void ReleaseImageKeyed(PdfImage&) override {}
    void DrawImage(PdfImage& image, double x, double y) override;
    void PrepareImage(PdfImage&) override { Add("prepare-image mask", false); }
    void ReleaseImage(PdfImage&) override {}
    void DrawImageMask(PdfImage& image, double x, double y, std::uint32_t rgb) override;
    void InitFont(PdfFont&) override { Add("init-font", false); }
    void ReleaseFont(PdfFont&) override {}
    std::int32_t GetKind() override { return kTextKind; }
    void DrawLinkFrame(PdfLink& link) override;
    // A text run as "text", the font name, the mode, the text colour, the run box and each
    // glyph as code@x y.
    void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                  const std::vector<std::uint32_t>& codes) override;
    void BeginPage() override;
    void EndPage() override;
    void LogMessage(const char* text) override;
    std::int32_t IsAborted() override;
    PdfMatrix GetPageMatrix() override { return pageMatrix_; }

    // The area the device reports as about to be drawn (empty: no limit).
    void SetDeviceClipBox(const v5r::Rect& box) { clipBox_ = box; }
    // Identity unless set: device coordinates are page coordinates.
    void SetPageMatrix(const PdfMatrix& matrix) { pageMatrix_ = matrix; }
    // Link frames are written as "link"; with this on, the base device's frame strokes follow.
    void SetDrawLinkFrames(bool draw) { drawLinkFrames_ = draw; }
    // Leaves out save, restore, begin, end and clip-rect lines.
    void SetDrawingOnly(bool only) { drawingOnly_ = only; }
    // Answers aborted from the given count of drawing calls on.
    void AbortAfter(std::int32_t calls) { abortAfter_ = calls; }

    const std::vector<std::string>& GetLines() const { return lines_; }
    // The lines joined, each ended by a line feed.
    std::string GetText() const;
    // Warnings as they came, whatever the warnings switch.
    const std::vector<std::string>& GetLog() const { return log_; }
    void Clear();

    static std::string PathText(const PdfPath& path);

private:
    void Add(std::string line, bool drawing);
    std::string FillColorText();
    std::string StrokeColorText();

    std::vector<std::string> lines_;
    std::vector<std::string> log_;
    v5r::Rect clipBox_;
    PdfMatrix pageMatrix_;
    bool drawingOnly_ = false;
    bool drawLinkFrames_ = false;
    std::int32_t drawingCalls_ = 0;
    std::int32_t abortAfter_ = -1;
};

}  // namespace varolis::testing
