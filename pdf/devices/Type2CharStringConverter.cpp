/*
 * Rewrites a Type 2 glyph program as a Type 1 one. Run decodes numbers onto stack_ and hands
 * operators to Operator, whose handlers turn the operands into Type 1 commands in out_ and clear
 * the stack. Subroutines are followed in place, sharing stack, hint count and step count with
 * their caller, so the result contains no calls. The glyph's width has to be written before its
 * first stem or path command, which is why the handlers settle it first. Damaged programs end in
 * an exception.
 */
#include "pdf/devices/Type2CharStringConverter.h"

#include <cmath>
#include <cstdlib>

#include "support/core/V5R_Exception.h"

namespace {

// The Type 2 limits for stacked operands and for nested subroutine calls.
constexpr std::size_t kMaxOperands = 48;
constexpr int kMaxDepth = 10;
// Bytes a glyph may run through, subroutines included.
constexpr std::size_t kMaxSteps = 1 << 20;

// Type 1 operators.
constexpr int kHstem = 1;
constexpr int kVstem = 3;
constexpr int kVmoveto = 4;
constexpr int kRlineto = 5;
constexpr int kRrcurveto = 8;
constexpr int kClosepath = 9;
constexpr int kHsbw = 13;
constexpr int kEndchar = 14;
constexpr int kRmoveto = 21;
constexpr int kHmoveto = 22;
// The two codes below count only after this byte, so kDiv may share its value.
constexpr int kEscape = 12;
constexpr int kSeac = 6;
constexpr int kDiv = 12;

[[noreturn]] void Fail(const std::string& what) {
    throw V5R_EXCEPTION("CffConverter: damaged charstring: " + what);
}

// Picks the shortest Type 1 form. 100 is the byte 239; 200 is 247, 92; -200 is 251, 92. Larger
// values take 255 and a 32-bit integer, high byte first, where Type 2 would read 16.16 fixed
// point.
void AppendInteger(std::string& out, long v) {
    if (v >= -107 && v <= 107) {
        out += static_cast<char>(v + 139);
    } else if (v >= 108 && v <= 1131) {
        out += static_cast<char>(((v - 108) >> 8) + 247);
        out += static_cast<char>((v - 108) & 255);
    } else if (v >= -1131 && v <= -108) {
        out += static_cast<char>(((-v - 108) >> 8) + 251);
        out += static_cast<char>((-v - 108) & 255);
    } else {
        const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        out += static_cast<char>(255);
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 255);
    }
}

// The Type 2 bias, added to a call's operand so that small fonts reach their subroutines with
// short numbers: with 100 subroutines, operand -107 calls number 0.
std::size_t Bias(std::size_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

}  // namespace

Type2CharStringConverter::Type2CharStringConverter(const CffProgram::Entries& globalSubrs,
                                                   const CffProgram::FontDict& fontDict)
    : globalSubrs_(globalSubrs), fontDict_(fontDict) {}

void Type2CharStringConverter::AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value) || value < -32768 || value >= 32768) return;
    if (value == std::trunc(value)) {
        AppendInteger(out, static_cast<long>(value));
        return;
    }
    // Type 1 has no fractional numbers, so a fraction becomes a division: 1.5 is written as 384
    // 256 div. This keeps steps of 1/256.
    AppendInteger(out, std::lround(value * 256));
    AppendInteger(out, 256);
    out += static_cast<char>(kEscape);
    out += static_cast<char>(kDiv);
}

std::string Type2CharStringConverter::Convert(std::span<const std::uint8_t> charString) {
    // Type 1 charstrings begin with four lead bytes that a reader skips after decryption. The
    // stack, hint count, step count and flags are not reset here, so a converter serves one glyph.
    out_.assign(4, '\0');
    Run(charString, 0);
    if (!ended_) EndChar();
    return out_;
}

void Type2CharStringConverter::Run(std::span<const std::uint8_t> code, int depth) {
    std::size_t at = 0;
    // ended_ also stops the callers' loops, since endchar inside a subroutine ends the whole
    // glyph.
    while (at < code.size() && !ended_) {
        if (++steps_ > kMaxSteps) Fail("it never ends");
        const std::uint8_t b0 = code[at++];
        double operand = 0;
        if (b0 == 28) {
            if (code.size() - at < 2) Fail("number runs past the end");
            operand = static_cast<std::int16_t>(code[at] << 8 | code[at + 1]);
            at += 2;
        } else if (b0 >= 32 && b0 <= 246) {
            operand = b0 - 139;
        } else if (b0 >= 247 && b0 <= 254) {
            if (at >= code.size()) Fail("number runs past the end");
            const int b1 = code[at++];
            // The two ranges meet the one-byte numbers: 247, 0 is 108 and 250, 255 is 1131; 251, 0
            // is -108 and 254, 255 is -1131.
            operand = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
        } else if (b0 == 255) {
            if (code.size() - at < 4) Fail("number runs past the end");
            const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(code[at]) << 24 |
                                                       static_cast<std::uint32_t>(code[at + 1]) << 16 |
                                                       static_cast<std::uint32_t>(code[at + 2]) << 8 | code[at + 3]);
            // 16.16 fixed point: the bytes 0, 1, 128, 0 give 1.5.
            operand = raw / 65536.0;
            at += 4;
        } else {
            int op = b0;
            if (b0 == 12) {
                if (at >= code.size()) Fail("operator runs past the end");
                // Two-byte operators are numbered from 1200 to keep them apart from the one-byte
                // ones: 12 35 becomes 1235.
                op = 1200 + code[at++];
            }
            if (!Operator(op, code, at, depth)) return;
            continue;
        }
        if (stack_.size() < kMaxOperands) stack_.push_back(operand);
    }
}

bool Type2CharStringConverter::Operator(int op, std::span<const std::uint8_t> code,
                                        std::size_t& at, int depth) {
    switch (op) {
        case 1: case 3: case 18: case 23:
            Stems(op);
            break;
        case 19: case 20: {
            // Operands still stacked before a mask are stems without an operator of their own.
            // They must be counted first, because the mask has one bit per stem: nine stems take
            // two bytes.
            Stems(op);
            const auto maskBytes = static_cast<std::size_t>((hints_ + 7) / 8);
            if (code.size() - at < maskBytes) Fail("hint mask runs past the end");
            at += maskBytes;
            break;
        }
        case 21: case 22: case 4:
            MoveTo(op);
            break;
        case 5: case 6: case 7: case 24: case 25:
            LineTo(op);
            break;
        case 8: case 26: case 27: case 30: case 31:
            CurveTo(op);
            break;
        case 1234: case 1235: case 1236: case 1237:
            Flex(op);
            break;
        case 14:
            EndChar();
            break;
        case 10:
            CallSubr(fontDict_.localSubrs, depth);
            break;
        case 29:
            CallSubr(globalSubrs_, depth);
            break;
        case 11:
            // Ends only the current Run; the caller goes on after its call.
            return false;
        default:
            stack_.clear();
    }
    return true;
}

// The first stem, move or endchar may carry one operand too many, in front: the width as a
// difference from nominalWidth. With nominalWidth 500, an extra 20 gives 520. Removing it puts the
// other operands at their usual places, so this runs before the handlers read them.
void Type2CharStringConverter::TakeWidth(bool extra) {
    if (widthDone_) return;
    widthDone_ = true;
    double width = fontDict_.defaultWidth;
    if (extra && !stack_.empty()) {
        width = fontDict_.nominalWidth + stack_.front();
        stack_.erase(stack_.begin());
    }
    out_ += static_cast<char>(139);  // side bearing 0
    AppendNumber(out_, width);
    out_ += static_cast<char>(kHsbw);
}

void Type2CharStringConverter::Emit(std::initializer_list<double> numbers, int op) {
    for (const double number : numbers) AppendNumber(out_, number);
    if (op >= 1200) {
        out_ += static_cast<char>(kEscape);
        op -= 1200;
    }
    out_ += static_cast<char>(op);
}

// Type 2 gives each stem relative to the previous edge, Type 1 from the origin: 10 20 30 20
// becomes a stem at 10 and one at 60, both 20 wide.
void Type2CharStringConverter::Stems(int op) {
    TakeWidth(stack_.size() % 2 == 1);
    const bool write = op == 1 || op == 3;
    double edge = 0;
    for (std::size_t k = 0; k + 1 < stack_.size(); k += 2) {
        edge += Arg(k);
        double lower = edge;
        double width = Arg(k + 1);
        edge += width;
        // A negative width is turned round: 100 -20 becomes 80 20.
        if (width < 0) {
            lower += width;
            width = -width;
        }
        // Stems of the mask operators are only counted, as Type 1 has no hint masks.
        if (write) Emit({lower, width}, op == 1 ? kHstem : kVstem);
    }
    hints_ += static_cast<int>(stack_.size() / 2);
    stack_.clear();
}

void Type2CharStringConverter::MoveTo(int op) {
    TakeWidth(stack_.size() > (op == 21 ? 2u : 1u));
    // A Type 2 move closes the outline before it implicitly; Type 1 needs the command.
    if (open_) out_ += static_cast<char>(kClosepath);
    open_ = true;
    if (op == 21 && stack_.size() >= 2) Emit({Arg(0), Arg(1)}, kRmoveto);
    if (op == 22 && !stack_.empty()) Emit({Arg(0)}, kHmoveto);
    if (op == 4 && !stack_.empty()) Emit({Arg(0)}, kVmoveto);
    stack_.clear();
}

void Type2CharStringConverter::Curve(double dx1, double dy1, double dx2, double dy2, double dx3,
                                     double dy3) {
    Emit({dx1, dy1, dx2, dy2, dx3, dy3}, kRrcurveto);
}

void Type2CharStringConverter::LineTo(int op) {
    EnsureWidth();
    const std::size_t n = stack_.size();
    std::size_t k = 0;
    if (op == 5) {
        for (; k + 1 < n; k += 2) Emit({Arg(k), Arg(k + 1)}, kRlineto);
    } else if (op == 25) {
        // Lines until six operands are left for the closing curve: ten operands make two lines and
        // a curve.
        for (; n - k > 6 && k + 1 < n; k += 2) Emit({Arg(k), Arg(k + 1)}, kRlineto);
        if (n - k == 6) Curve(Arg(k), Arg(k + 1), Arg(k + 2), Arg(k + 3), Arg(k + 4), Arg(k + 5));
    } else if (op == 24) {
        // The mirror case, curves and then one line: 14 operands make two curves and a line.
        for (; n - k >= 8; k += 6) Curve(Arg(k), Arg(k + 1), Arg(k + 2), Arg(k + 3), Arg(k + 4), Arg(k + 5));
        if (n - k == 2) Emit({Arg(k), Arg(k + 1)}, kRlineto);
    } else {
        // Each operand is one line, alternating between the axes; operator 6 starts horizontally
        // and 7 vertically.
        bool horizontal = op == 6;
        for (; k < n; ++k, horizontal = !horizontal) {
            Emit({horizontal ? Arg(k) : 0, horizontal ? 0 : Arg(k)}, kRlineto);
        }
    }
    stack_.clear();
}

void Type2CharStringConverter::CurveTo(int op) {
    EnsureWidth();
    const std::size_t n = stack_.size();
    std::size_t k = 0;
    if (op == 8) {
        for (; k + 6 <= n; k += 6) Curve(Arg(k), Arg(k + 1), Arg(k + 2), Arg(k + 3), Arg(k + 4), Arg(k + 5));
    } else if (op == 26 || op == 27) {
        double extra = 0;
        // An odd count puts the first curve's cross-axis start in front; the loop step zeroes it
        // for the later curves.
        if (n % 2 == 1) extra = Arg(k++);
        for (; k + 4 <= n; k += 4, extra = 0) {
            if (op == 26) Curve(extra, Arg(k), Arg(k + 1), Arg(k + 2), 0, Arg(k + 3));
            else Curve(Arg(k), extra, Arg(k + 1), Arg(k + 2), Arg(k + 3), 0);
        }
    } else {
        // Curves alternate between starting vertically and horizontally, each ending along the
        // other axis. A fifth operand left for the last curve bends its end off that axis: with
        // nine operands, the second curve takes Arg(8).
        bool vertical = op == 30;
        for (; k + 4 <= n; k += 4, vertical = !vertical) {
            const double last = n - k == 5 ? Arg(k + 4) : 0;
            if (vertical) Curve(0, Arg(k), Arg(k + 1), Arg(k + 2), Arg(k + 3), last);
            else Curve(Arg(k), 0, Arg(k + 1), Arg(k + 2), last, Arg(k + 3));
        }
    }
    stack_.clear();
}

// Writes each flex as two ordinary curves and drops the flex depth. The shorter forms leave out
// deltas, which are rebuilt so that the curves end level with their start.
void Type2CharStringConverter::Flex(int op) {
    EnsureWidth();
    const std::size_t n = stack_.size();
    const auto a = [&](std::size_t k) { return k < n ? Arg(k) : 0.0; };
    if (op == 1235 && n >= 12) {
        Curve(a(0), a(1), a(2), a(3), a(4), a(5));
        Curve(a(6), a(7), a(8), a(9), a(10), a(11));
    } else if (op == 1234 && n >= 7) {
        Curve(a(0), 0, a(1), a(2), a(3), 0);
        Curve(a(4), 0, a(5), -a(2), a(6), 0);
    } else if (op == 1236 && n >= 9) {
        Curve(a(0), a(1), a(2), a(3), a(4), 0);
        Curve(a(5), 0, a(6), a(7), a(8), -(a(1) + a(3) + a(7)));
    } else if (op == 1237 && n >= 11) {
        const double dx = a(0) + a(2) + a(4) + a(6) + a(8);
        const double dy = a(1) + a(3) + a(5) + a(7) + a(9);
        // The last operand runs along the axis with the larger travel, and the other axis returns
        // to its start: with dx 50 and dy 4, the final delta is a(10), -4.
        const bool alongX = std::abs(dx) > std::abs(dy);
        Curve(a(0), a(1), a(2), a(3), a(4), a(5));
        Curve(a(6), a(7), a(8), a(9), alongX ? a(10) : -dx, alongX ? -dy : a(10));
    }
    stack_.clear();
}

void Type2CharStringConverter::EndChar() {
    const std::size_t n = stack_.size();
    TakeWidth(n == 1 || n == 5);
    if (stack_.size() == 4) {
        // Four operands compose a base glyph and an accent. The leading 0 is the accent's side
        // bearing, and seac ends the glyph without endchar.
        Emit({0, Arg(0), Arg(1), Arg(2), Arg(3)}, 1200 + kSeac);
    } else {
        if (open_) out_ += static_cast<char>(kClosepath);
        out_ += static_cast<char>(kEndchar);
    }
    open_ = false;
    ended_ = true;
    stack_.clear();
}

void Type2CharStringConverter::CallSubr(const CffProgram::Entries& subrs, int depth) {
    if (stack_.empty()) Fail("subroutine call without a number");
    if (depth >= kMaxDepth) Fail("subroutines nested too deep");
    // The number is popped before the call, so the subroutine sees just the operands meant for it.
    const double number = stack_.back() + static_cast<double>(Bias(subrs.size()));
    stack_.pop_back();
    if (!(number >= 0) || number >= static_cast<double>(subrs.size())) Fail("missing subroutine");
    Run(subrs[static_cast<std::size_t>(number)], depth + 1);
}
