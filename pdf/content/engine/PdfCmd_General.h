#pragma once
// The general graphics-state operators: w, J, j, M, d, ri, i, gs, q, Q and cm.

#include <string>
#include <vector>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"

class PdfCmd_w : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 21; }

private:
    double width_ = 0;
};

// J and j: an integer kept as unsigned 16 bits.
class PdfCmd_J : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 18; }

private:
    std::uint16_t cap_ = 0;
};

class PdfCmd_j : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 17; }

private:
    std::uint16_t join_ = 0;
};

class PdfCmd_M : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 19; }

private:
    double limit_ = 0;
};

class PdfCmd_d : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 12; }

private:
    std::vector<double> dash_;
    double phase_ = 0;
};

class PdfCmd_ri : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 20; }

private:
    std::string intent_;
};

class PdfCmd_i : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 16; }

private:
    std::uint16_t flatness_ = 0;
};

// gs keeps its name for writing back. Of the /ExtGState dictionary only the constant alpha is
// applied: /ca (or /CA when /ca is absent) becomes the transparency of the paints.
class PdfCmd_gs : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 15; }

private:
    std::string name_;
};

class PdfCmd_q : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override { out << " q\n"; }
    std::int32_t GetType() const override { return 22; }
};

// Q pops the save stack; at the base of a nested content it does nothing, so a form or
// pattern cannot pop the states of the content that runs it.
class PdfCmd_Q : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override { out << " Q\n"; }
    std::int32_t GetType() const override { return 23; }
};

class PdfCmd_cm : public PdfCmd {
public:
    PdfCmd_cm() = default;
    PdfCmd_cm(PdfEngine* engine, const PdfMatrix& matrix);
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 24; }

private:
    PdfMatrix matrix_;
};
