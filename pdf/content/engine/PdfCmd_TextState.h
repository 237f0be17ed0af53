#pragma once
// The text object, text state and text positioning operators: BT, ET, Tc, Tw, Tz, TL, Ts, Tr,
// Tf, Td, TD, Tm and T*. Each keeps its operands as read and writes them back unchanged.

#include <string>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"

class PdfGraphicsState;

// Operators without operands.
template <std::int32_t Type>
class PdfCmd_TextMark : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
};

using PdfCmd_BT = PdfCmd_TextMark<44>;
using PdfCmd_ET = PdfCmd_TextMark<45>;
using PdfCmd_T1 = PdfCmd_TextMark<49>;

// Operators with numbers only (Tc, Tw, Tz, TL, Ts, Tr, Td, TD, Tm).
template <std::int32_t Type, int Count>
class PdfCmd_TextNumbers : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    double GetValue(int index) const { return values_[index]; }

private:
    double values_[Count] = {};
};

using PdfCmd_Tc = PdfCmd_TextNumbers<37, 1>;
using PdfCmd_TL = PdfCmd_TextNumbers<39, 1>;
using PdfCmd_Tr = PdfCmd_TextNumbers<40, 1>;
using PdfCmd_Ts = PdfCmd_TextNumbers<41, 1>;
using PdfCmd_Tw = PdfCmd_TextNumbers<42, 1>;
using PdfCmd_Tz = PdfCmd_TextNumbers<43, 1>;
using PdfCmd_Td = PdfCmd_TextNumbers<46, 2>;
using PdfCmd_TD = PdfCmd_TextNumbers<47, 2>;
using PdfCmd_Tm = PdfCmd_TextNumbers<48, 6>;

class PdfCmd_Tf : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 38; }
    // The font's resource name, with its slash.
    const std::string& GetName() const { return name_; }

private:
    std::string name_;
    double size_ = 0;
};

// The moves of the positioning operators, shared with the text-showing operators.
void PdfMoveTextLine(PdfGraphicsState& state, double tx, double ty);
