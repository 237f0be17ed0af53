#pragma once
// Base of the content-stream commands: one object per occurrence of an operator in a page's
// content, made by the operator table, initialised once from the operands the interpreter
// read, rendered on every pass over the command list and written back by content editing.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class PdfDirectObj;
class PdfEngine;

// The operands read since the last operator, in stream order (the last operand at the end).
using PdfOperands = std::vector<std::unique_ptr<PdfDirectObj>>;

class PdfCmd {
public:
    PdfCmd() = default;
    PdfCmd(const PdfCmd&) = delete;
    PdfCmd& operator=(const PdfCmd&) = delete;
    virtual ~PdfCmd() = default;

    virtual void SetEngine(PdfEngine* engine) { engine_ = engine; }
    // The path parser's initialisation: the numbers read before the operator (always seven
    // slots; those not present in the stream are 0). The base only binds the engine.
    virtual void SetEngineValues(PdfEngine* engine, const double* numbers, std::istream& in);
    // Takes this operator's operands off the list (leaving it empty) or throws with the
    // class's text, leaving the list as it was. The base drops every operand.
    virtual void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in);
    virtual void Render();
    virtual void Write(std::ostream& out);
    virtual std::int32_t GetType() const { return 0; }

    PdfEngine* GetEngine() const { return engine_; }

    bool IsMarkedContentOp() const { return InRange(7, 11); }
    bool IsGraphicsStateOp() const { return InRange(12, 36); }
    bool IsTextStateOp() const { return InRange(37, 43); }
    bool IsTextObjectOp() const { return InRange(44, 53); }
    bool IsTextShowOp() const { return InRange(50, 53); }
    bool IsTextOp() const { return InRange(37, 53); }
    bool IsStateSettingOp() const { return InRange(12, 53); }
    bool IsPathConstructionOp() const { return InRange(54, 60); }
    bool IsClipOp() const { return InRange(61, 62); }
    bool IsPaintOp() const { return InRange(63, 73); }
    bool IsFillColorOp() const { return GetType() == 25 || InRange(27, 29); }
    bool IsStrokeColorOp() const { return GetType() == 26 || InRange(30, 32); }

    // A number as written back: a blank, then fixed notation with three to ten decimals and
    // trailing zeros dropped (one digit stays after the point), independent of the locale.
    static void WriteNumber(std::ostream& out, double value);
    static std::string FormatNumber(double value);

protected:
    // Throws failText unless the list holds exactly count operands.
    static void ExpectCount(const PdfOperands& operands, std::size_t count, const char* failText);
    // Take the last operand off the list: as a number (integer or real), as an integer
    // (reals rounded), as its text (a name with its "/"), or as the object itself.
    static double TakeNumber(PdfOperands& operands);
    static std::int32_t TakeInteger(PdfOperands& operands);
    static std::string TakeText(PdfOperands& operands);
    static std::unique_ptr<PdfDirectObj> TakeObject(PdfOperands& operands);
    // Takes count numbers into values in operand order.
    static void TakeNumbers(PdfOperands& operands, std::size_t count, double* values);

private:
    bool InRange(std::int32_t low, std::int32_t high) const {
        const std::int32_t type = GetType();
        return type >= low && type <= high;
    }

    PdfEngine* engine_ = nullptr;
};
