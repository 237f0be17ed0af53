/*
 * Turns the calls made on a drawing device into lines of text that a test can compare. Callbacks
 * such as FillPath and StrokePath read the engine's current graphics state, so a line shows the
 * state at the moment of the call. The lines go through Add, which also counts the drawing calls;
 * IsAborted uses that count to stop after a chosen number. GetText joins the lines, while messages
 * are kept apart in their own list.
 */
#include "tests/testing/RecordingDevice.h"

#include <cstdio>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/document/PdfPath.h"

namespace varolis::testing {

namespace {

std::string Number(double value) {
    char buffer[64];
    // %g keeps six significant digits, so rounding noise does not reach the text: 0.1 + 0.2 prints
    // as 0.3. Negative zero equals 0 and is replaced, which avoids "-0".
    std::snprintf(buffer, sizeof buffer, "%g", value == 0 ? 0.0 : value);
    return buffer;
}

std::string PointText(v5r::Point point) { return Number(point.x) + " " + Number(point.y); }

std::string ColorText(PdfColorSpace* space, const PdfColor& color) {
    // Without a colour space there is nothing to convert with, so the first three components are
    // written raw, under the word "bytes" to tell them from converted colours.
    if (!space) return "bytes " + std::to_string(color[0]) + " " + std::to_string(color[1]) + " " +
                       std::to_string(color[2]);
    const PdfRGB rgb = space->ColorToRGB(color);
    return "rgb " + std::to_string(rgb.red) + " " + std::to_string(rgb.green) + " " + std::to_string(rgb.blue);
}

std::string AlphaText(std::uint8_t transparency) {
    // Zero adds nothing, so a line mentions transparency just when there is some.
    return transparency ? " transparency " + std::to_string(transparency) : std::string();
}

}  // namespace

RecordingDevice::RecordingDevice() = default;

RecordingDevice::~RecordingDevice() { ReleaseEngine(); }

std::string RecordingDevice::PathText(const PdfPath& path) {
    std::string text;
    for (std::size_t i = 0; i < path.GetSubpathCount(); ++i) {
        const PdfPath::Subpath& subpath = path.GetSubpath(i);
        // An empty subpath has no first segment to take the starting point from.
        if (subpath.empty()) continue;
        text += " M " + PointText(subpath.front().start);
        for (const PdfPathSegment& segment : subpath) {
            // A segment counts as a line when its control points sit exactly on its ends: from 0 0
            // with controls 0 0 and 10 0 to 10 0 gives "L 10 0". A straight curve with controls
            // elsewhere is still written as C.
            const bool straight = segment.control1.x == segment.start.x && segment.control1.y == segment.start.y &&
                                  segment.control2.x == segment.end.x && segment.control2.y == segment.end.y;
            if (straight) {
                text += " L " + PointText(segment.end);
            } else {
                text += " C " + PointText(segment.control1) + " " + PointText(segment.control2) + " " +
                        PointText(segment.end);
            }
        }
        if (path.IsClosed(i)) text += " Z";
    }
    return text;
}

void RecordingDevice::Add(std::string line, bool drawing) {
    // Counting comes before the filter, so the abort limit works the same whether or not
    // drawingOnly_ drops the other lines.
    if (drawing) ++drawingCalls_;
    if (!drawing && drawingOnly_) return;
    lines_.push_back(std::move(line));
}

void RecordingDevice::SetClipRect(v5r::Rect rect) {
    Add("clip-rect " + Number(rect.x) + " " + Number(rect.y) + " " + Number(rect.width) + " " + Number(rect.height),
        false);
}

void RecordingDevice::SaveState() { Add("save", false); }

void RecordingDevice::RestoreState() { Add("restore", false); }

// Recorded as drawing, so clips stay in the text under drawingOnly_ and count towards the abort
// limit, unlike SetClipRect.
void RecordingDevice::ClipPath() {
    PdfGraphicsState& state = GetEngine()->GetState();
    if (state.clipPending == 2) {
        Add("clip text", true);
        return;
    }
    Add(std::string("clip ") + (state.clipEvenOdd ? "evenodd" : "nonzero") + PathText(*state.path), true);
}

std::string RecordingDevice::FillColorText() {
    PdfGraphicsState& state = GetEngine()->GetState();
    return ColorText(state.fillSpace, state.fillColor) + AlphaText(state.transparency);
}

std::string RecordingDevice::StrokeColorText() {
    PdfGraphicsState& state = GetEngine()->GetState();
    return ColorText(state.strokeSpace, state.strokeColor) + AlphaText(state.transparency);
}

void RecordingDevice::StrokePath() {
    PdfGraphicsState& state = GetEngine()->GetState();
    Add("stroke " + StrokeColorText() + " width " + Number(state.lineWidth) + PathText(*state.path), true);
}

void RecordingDevice::FillPath() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    if (state.fillPattern) {
        // The line is added before GetPattern is called, so anything that call makes the engine
        // draw on this device is listed after the fill it belongs to.
        Add("fill pattern " + *state.fillPattern + PathText(*state.path), true);
        engine.GetPattern();
        return;
    }
    Add(std::string("fill ") + (state.fillEvenOdd ? "evenodd " : "nonzero ") + FillColorText() +
            PathText(*state.path),
        true);
}

void RecordingDevice::DrawLinkFrame(PdfLink& link) {
    Add("link", true);
    // The base class runs after the "link" line and just on request; whatever it draws through
    // this device then follows that line.
    if (drawLinkFrames_) PdfDevice::DrawLinkFrame(link);
}

void RecordingDevice::DrawImage(PdfImage&, double x, double y) {
    Add("image at " + Number(x) + " " + Number(y), true);
}

void RecordingDevice::DrawImageMask(PdfImage&, double x, double y, std::uint32_t rgb) {
    char colour[16];
    // The mask keeps the low 24 bits, so there are six digits at most and the buffer suffices:
    // 0xff00ff00 gives "#00ff00".
    std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
    Add("image-mask " + std::string(colour) + " at " + Number(x) + " " + Number(y), true);
}

void RecordingDevice::DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                               const std::vector<std::uint32_t>& codes) {
    const PdfGraphicsState& state = GetEngine()->GetState();
    // Mode 1 is stroked text and shows the stroke colour. The other modes show the fill colour,
    // even mode 2, which fills and strokes, and mode 3, which is invisible.
    std::string line = "text " + font.GetName() + " mode " + std::to_string(state.renderMode) + " " +
                       (state.renderMode == 1 ? StrokeColorText() : FillColorText()) + " box " +
                       PointText(box.TopLeft()) + " " + Number(box.width) + " " + Number(box.height) + " glyphs";
    // Codes and positions are paired by index up to the shorter list; code 65 at 10, 20 is written
    // "65@10 20".
    for (std::size_t i = 0; i < positions.size() && i < codes.size(); ++i) {
        line += " " + std::to_string(codes[i]) + "@" + PointText(positions[i]);
    }
    Add(std::move(line), true);
}

void RecordingDevice::BeginPage() {
    PdfDevice::BeginPage();
    Add("begin", false);
}

void RecordingDevice::EndPage() { Add("end", false); }

void RecordingDevice::LogMessage(const char* text) {
    PdfDevice::LogMessage(text);
    // A null text is passed to the base class but not stored, as a string cannot be built from it.
    if (text) log_.emplace_back(text);
}

// A negative limit never aborts. With 3, the answer turns to 1 once the third drawing call is
// counted; with 0 it is 1 from the start.
std::int32_t RecordingDevice::IsAborted() { return abortAfter_ >= 0 && drawingCalls_ >= abortAfter_ ? 1 : 0; }

std::string RecordingDevice::GetText() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return text;
}

void RecordingDevice::Clear() {
    lines_.clear();
    log_.clear();
    // Resetting the count gives the next page the full abort limit again; the limit itself and the
    // filter stay as set.
    drawingCalls_ = 0;
}

}  // namespace varolis::testing
