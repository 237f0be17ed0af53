/*
 * Turns colour operands into the fill or stroke part of the engine's current graphics state. Init
 * takes the operands off the list, after which Render can apply them on each pass and Write can
 * put them back as text. A device colour sets space, colour and pattern together, while a colour
 * given by components relies on the space an earlier command left in the state, so commands must
 * render in content order. The state receives bare pointers to names and spaces held inside the
 * commands, so a command has to outlive the states that refer to it.
 */
#include "pdf/content/engine/PdfCmd_Color.h"

#include <cmath>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// A component value to a byte: value × 255 + 0.49, truncated, its low eight bits.
std::uint8_t ComponentByte(double value) {
    const double scaled = value * 255 + 0.49;
    // The range test comes before the cast because converting a double the integer type cannot
    // hold is undefined; such values, and NaN or infinity, become 0. Smaller values outside 0 to 1
    // wrap rather than clamp: 1.0 scales to 255.49 and gives 255, but 1.5 scales to 382.99 and
    // gives 382 - 256 = 126.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0) return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(scaled) & 0xff);
}

// An integer taken as it is (an index, or a raw byte of a five-component colour).
std::uint8_t RawByte(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(value) & 0xff);
}

void WarnNonRGB(PdfEngine& engine, PdfColorSpace* space) {
    if (space && !space->IsRGBCompatible()) engine.Warn("Conversion Warning - Non-RGB colorspace encountered");
}

}  // namespace

template <std::int32_t Type, int Count, bool Stroke>
void PdfCmd_DeviceColor<Type, Count, Stroke>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, Count, InitText());
    TakeNumbers(operands, Count, values_);
}

template <std::int32_t Type, int Count, bool Stroke>
PdfColor PdfCmd_DeviceColor<Type, Count, Stroke>::GetColor() const {
    PdfColor color;
    for (int i = 0; i < Count; ++i) color[i] = ComponentByte(values_[i]);
    return color;
}

template <std::int32_t Type, int Count, bool Stroke>
void PdfCmd_DeviceColor<Type, Count, Stroke>::Render() {
    PdfEngine& engine = *GetEngine();
    PdfGraphicsState& state = engine.GetState();
    // Space and name both come from the engine here, so unlike cs and CS the state gets no pointer
    // into this command.
    PdfColorSpace* space = Count == 1 ? engine.GetGraySpace() : Count == 3 ? engine.GetRGBSpace() : engine.GetCMYKSpace();
    const std::string* name = Count == 1 ? &PdfEngine::kGrayName : Count == 3 ? &PdfEngine::kRGBName : &PdfEngine::kCMYKName;
    if (Stroke) {
        state.strokeSpace = space;
        state.strokeSpaceName = name;
        state.strokeColor = GetColor();
        // Without this a pattern chosen by an earlier SCN would stay selected beside the new plain
        // colour.
        state.strokePattern = nullptr;
    } else {
        state.fillSpace = space;
        state.fillSpaceName = name;
        state.fillColor = GetColor();
        state.fillPattern = nullptr;
    }
    if (Count == 4) WarnNonRGB(engine, space);
}

template <std::int32_t Type, int Count, bool Stroke>
void PdfCmd_DeviceColor<Type, Count, Stroke>::Write(std::ostream& out) {
    for (double value : values_) WriteNumber(out, value);
    out << OperatorText();
}

template <std::int32_t Type, bool Stroke>
PdfCmd_SpaceColor<Type, Stroke>::PdfCmd_SpaceColor(PdfEngine* engine, std::string name)
    : name_(std::move(name)) {
    SetEngine(engine);
    // The flag is true here and false in Render. If no space comes back, space_ stays null and
    // Render tries again by name.
    space_ = engine->CreatePdfColorSpace(std::string_view(name_), true);
}

template <std::int32_t Type, bool Stroke>
PdfCmd_SpaceColor<Type, Stroke>::~PdfCmd_SpaceColor() = default;

template <std::int32_t Type, bool Stroke>
void PdfCmd_SpaceColor<Type, Stroke>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, Stroke ? "PdfCmd_CS::Init()" : "PdfCmd_cs::Init()");
    name_ = TakeText(operands);
    // Drops a space made for an earlier name, so that Render makes the one for the new name.
    space_.reset();
}

template <std::int32_t Type, bool Stroke>
void PdfCmd_SpaceColor<Type, Stroke>::Render() {
    PdfEngine& engine = *GetEngine();
    // A space still loading stays unmade, and the next pass tries again.
    if (!space_) space_ = engine.CreatePdfColorSpace(std::string_view(name_), false);
    // The state is left as it was, so the previous space stays current for this pass.
    if (!space_) return;
    PdfGraphicsState& state = engine.GetState();
    if (Stroke) {
        state.strokeSpace = space_.get();
        state.strokeSpaceName = &name_;
        state.strokePattern = nullptr;
    } else {
        state.fillSpace = space_.get();
        state.fillSpaceName = &name_;
        state.fillPattern = nullptr;
    }
    WarnNonRGB(engine, space_.get());
}

template <std::int32_t Type, bool Stroke>
void PdfCmd_SpaceColor<Type, Stroke>::Write(std::ostream& out) {
    out << ' ' << name_ << (Stroke ? " CS\n" : " cs\n");
}

template <std::int32_t Type, bool Stroke, bool Named>
PdfCmd_ComponentColor<Type, Stroke, Named>::PdfCmd_ComponentColor(PdfEngine* engine, std::int32_t count,
                                                                  const PdfColor& color)
    : count_(count) {
    SetEngine(engine);
    // ComponentByte undoes this division: byte 128 becomes about 0.50196, which scales back to
    // about 128.49 and truncates to 128. The added 0.49 there absorbs the small rounding error
    // made here.
    for (std::int32_t i = 0; i < count_ && i < 4; ++i) values_[i] = color[i] / 255.0;
}

template <std::int32_t Type, bool Stroke, bool Named>
const char* PdfCmd_ComponentColor<Type, Stroke, Named>::InitText() const {
    if (Named) return Stroke ? "PdfCmd_SCN::Init()" : "PdfCmd_scn::Init()";
    return Stroke ? "PdfCmd_SC::Init()" : "PdfCmd_sc::Init()";
}

template <std::int32_t Type, bool Stroke, bool Named>
const char* PdfCmd_ComponentColor<Type, Stroke, Named>::OperatorText() const {
    if (Named) return Stroke ? " SCN\n" : " scn\n";
    return Stroke ? " SC\n" : " sc\n";
}

template <std::int32_t Type, bool Stroke, bool Named>
void PdfCmd_ComponentColor<Type, Stroke, Named>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    const std::size_t count = operands.size();
    // Operands are taken from the end, so a pattern name, which stands last, is looked for at the
    // back and removed before the numbers. For 0.2 0.4 0.6 /P1 scn the count is 4 and components
    // is 3.
    const bool named = Named && count > 0 && operands.back()->GetKind() == PdfDirectObj::kName;
    const std::size_t components = named ? count - 1 : count;
    // sc and SC accept exactly 1, 3 or 4 components. scn and SCN accept zero to five, zero being a
    // pattern name alone or an empty operand list.
    if (Named ? components > 5 : (components != 1 && components != 3 && components != 4)) {
        throw V5R_EXCEPTION(InitText());
    }
    // A lone second name stands for no components.
    const bool nameOnly = Named && components == 1 && operands.front()->GetKind() == PdfDirectObj::kName;
    if (named) pattern_ = TakeText(operands);
    // With /A /B scn, /B has become the pattern and /A is the second name. The count is 1 although
    // no number is taken, so the component keeps the zero that values_ starts with.
    if (nameOnly) {
        secondName_ = TakeText(operands);
        count_ = 1;
        return;
    }
    count_ = static_cast<std::int32_t>(components);
    TakeNumbers(operands, components, values_);
}

template <std::int32_t Type, bool Stroke, bool Named>
PdfColor PdfCmd_ComponentColor<Type, Stroke, Named>::MakeColor(PdfColorSpace* space) const {
    PdfColor color;
    const bool indexed = space && space->GetFamily() == PdfColorSpace::kIndexed;
    for (std::int32_t i = 0; i < count_; ++i) {
        // An index must not be scaled: 7 in an Indexed space stays 7, whereas ComponentByte would
        // make 1785 of it and keep 249.
        color[i] = count_ == 5 || indexed ? RawByte(values_[i]) : ComponentByte(values_[i]);
    }
    return color;
}

template <std::int32_t Type, bool Stroke, bool Named>
void PdfCmd_ComponentColor<Type, Stroke, Named>::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    if (Stroke) {
        state.strokeColor = MakeColor(state.strokeSpace);
        // An empty name clears the pattern, so SCN with numbers alone ends an earlier pattern; SC
        // leaves the pattern as it is.
        if (Named) state.strokePattern = pattern_.empty() ? nullptr : &pattern_;
        return;
    }
    state.fillColor = MakeColor(state.fillSpace);
    if (Named) state.fillPattern = pattern_.empty() ? nullptr : &pattern_;
}

template <std::int32_t Type, bool Stroke, bool Named>
void PdfCmd_ComponentColor<Type, Stroke, Named>::Write(std::ostream& out) {
    if (!secondName_.empty()) out << ' ' << secondName_;
    // A second name stands in for the one counted component, so no number is written beside it.
    for (std::int32_t i = 0; i < count_ && secondName_.empty(); ++i) WriteNumber(out, values_[i]);
    if (!pattern_.empty()) out << ' ' << pattern_;
    out << OperatorText();
}

// The template members are defined in this source file, so each set of arguments the header
// derives a class from must be instantiated here, or that class fails to link. The arguments have
// to match the header's exactly, type id included.
template class PdfCmd_DeviceColor<27, 1, false>;
template class PdfCmd_DeviceColor<30, 1, true>;
template class PdfCmd_DeviceColor<29, 3, false>;
template class PdfCmd_DeviceColor<32, 3, true>;
template class PdfCmd_DeviceColor<28, 4, false>;
template class PdfCmd_DeviceColor<31, 4, true>;
template class PdfCmd_SpaceColor<25, false>;
template class PdfCmd_SpaceColor<26, true>;
template class PdfCmd_ComponentColor<33, false, false>;
template class PdfCmd_ComponentColor<35, true, false>;
template class PdfCmd_ComponentColor<34, false, true>;
template class PdfCmd_ComponentColor<36, true, true>;
