#pragma once
// The path construction operators m, l, c, v, y, h and re, and the clipping operators W and
// W*. Each maps its points through the CTM when it renders and appends them to the engine's
// current path, so a painting command's path is in device space.

#include "pdf/content/engine/PdfCmd.h"

// The construction operators with numbers: the count of operands and the operator text.
template <std::int32_t Type, int Count>
class PdfCmd_PathPoints : public PdfCmd {
public:
    static_assert(Count > 0 && Count <= 7);

    void SetEngineValues(PdfEngine* engine, const double* numbers, std::istream& in) override;
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }

protected:
    virtual const char* InitText() const = 0;
    virtual const char* OperatorText() const = 0;

    double values_[Count] = {};
};

class PdfCmd_m : public PdfCmd_PathPoints<57, 2> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_m::Init()"; }
    const char* OperatorText() const override { return " m\n"; }
};

class PdfCmd_l : public PdfCmd_PathPoints<56, 2> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_l::Init()"; }
    const char* OperatorText() const override { return " l\n"; }
};

class PdfCmd_c : public PdfCmd_PathPoints<54, 6> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_c::Init()"; }
    const char* OperatorText() const override { return " c\n"; }
};

class PdfCmd_v : public PdfCmd_PathPoints<59, 4> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_v::Init()"; }
    const char* OperatorText() const override { return " v\n"; }
};

class PdfCmd_y : public PdfCmd_PathPoints<60, 4> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_y::Init()"; }
    const char* OperatorText() const override { return " y\n"; }
};

class PdfCmd_re : public PdfCmd_PathPoints<58, 4> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_re::Init()"; }
    const char* OperatorText() const override { return " re\n"; }
};

// The operators without operands: h closes the subpath, W and W* mark the path as a clip.
template <std::int32_t Type>
class PdfCmd_PathMark : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }

protected:
    virtual const char* InitText() const = 0;
    virtual const char* OperatorText() const = 0;
};

class PdfCmd_h : public PdfCmd_PathMark<55> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_h::Init()"; }
    const char* OperatorText() const override { return " h\n"; }
};

class PdfCmd_W : public PdfCmd_PathMark<61> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_W::Init()"; }
    const char* OperatorText() const override { return " W\n"; }
};

class PdfCmd_W1 : public PdfCmd_PathMark<62> {
public:
    void Render() override;

private:
    const char* InitText() const override { return "PdfCmd_W1::Init()"; }
    const char* OperatorText() const override { return " W*\n"; }
};
