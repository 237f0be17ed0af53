#pragma once
// The text-showing operators Tj, TJ, ' and ". Each keeps its string (or array) and lays the
// run out against the current graphics state: the font through the device's font cache, the
// text rendering matrix, every glyph's offset along the line, the advance and the boxes. A
// render draws the run through the device and moves the text matrix past it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"
#include "pdf/document/PdfPath.h"
#include "support/core/Rect.h"

class PdfDirectObj;
class PdfFont;
class PdfGraphicsState;

class PdfCmd_Text : public PdfCmd {
public:
    PdfCmd_Text();
    ~PdfCmd_Text() override;

    void Render() override;

    // Lays the run out against the current graphics state; false when there is no font yet.
    bool Layout();
    // Empties the glyph lists of the last drawing.
    void ClearGlyphs();

    // The results of the last layout.
    PdfFont* GetFont() const { return font_; }
    const v5r::Rect& GetBounds() const { return bounds_; }
    const PdfPath& GetBaselineBox() const { return baselineBox_; }
    const PdfMatrix& GetTextRenderMatrix() const { return matrix_; }
    // The run's advance in glyph units (thousandths of the font size).
    double GetAdvance() const { return advance_; }
    std::size_t GetGlyphCount() const { return codes_.size(); }
    // The glyphs' device positions and codes, as the device got them.
    const std::vector<v5r::Point>& GetPositions() const { return positions_; }
    const std::vector<std::uint32_t>& GetCodes() const { return codes_; }
    // The device position of every glyph's origin, through the text rendering matrix.
    std::vector<v5r::Point> GetGlyphOrigins() const;
    // The code at a position of a text: one byte, or two big-endian for a two-byte font (a
    // missing second byte reads as 0).
    std::uint32_t GetCharCode(const std::string& text, std::size_t position) const;

protected:
    // One element of the run: a string of codes, or an adjustment in glyph units.
    struct Piece {
        bool isText = true;
        std::string text;
        double adjustment = 0;
    };

    // The text of a string operand: a hex string's decoded bytes, else the text as read.
    static std::string StringOperand(PdfDirectObj& operand);
    // Writes text as a literal string with the content writer's escapes.
    static void WriteEscaped(std::ostream& out, const std::string& text);

    void SetPieces(std::vector<Piece> pieces) { pieces_ = std::move(pieces); }
    // A command of the same kind with the same run, for the fill of fill-and-stroke text.
    virtual std::unique_ptr<PdfCmd_Text> MakeCompanion() const = 0;

private:
    // Whether the state differs from the one of the last layout.
    bool NeedsLayout(const PdfMatrix& matrix) const;
    void LayOutIfNeeded(const PdfMatrix& matrix);
    void LayOutPieces(double size);
    void ComputeBoxes();
    // Lays the run out for its paint mode (the companion too for fill and stroke).
    void Prepare(std::uint16_t paint);
    void DrawVisible(std::uint16_t mode, std::uint16_t clip, std::uint16_t paint);
    // Hands the run to the device with the rendering mode set to mode.
    void DrawInMode(std::uint16_t mode);
    void ClipToRun(bool pattern);
    void AdvanceTextMatrix(PdfGraphicsState& state) const;

    std::vector<Piece> pieces_;
    std::vector<double> offsets_;
    std::vector<std::uint32_t> codes_;
    std::vector<v5r::Point> positions_;
    v5r::Rect bounds_;
    PdfPath baselineBox_;
    PdfMatrix matrix_;
    std::string fontName_;
    std::uint16_t mode_ = 0;
    double lineWidth_ = 0;
    double wordSpacing_ = 0;
    double charSpacing_ = 0;
    double advance_ = 0;
    PdfFont* font_ = nullptr;
    bool notDrawn_ = false;
    std::unique_ptr<PdfCmd_Text> companion_;
};

class PdfCmd_Tj : public PdfCmd_Text {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 50; }
    void SetEngineAndText(PdfEngine* engine, std::string text);
    const std::string& GetText() const { return text_; }

protected:
    void TakeString(PdfOperands& operands);
    void WriteString(std::ostream& out);
    std::unique_ptr<PdfCmd_Text> MakeCompanion() const override;

private:
    std::string text_;
};

class PdfCmd_tick : public PdfCmd_Tj {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 52; }
};

class PdfCmd_quote : public PdfCmd_tick {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 53; }

private:
    double wordSpacing_ = 0;
    double charSpacing_ = 0;
};

class PdfCmd_TJ : public PdfCmd_Text {
public:
    PdfCmd_TJ();
    ~PdfCmd_TJ() override;
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 51; }
    void SetEngineAndArray(PdfEngine* engine, const PdfDirectObj& array);

protected:
    std::unique_ptr<PdfCmd_Text> MakeCompanion() const override;

private:
    void TakePieces();

    std::unique_ptr<PdfDirectObj> array_;
};
