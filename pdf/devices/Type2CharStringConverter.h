#pragma once
// Turns one Type 2 charstring into a Type 1 charstring (plain, before charstring encryption,
// with its four leading bytes): the width becomes hsbw, every curve and line operator its
// Type 1 form, and subroutine calls, local and global with their bias, are followed so that
// the outline comes out whole.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/devices/CffProgram.h"

class Type2CharStringConverter {
public:
    Type2CharStringConverter(const CffProgram::Entries& globalSubrs,
                             const CffProgram::FontDict& fontDict);

    // Throws V5R_EXCEPTION for subroutines nested too deep, missing subroutines or a
    // charstring that never ends.
    std::string Convert(std::span<const std::uint8_t> charString);

    // Type 1 number encodings: whole numbers as they are, others as two integers and div.
    static void AppendNumber(std::string& out, double value);

private:
    void Run(std::span<const std::uint8_t> code, int depth);
    // Runs one operator; answers false when the operator returns from a subroutine.
    bool Operator(int op, std::span<const std::uint8_t> code, std::size_t& at, int depth);
    void Stems(int op);
    void MoveTo(int op);
    void LineTo(int op);
    void CurveTo(int op);
    void Flex(int op);
    void EndChar();
    void CallSubr(const CffProgram::Entries& subrs, int depth);
    void TakeWidth(bool extra);
    void EnsureWidth() { TakeWidth(false); }
    void Curve(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3);
    void Emit(std::initializer_list<double> numbers, int op);
    double Arg(std::size_t k) const { return stack_[k]; }

    const CffProgram::Entries& globalSubrs_;
    const CffProgram::FontDict& fontDict_;
    std::vector<double> stack_;
    std::string out_;
    int hints_ = 0;
    bool open_ = false;
    bool widthDone_ = false;
    bool ended_ = false;
    std::size_t steps_ = 0;
};
