/*
 * Takes the operands of the marked-content, compatibility and Type 3 metrics operators off the
 * list in Init, and prints them in front of the operator in Write. Each template serves two
 * operators, and its Type number selects the error text and the operator written.
 */
#include "pdf/content/engine/PdfCmd_Marked.h"

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

template <std::int32_t Type>
void PdfCmd_Tagged<Type>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, Type == 9 ? "PdfCmd_BMC::Init()" : "PdfCmd_MP::Init()");
    tag_ = TakeText(operands);
}

template <std::int32_t Type>
void PdfCmd_Tagged<Type>::Write(std::ostream& out) {
    out << ' ' << tag_ << (Type == 9 ? " BMC\n" : " MP\n");
}

// Defined here because the header only forward-declares PdfDirectObj, and the unique_ptr needs the
// complete type to delete it.
template <std::int32_t Type>
PdfCmd_Properties<Type>::PdfCmd_Properties() = default;

template <std::int32_t Type>
PdfCmd_Properties<Type>::~PdfCmd_Properties() = default;

template <std::int32_t Type>
void PdfCmd_Properties<Type>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    if (operands.empty() || operands.size() > 2) {
        throw V5R_EXCEPTION(Type == 7 ? "PdfCmd_BDC::Init()" : "PdfCmd_DP::Init()");
    }
    // The property list is taken before the tag, so a single operand becomes the properties and
    // the tag stays empty.
    properties_ = TakeObject(operands);
    if (!operands.empty()) tag_ = TakeText(operands);
}

template <std::int32_t Type>
void PdfCmd_Properties<Type>::Write(std::ostream& out) {
    // The object writer begins every value with a blank.
    if (!tag_.empty()) out << ' ' << tag_;
    properties_->Write(out);
    out << (Type == 7 ? " BDC\n" : " DP\n");
}

template <std::int32_t Type>
void PdfCmd_Compatibility<Type>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    if (!operands.empty()) throw V5R_EXCEPTION(Type == 1 ? "PdfCmd_BX::Init()" : "PdfCmd_EX::Init()");
    // A reference to the engine's own counter. An EX at depth 0 changes nothing, so BX EX EX gives
    // 1, 0, 0 and not -1.
    std::int16_t& depth = engine->CompatibilityDepth();
    if (Type == 1) {
        ++depth;
    } else if (depth > 0) {
        --depth;
    }
}

template <std::int32_t Type, int Count>
void PdfCmd_GlyphMetrics<Type, Count>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, Count, Type == 13 ? "PdfCmd_d0::Init()" : "PdfCmd_d1::Init()");
    TakeNumbers(operands, Count, values_);
}

template <std::int32_t Type, int Count>
void PdfCmd_GlyphMetrics<Type, Count>::Write(std::ostream& out) {
    for (double value : values_) WriteNumber(out, value);
    out << (Type == 13 ? " d0\n" : " d1\n");
}

// The template bodies are visible only here, so each Type and Count pair named in the header needs
// its instantiation.
template class PdfCmd_Tagged<9>;
template class PdfCmd_Tagged<10>;
template class PdfCmd_Properties<7>;
template class PdfCmd_Properties<8>;
template class PdfCmd_Compatibility<1>;
template class PdfCmd_Compatibility<2>;
template class PdfCmd_GlyphMetrics<13, 2>;
template class PdfCmd_GlyphMetrics<14, 6>;
