/*
 * Records and replays the operators that set text state and text position. Init takes the
 * operands, Render puts their values into the engine's graphics state, and Write prints the
 * operator again from what was stored. Nothing is drawn here: the text-showing commands later read
 * the font name, spacing, mode and matrices from that state. In the two templates the Type number
 * selects both the behaviour and the texts.
 */
#include "pdf/content/engine/PdfCmd_TextState.h"

#include <cmath>

#include "pdf/content/engine/PdfEngine.h"
#include "support/core/V5R_Exception.h"

namespace {

const char* InitTextOf(std::int32_t type) {
    switch (type) {
        case 44: return "PdfCmd_BT::Init()";
        case 45: return "PdfCmd_ET::Init()";
        case 49: return "PdfCmd_T1::Init()";
        case 37: return "PdfCmd_Tc::Init()";
        case 39: return "PdfCmd_TL::Init()";
        case 40: return "PdfCmd_Tr::Init()";
        case 41: return "PdfCmd_Ts::Init()";
        case 42: return "PdfCmd_Tw::Init()";
        case 43: return "PdfCmd_Tz::Init()";
        case 46: return "PdfCmd_Td::Init()";
        case 47: return "PdfCmd_TD::Init()";
        default: return "PdfCmd_Tm::Init()";
    }
}

const char* OperatorTextOf(std::int32_t type) {
    switch (type) {
        case 44: return " BT\n";
        case 45: return " ET\n";
        case 49: return " T*\n";
        case 37: return " Tc\n";
        case 39: return " TL\n";
        case 40: return " Tr\n";
        case 41: return " Ts\n";
        case 42: return " Tw\n";
        case 43: return " Tz\n";
        case 46: return " Td\n";
        case 47: return " TD\n";
        default: return " Tm\n";
    }
}

// Rounds to the nearest integer, so 1.6 becomes 2. Non-finite values and magnitudes above 65535
// become 0 before the cast, which would be undefined for a double that does not fit the integer.
std::uint16_t ModeOf(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 65535) return 0;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(value < 0 ? value - 0.5 : value + 0.5));
}

}  // namespace

// Moves from the start of the current line, not from where the last glyph ended. With a line start
// at (10, 20), a move of (0, -12) leads to (10, 8) however far the text matrix has advanced,
// provided the line matrix has no scaling or rotation.
void PdfMoveTextLine(PdfGraphicsState& state, double tx, double ty) {
    state.textLineMatrix = PdfMatrix(1, 0, 0, 1, tx, ty).Multiply(state.textLineMatrix);
    state.textMatrix = state.textLineMatrix;
    state.lineStart = 1;
}

template <std::int32_t Type>
void PdfCmd_TextMark<Type>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    if (!operands.empty()) throw V5R_EXCEPTION(InitTextOf(Type));
}

template <std::int32_t Type>
void PdfCmd_TextMark<Type>::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    // BT resets both matrices and T* goes down by the leading, so a leading of 12 is a move of
    // -12. ET leaves the state as it is.
    if (Type == 44) {
        state.textMatrix.SetIdentity();
        state.textLineMatrix.SetIdentity();
    } else if (Type == 49) {
        PdfMoveTextLine(state, 0, -state.leading);
    }
}

template <std::int32_t Type>
void PdfCmd_TextMark<Type>::Write(std::ostream& out) {
    out << OperatorTextOf(Type);
}

template <std::int32_t Type, int Count>
void PdfCmd_TextNumbers<Type, Count>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, Count, InitTextOf(Type));
    TakeNumbers(operands, Count, values_);
}

template <std::int32_t Type, int Count>
void PdfCmd_TextNumbers<Type, Count>::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    const double* v = values_;
    switch (Type) {
        case 37: state.charSpacing = v[0] * 1000; break;
        case 39: state.leading = v[0]; break;
        case 40: state.renderMode = ModeOf(v[0]); break;
        case 41: state.rise = v[0]; break;
        case 42: state.wordSpacing = v[0] * 1000; break;
        case 43: state.horizontalScaling = v[0] * 0.01; break;
        case 46: PdfMoveTextLine(state, v[0], v[1]); break;
        case 47:
            // The leading is the negated vertical move: after "0 -14 TD" it is 14, and a following
            // T* moves by -14 again.
            state.leading = -v[1];
            PdfMoveTextLine(state, v[0], v[1]);
            break;
        default:
            state.textMatrix.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
            state.textLineMatrix = state.textMatrix;
            state.lineStart = 1;
            break;
    }
}

template <std::int32_t Type, int Count>
void PdfCmd_TextNumbers<Type, Count>::Write(std::ostream& out) {
    for (double value : values_) {
        // The mode is written as the integer that Render uses, not as the real that was read.
        if (Type == 40) {
            out << ' ' << ModeOf(value);
        } else {
            WriteNumber(out, value);
        }
    }
    out << OperatorTextOf(Type);
}

void PdfCmd_Tf::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 2, "PdfCmd_Tf::Init()");
    // The size is taken before the name, the reverse of the order in which Write prints them.
    size_ = TakeNumber(operands);
    name_ = TakeText(operands);
}

void PdfCmd_Tf::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    // Only the name is recorded; the font itself is fetched when a run is laid out, and a failure
    // is reported there.
    state.fontName = name_;
    state.fontSize = size_;
}

void PdfCmd_Tf::Write(std::ostream& out) {
    out << ' ' << name_;
    WriteNumber(out, size_);
    out << " Tf\n";
}

// The template members are defined in this source file, so each alias in the header needs its
// instantiation here; a missing one fails at link time.
template class PdfCmd_TextMark<44>;
template class PdfCmd_TextMark<45>;
template class PdfCmd_TextMark<49>;
template class PdfCmd_TextNumbers<37, 1>;
template class PdfCmd_TextNumbers<39, 1>;
template class PdfCmd_TextNumbers<40, 1>;
template class PdfCmd_TextNumbers<41, 1>;
template class PdfCmd_TextNumbers<42, 1>;
template class PdfCmd_TextNumbers<43, 1>;
template class PdfCmd_TextNumbers<46, 2>;
template class PdfCmd_TextNumbers<47, 2>;
template class PdfCmd_TextNumbers<48, 6>;
