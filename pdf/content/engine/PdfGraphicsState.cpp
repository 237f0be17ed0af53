/*
 * Keeps one graphics state consistent while it is copied, restored, reset and rescaled. The path
 * pointer aims either at the state's own path or at one held elsewhere, so copying and Assign both
 * re-aim it instead of taking the address over. ScaleLineWidth derives the two device widths from
 * userLineWidth and ctm, and has to run again after either of them changes.
 */
#include "pdf/content/engine/PdfGraphicsState.h"

#include <cmath>

// Only the address of ownPath is taken here, so it does not matter that ownPath is declared, and
// thus constructed, after path.
PdfGraphicsState::PdfGraphicsState() : path(&ownPath) {}

PdfGraphicsState::PdfGraphicsState(const PdfGraphicsState& other)
    : ctm(other.ctm),
      textMatrix(other.textMatrix),
      textLineMatrix(other.textLineMatrix),
      textRenderMatrix(other.textRenderMatrix),
      fontName(other.fontName),
      fontSize(other.fontSize),
      charSpacing(other.charSpacing),
      wordSpacing(other.wordSpacing),
      horizontalScaling(other.horizontalScaling),
      leading(other.leading),
      renderMode(other.renderMode),
      rise(other.rise),
      lineStart(other.lineStart),
      dash(other.dash),
      dashPhase(other.dashPhase),
      lineJoin(other.lineJoin),
      lineCap(other.lineCap),
      miterLimit(other.miterLimit),
      lineWidth(other.lineWidth),
      lineWidthInt(other.lineWidthInt),
      userLineWidth(other.userLineWidth),
      renderingIntent(other.renderingIntent),
      flatness(other.flatness),
      fillColor(other.fillColor),
      strokeColor(other.strokeColor),
      fillPattern(other.fillPattern),
      fillSpace(other.fillSpace),
      strokeSpace(other.strokeSpace),
      fillSpaceName(other.fillSpaceName),
      strokeSpaceName(other.strokeSpaceName),
      transparency(other.transparency),
      strokeTransparency(other.strokeTransparency),
      shadingFill(other.shadingFill),
      clipPending(other.clipPending),
      clipEvenOdd(other.clipEvenOdd),
      fillEvenOdd(other.fillEvenOdd),
      paintingCmd(other.paintingCmd),
      ownPath(other.ownPath) {
    for (int i = 0; i < 4; ++i) textWork[i] = other.textWork[i];
    // A copy never points into the state it was copied from, which may go first.
    path = other.path == &other.ownPath ? &ownPath : other.path;
}

void PdfGraphicsState::Reset() {
    ctm.SetIdentity();
    fontName.clear();
    fontSize = 0;
    charSpacing = 0;
    wordSpacing = 0;
    horizontalScaling = 1;
    leading = 0;
    renderMode = 0;
    rise = 0;
    lineStart = 1;
    dash.clear();
    dashPhase = 0;
    lineJoin = 0;
    lineCap = 0;
    miterLimit = 0;
    lineWidth = 1;
    lineWidthInt = 1;
    // A negative width marks that none is set, so ScaleLineWidth leaves the device widths of 1
    // alone.
    userLineWidth = -1;
    renderingIntent = "RelativeColorimetric";
    flatness = 0;
    fillColor = PdfColor();
    strokeColor = PdfColor();
    fillPattern = nullptr;
    strokePattern = nullptr;
    fillSpace = nullptr;
    strokeSpace = nullptr;
    fillSpaceName = nullptr;
    strokeSpaceName = nullptr;
    // Only the own path is emptied; a path held elsewhere is just let go of.
    ownPath.Clear();
    path = &ownPath;
    transparency = 0;
    strokeTransparency = 0;
    shadingFill = 0;
    clipPending = 0;
    clipEvenOdd = 0;
}

// The text matrices, lineStart, textWork, fillEvenOdd, paintingCmd and the contents of ownPath
// stay those of the current state.
void PdfGraphicsState::Assign(const PdfGraphicsState& other) {
    ctm = other.ctm;
    fontName = other.fontName;
    fontSize = other.fontSize;
    charSpacing = other.charSpacing;
    wordSpacing = other.wordSpacing;
    horizontalScaling = other.horizontalScaling;
    leading = other.leading;
    renderMode = other.renderMode;
    rise = other.rise;
    dash = other.dash;
    dashPhase = other.dashPhase;
    lineJoin = other.lineJoin;
    lineCap = other.lineCap;
    miterLimit = other.miterLimit;
    lineWidth = other.lineWidth;
    lineWidthInt = other.lineWidthInt;
    userLineWidth = other.userLineWidth;
    renderingIntent = other.renderingIntent;
    flatness = other.flatness;
    fillColor = other.fillColor;
    strokeColor = other.strokeColor;
    fillPattern = other.fillPattern;
    strokePattern = other.strokePattern;
    fillSpace = other.fillSpace;
    strokeSpace = other.strokeSpace;
    fillSpaceName = other.fillSpaceName;
    strokeSpaceName = other.strokeSpaceName;
    path = other.path == &other.ownPath ? &ownPath : other.path;
    transparency = other.transparency;
    strokeTransparency = other.strokeTransparency;
    shadingFill = other.shadingFill;
    clipPending = other.clipPending;
    clipEvenOdd = other.clipEvenOdd;
}

// Measures the image of a horizontal segment of the user width, so translation cancels out and
// only the scale along the x axis counts: width 2 under a horizontal scale of 3 maps to a segment
// of length 6.
void PdfGraphicsState::ScaleLineWidth() {
    if (userLineWidth < 0) return;
    const v5r::Point origin = ctm.TransformPoint({0, 0});
    const v5r::Point end = ctm.TransformPoint({userLineWidth, 0});
    double width = std::hypot(end.x - origin.x, end.y - origin.y);
    if (!std::isfinite(width)) width = 0;
    // Thin lines are raised to one device unit, so 0.4 becomes 1, while an exact 0 stays 0.
    if (width > 0 && width < 1) width = 1;
    lineWidth = width;
    // Rounds to the nearest integer, 2.6 becoming 3; the cap keeps the conversion to 32 bits
    // defined for huge widths.
    lineWidthInt = static_cast<std::int32_t>(std::fabs(std::fmin(width + 0.5, 2147483647.0)));
}
