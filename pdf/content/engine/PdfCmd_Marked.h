#pragma once
// Operators kept and written back that draw nothing: the marked-content operators BMC, BDC,
// EMC, MP and DP, the compatibility operators BX and EX, and the Type 3 glyph metrics d0 and
// d1.

#include <memory>
#include <string>

#include "pdf/content/engine/PdfCmd.h"

class PdfDirectObj;

// BMC and MP: a tag.
template <std::int32_t Type>
class PdfCmd_Tagged : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override {}
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    const std::string& GetTag() const { return tag_; }

private:
    std::string tag_;
};

using PdfCmd_BMC = PdfCmd_Tagged<9>;
using PdfCmd_MP = PdfCmd_Tagged<10>;

// BDC and DP: an optional tag and a property list (a dictionary or a name), kept as read.
template <std::int32_t Type>
class PdfCmd_Properties : public PdfCmd {
public:
    PdfCmd_Properties();
    ~PdfCmd_Properties() override;
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override {}
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    const std::string& GetTag() const { return tag_; }
    PdfDirectObj* GetProperties() const { return properties_.get(); }

private:
    std::string tag_;
    std::unique_ptr<PdfDirectObj> properties_;
};

using PdfCmd_BDC = PdfCmd_Properties<7>;
using PdfCmd_DP = PdfCmd_Properties<8>;

// EMC drops whatever operands stand before it.
class PdfCmd_EMC : public PdfCmd {
public:
    void Render() override {}
    void Write(std::ostream& out) override { out << " EMC\n"; }
    std::int32_t GetType() const override { return 11; }
};

// BX and EX count the compatibility depth when parsed.
template <std::int32_t Type>
class PdfCmd_Compatibility : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override {}
    void Write(std::ostream& out) override { out << (Type == 1 ? " BX\n" : " EX\n"); }
    std::int32_t GetType() const override { return Type; }
};

using PdfCmd_BX = PdfCmd_Compatibility<1>;
using PdfCmd_EX = PdfCmd_Compatibility<2>;

// d0 and d1: glyph metrics of a Type 3 glyph.
template <std::int32_t Type, int Count>
class PdfCmd_GlyphMetrics : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override {}
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    // The operands in glyph space, in stream order: wx, wy and, for d1, the glyph's box.
    double GetValue(int index) const { return index >= 0 && index < Count ? values_[index] : 0; }

private:
    double values_[Count] = {};
};

using PdfCmd_d0 = PdfCmd_GlyphMetrics<13, 2>;
using PdfCmd_d1 = PdfCmd_GlyphMetrics<14, 6>;
