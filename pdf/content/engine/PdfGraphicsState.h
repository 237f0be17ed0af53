#pragma once
// The graphics state of the content interpreter: the current one of the engine and the copies
// on its save stack. q pushes a full copy; Q copies back only the fields that a restore
// brings back (Assign). Colour spaces and names are not owned: they belong to the engine
// (the device spaces and their names) or to the commands of the list being played.

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColor.h"
#include "pdf/document/PdfMatrix.h"
#include "pdf/document/PdfPath.h"

class PdfCmd;
class PdfColorSpace;

class PdfGraphicsState {
public:
    PdfGraphicsState();
    PdfGraphicsState(const PdfGraphicsState& other);
    PdfGraphicsState& operator=(const PdfGraphicsState&) = delete;
    ~PdfGraphicsState() = default;

    // Back to the initial values of a page or a nested content; the own path is emptied and
    // becomes the current path.
    void Reset();
    // What Q brings back from a saved copy.
    void Assign(const PdfGraphicsState& other);
    // The device width of the user-space line width under the current matrix, as a stroke
    // made now draws it; nothing changes while no width is set.
    void ScaleLineWidth();

    PdfMatrix ctm;
    PdfMatrix textMatrix;
    PdfMatrix textLineMatrix;
    PdfMatrix textRenderMatrix;
    std::string fontName;
    double fontSize = 0;
    // Character and word spacing in thousandths of a text-space unit.
    double charSpacing = 0;
    double wordSpacing = 0;
    // Horizontal scaling as a fraction (1 for 100 per cent).
    double horizontalScaling = 1;
    double leading = 0;
    std::uint16_t renderMode = 0;
    double rise = 0;
    std::int32_t lineStart = 1;
    double textWork[4] = {0, 0, 0, 0};
    std::vector<double> dash;
    double dashPhase = 0;
    std::uint16_t lineJoin = 0;
    std::uint16_t lineCap = 0;
    double miterLimit = 0;
    // Line width in device units, and rounded.
    double lineWidth = 1;
    std::int32_t lineWidthInt = 1;
    // The width set with w, in user space; negative while none is set.
    double userLineWidth = -1;
    std::string renderingIntent = "RelativeColorimetric";
    std::uint16_t flatness = 0;
    PdfColor fillColor;
    PdfColor strokeColor;
    const std::string* fillPattern = nullptr;
    // The pattern that paints strokes, when the stroke colour is a pattern.
    const std::string* strokePattern = nullptr;
    PdfColorSpace* fillSpace = nullptr;
    PdfColorSpace* strokeSpace = nullptr;
    const std::string* fillSpaceName = nullptr;
    const std::string* strokeSpaceName = nullptr;
    // Where path construction appends: the own path, or a painting command's path.
    PdfPath* path = nullptr;
    // Transparency of fills, glyphs and images (/ca) and of strokes (/CA): 0 opaque,
    // 255 invisible.
    std::uint8_t transparency = 0;
    std::uint8_t strokeTransparency = 0;
    // Set while the strips or rings of a shading are painted.
    std::int32_t shadingFill = 0;
    std::int32_t clipPending = 0;
    std::int32_t clipEvenOdd = 0;
    // Working values of the painting code.
    std::int32_t fillEvenOdd = 0;
    PdfCmd* paintingCmd = nullptr;
    PdfPath ownPath;
};
