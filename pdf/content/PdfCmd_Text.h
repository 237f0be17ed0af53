#pragma once
// The text-showing operators Tj, TJ, ' and ", operand side. Showing needs the fonts, which
// are not built yet: these commands keep and write back their operands, and ' and " make
// their state changes (next line; word and character spacing), but draw and advance nothing.

#include <memory>
#include <string>

#include "pdf/content/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDirectObj;

class PdfCmd_Text : public PdfCmd {
public:
    // The run's device bounding box of the last layout.
    const v5r::Rect& GetBounds() const { return bounds_; }

protected:
    // The text of a string operand: a hex string's decoded bytes, else the text as read.
    static std::string StringOperand(PdfDirectObj& operand);
    // Writes text as a literal string with the content writer's escapes.
    static void WriteEscaped(std::ostream& out, const std::string& text);

private:
    v5r::Rect bounds_;
};

class PdfCmd_Tj : public PdfCmd_Text {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 50; }
    void SetEngineAndText(PdfEngine* engine, std::string text);
    const std::string& GetText() const { return text_; }

protected:
    void TakeString(PdfOperands& operands);
    void WriteString(std::ostream& out);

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
    void Render() override {}
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 51; }
    void SetEngineAndArray(PdfEngine* engine, const PdfDirectObj& array);

private:
    std::unique_ptr<PdfDirectObj> array_;
};
