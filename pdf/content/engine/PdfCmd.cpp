/*
 * Holds the default behaviour and the shared helpers of the content-stream commands. Render and
 * Write throw here, so a command that is to be drawn or written back has to override them. The
 * Take helpers pop from the end of the operand list, so operands come off last to first; they need
 * a list with enough operands, which ExpectCount can establish beforehand.
 */
#include "pdf/content/engine/PdfCmd.h"

#include <charconv>
#include <cmath>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

void PdfCmd::SetEngineValues(PdfEngine* engine, const double*, std::istream&) { engine_ = engine; }

void PdfCmd::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    engine_ = engine;
    operands.clear();
}

void PdfCmd::Render() { throw V5R_EXCEPTION("PdfCmd::Render()"); }

void PdfCmd::Write(std::ostream&) { throw V5R_EXCEPTION("PdfCmd::Write()"); }

namespace {

// One decimal is added for each tenfold step below 10, so small numbers keep about three
// significant digits: 0.05 takes three steps, reaches 4 decimals and gives 0.0500 before the zeros
// are dropped.
int DecimalsFor(double magnitude) {
    int count = 1;
    double quotient = 10;
    while (quotient > 0.0000001 && magnitude < quotient) {
        quotient /= 10;
        ++count;
    }
    return count < 3 ? 3 : count;
}

}  // namespace

std::string PdfCmd::FormatNumber(double value) {
    // PDF numbers have no form for infinity or NaN, so these are written as 0.
    if (value == 0 || !std::isfinite(value)) return " 0";
    const double magnitude = std::fabs(value);
    // Fixed notation of the largest double needs 309 digits before the point.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                                DecimalsFor(magnitude));
    if (result.ec != std::errc()) throw V5R_EXCEPTION("PdfCmd::Write()");
    std::string text(buffer, result.ptr);
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    // The digits come from the magnitude, so the sign is put back here: -2.5 is formatted as
    // 2.500, trimmed to 2.5 and written as -2.5 after the blank.
    return (value < 0 ? " -" : " ") + text;
}

void PdfCmd::WriteNumber(std::ostream& out, double value) { out << FormatNumber(value); }

void PdfCmd::ExpectCount(const PdfOperands& operands, std::size_t count, const char* failText) {
    if (operands.size() != count) throw V5R_EXCEPTION(failText);
}

std::unique_ptr<PdfDirectObj> PdfCmd::TakeObject(PdfOperands& operands) {
    std::unique_ptr<PdfDirectObj> last = std::move(operands.back());
    operands.pop_back();
    return last;
}

double PdfCmd::TakeNumber(PdfOperands& operands) {
    // The type is tested before the operand is popped, so a throw leaves the list unchanged.
    if (!operands.back()->IsNumber()) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
    return TakeObject(operands)->GetPdfUnit();
}

std::int32_t PdfCmd::TakeInteger(PdfOperands& operands) {
    if (!operands.back()->IsNumber()) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
    return TakeObject(operands)->GetInteger();
}

std::string PdfCmd::TakeText(PdfOperands& operands) { return TakeObject(operands)->GetText(); }

void PdfCmd::TakeNumbers(PdfOperands& operands, std::size_t count, double* values) {
    // All types are tested before the first operand is taken, so a wrong one throws with the list
    // still whole. The list must hold at least count operands, or the index would wrap below zero.
    for (std::size_t i = 0; i < count; ++i) {
        if (!operands[operands.size() - count + i]->IsNumber()) {
            throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
        }
    }
    // Popping yields the last operand first, so values is filled from its end: for operands 1 2 3,
    // values[2] = 3 is stored first.
    for (std::size_t i = count; i > 0; --i) values[i - 1] = TakeNumber(operands);
}
