/*
 * Applies the operators that change general graphics state: line style, dash, rendering intent,
 * flatness, opacity, saving and restoring, and the matrix. Init checks the operand count and keeps
 * the values in the command; Render copies them into the engine's current state, or pushes or pops
 * that state, and Write puts the operator back as text from the kept values. Since q, Q and cm act
 * on whatever state is current, commands must render in content order. The line width depends on
 * both w and cm, so each of them rescales it.
 */
#include "pdf/content/engine/PdfCmd_General.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// Noinit operators accept no operand.
void ExpectNone(const PdfOperands& operands, const char* failText) {
    if (!operands.empty()) throw V5R_EXCEPTION(failText);
}

}  // namespace

void PdfCmd_w::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_w::Init()");
    width_ = TakeNumber(operands);
}

void PdfCmd_w::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    // A negative width counts as its absolute value and a non-finite one as 0. Only the state gets
    // the adjusted number; width_ keeps what was read, for Write.
    state.userLineWidth = std::isfinite(width_) ? std::fabs(width_) : 0;
    // The scaled width is derived from the user width, so it has to be refreshed after every
    // change of it.
    state.ScaleLineWidth();
}

void PdfCmd_w::Write(std::ostream& out) {
    WriteNumber(out, width_);
    out << " w\n";
}

void PdfCmd_J::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_J::Init()");
    // The value is narrowed to 16 bits before it is kept, so 65537 would become 1, and Write gives
    // the narrowed number.
    cap_ = static_cast<std::uint16_t>(TakeInteger(operands));
}

void PdfCmd_J::Render() { GetEngine()->GetState().lineCap = cap_; }

void PdfCmd_J::Write(std::ostream& out) { out << ' ' << cap_ << " J\n"; }

void PdfCmd_j::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_j::Init()");
    join_ = static_cast<std::uint16_t>(TakeInteger(operands));
}

void PdfCmd_j::Render() { GetEngine()->GetState().lineJoin = join_; }

void PdfCmd_j::Write(std::ostream& out) { out << ' ' << join_ << " j\n"; }

void PdfCmd_M::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_M::Init()");
    limit_ = TakeNumber(operands);
}

void PdfCmd_M::Render() { GetEngine()->GetState().miterLimit = limit_; }

void PdfCmd_M::Write(std::ostream& out) {
    WriteNumber(out, limit_);
    out << " M\n";
}

void PdfCmd_d::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 2, "PdfCmd_d::Init()");
    PdfDirectObj& array = *operands.front();
    if (array.GetKind() == PdfDirectObj::kArray) {
        // The elements are checked before anything is taken or stored, so a bad array throws with
        // dash_ and phase_ untouched.
        for (const auto& element : array.GetElements()) {
            if (!element->IsNumber()) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
        }
    } else if (!array.GetEntries().empty()) {
        throw V5R_EXCEPTION("Invalid use of PdfDirectObj::operator[](int index)");
    }
    phase_ = TakeNumber(operands);
    // array refers to an operand still held by the list. Taking the phase removed only the last
    // operand, so the array is alive here, and the list may be cleared only after this loop.
    for (const auto& element : array.GetElements()) dash_.push_back(element->GetPdfUnit());
    operands.clear();
}

void PdfCmd_d::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    state.dash = dash_;
    state.dashPhase = phase_;
    // An empty dash array means a solid line, where a phase has nothing to shift, so no warning is
    // due.
    if (!dash_.empty() && phase_ != 0)
        GetEngine()->Warn("PdfCmd_d::Render() - Line Dash Phase not supported");
}

void PdfCmd_d::Write(std::ostream& out) {
    out << " [";
    for (double element : dash_) WriteNumber(out, element);
    out << ']';
    WriteNumber(out, phase_);
    out << " d\n";
}

void PdfCmd_ri::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_ri::Init()");
    intent_ = TakeText(operands);
}

void PdfCmd_ri::Render() { GetEngine()->GetState().renderingIntent = intent_; }

void PdfCmd_ri::Write(std::ostream& out) { out << ' ' << intent_ << " ri\n"; }

void PdfCmd_i::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_i::Init()");
    flatness_ = static_cast<std::uint16_t>(TakeInteger(operands));
}

void PdfCmd_i::Render() { GetEngine()->GetState().flatness = flatness_; }

void PdfCmd_i::Write(std::ostream& out) { out << ' ' << flatness_ << " i\n"; }

void PdfCmd_gs::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_gs::Init()");
    name_ = TakeText(operands);
}

namespace {

// An opacity entry of a graphics-state dictionary, when it holds a number.
void SetTransparency(PdfDirectObj& dictionary, std::string_view key, std::int32_t viewId,
                     std::uint8_t& transparency) {
    // The state holds transparency, the reverse of the opacity in the dictionary: opacity 1 gives
    // 0, 0.25 gives 0.75 × 255 = 191.25 and so 191, and 0 gives 255. Clamping first keeps the
    // result within a byte. A missing or non-numeric entry leaves the current value in force.
    PdfDirectObj* alpha = dictionary.Get(key);
    if (alpha) alpha = alpha->GetRefObject(viewId);
    if (!alpha || !alpha->IsNumber()) return;
    const double opacity = std::clamp(alpha->GetPdfUnit(), 0.0, 1.0);
    transparency = static_cast<std::uint8_t>(std::lround((1 - opacity) * 255));
}

}  // namespace

void PdfCmd_gs::Render() {
    PdfEngine& engine = *GetEngine();
    PdfDirectObj* resources = engine.GetExtGStateResources();
    PdfDirectObj* entry =
        resources && resources->GetKind() == PdfDirectObj::kDict ? resources->Get(name_) : nullptr;
    PdfDirectObj* dictionary = entry ? entry->GetRefObject(engine.GetViewId()) : nullptr;
    // A name that leads to no dictionary changes nothing and gives no warning. The lookup is
    // repeated on every pass, as nothing is cached.
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict) return;
    PdfGraphicsState& state = engine.GetState();
    // /ca applies to filling and /CA to stroking; the keys differ only in case.
    SetTransparency(*dictionary, "/ca", engine.GetViewId(), state.transparency);
    SetTransparency(*dictionary, "/CA", engine.GetViewId(), state.strokeTransparency);
}

void PdfCmd_gs::Write(std::ostream& out) { out << ' ' << name_ << " gs\n"; }

void PdfCmd_q::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectNone(operands, "PdfCmd_q::Init()");
}

void PdfCmd_q::Render() { GetEngine()->PushGraphicsState(); }

void PdfCmd_Q::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectNone(operands, "PdfCmd_Q::Init()");
}

void PdfCmd_Q::Render() {
    PdfEngine& engine = *GetEngine();
    // A Q with no q of its own content to match is passed over.
    if (engine.GetSaveDepth() == 0 || engine.GetSaveDepth() <= engine.GetSaveBase()) return;
    engine.PopGraphicsState();
}

PdfCmd_cm::PdfCmd_cm(PdfEngine* engine, const PdfMatrix& matrix) : matrix_(matrix) {
    SetEngine(engine);
}

void PdfCmd_cm::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 6, "PdfCmd_cm::Init()");
    double v[6];
    TakeNumbers(operands, 6, v);
    matrix_.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void PdfCmd_cm::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    // The new matrix goes on the left, so it acts before the old CTM. With a CTM that doubles both
    // axes, 1 0 0 1 10 0 cm moves the origin to 20 on the device; the other order would give 10.
    state.ctm = matrix_.Multiply(state.ctm);
    // Must follow the CTM update, because the width is scaled by the matrix now in the state.
    state.ScaleLineWidth();
}

void PdfCmd_cm::Write(std::ostream& out) {
    // Render leaves matrix_ alone, so these are the operands in their order a to f, however often
    // the command was rendered.
    for (double value :
         {matrix_.a(), matrix_.b(), matrix_.c(), matrix_.d(), matrix_.e(), matrix_.f()}) {
        WriteNumber(out, value);
    }
    out << " cm\n";
}
