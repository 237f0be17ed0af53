/*
 * Replays path operators as segments of the path that the graphics state currently points to. Init
 * or SetEngineValues stores the raw operands, and Render maps them, so one command can be rendered
 * again under another CTM. The clipping operators add no segments; they leave two flags in the
 * state for the painting command that follows.
 */
#include "pdf/content/engine/PdfCmd_Path.h"

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfPath.h"
#include "support/core/V5R_Exception.h"

// Copies Count numbers without checking them, so the caller's array must hold at least that many.
template <std::int32_t Type, int Count>
void PdfCmd_PathPoints<Type, Count>::SetEngineValues(PdfEngine* engine, const double* numbers,
                                                      std::istream&) {
    SetEngine(engine);
    for (int i = 0; i < Count; ++i) values_[i] = numbers[i];
}

template <std::int32_t Type, int Count>
void PdfCmd_PathPoints<Type, Count>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, Count, InitText());
    TakeNumbers(operands, Count, values_);
}

template <std::int32_t Type, int Count>
void PdfCmd_PathPoints<Type, Count>::Write(std::ostream& out) {
    for (double value : values_) WriteNumber(out, value);
    out << OperatorText();
}

template <std::int32_t Type>
void PdfCmd_PathMark<Type>::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    if (!operands.empty()) throw V5R_EXCEPTION(InitText());
}

template <std::int32_t Type>
void PdfCmd_PathMark<Type>::Write(std::ostream& out) {
    out << OperatorText();
}

namespace {

// Reads the CTM at the moment of the call, so a cm between two path operators affects only the
// points after it.
v5r::Point Map(PdfEngine& engine, double x, double y) {
    return engine.GetState().ctm.TransformPoint({x, y});
}

// The state's path pointer must be set before a path operator renders; a painting command points
// it at its own path while it builds.
PdfPath& CurrentPath(PdfEngine& engine) { return *engine.GetState().path; }

}  // namespace

void PdfCmd_m::Render() {
    PdfEngine& engine = *GetEngine();
    const v5r::Point p = Map(engine, values_[0], values_[1]);
    CurrentPath(engine).MoveTo(p.x, p.y);
}

void PdfCmd_l::Render() {
    PdfEngine& engine = *GetEngine();
    const v5r::Point p = Map(engine, values_[0], values_[1]);
    CurrentPath(engine).LineTo(p.x, p.y);
}

void PdfCmd_c::Render() {
    PdfEngine& engine = *GetEngine();
    const v5r::Point p1 = Map(engine, values_[0], values_[1]);
    const v5r::Point p2 = Map(engine, values_[2], values_[3]);
    const v5r::Point p3 = Map(engine, values_[4], values_[5]);
    CurrentPath(engine).CurveTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

void PdfCmd_v::Render() {
    PdfEngine& engine = *GetEngine();
    PdfPath& path = CurrentPath(engine);
    // The first control point is the current point, which is already in device space. Mapping it
    // again would apply the CTM twice: under a scale of 2, a stream x of 10 is stored as 20 and
    // would become 40.
    const v5r::Point p1 = path.GetCurrentPoint();
    const v5r::Point p2 = Map(engine, values_[0], values_[1]);
    const v5r::Point p3 = Map(engine, values_[2], values_[3]);
    path.CurveTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

void PdfCmd_y::Render() {
    PdfEngine& engine = *GetEngine();
    const v5r::Point p1 = Map(engine, values_[0], values_[1]);
    const v5r::Point p3 = Map(engine, values_[2], values_[3]);
    // The end point doubles as the second control point.
    CurrentPath(engine).CurveTo(p1.x, p1.y, p3.x, p3.y, p3.x, p3.y);
}

void PdfCmd_re::Render() {
    PdfEngine& engine = *GetEngine();
    PdfPath& path = CurrentPath(engine);
    const double x = values_[0], y = values_[1], w = values_[2], h = values_[3];
    // Each corner is mapped by itself, since a rotating or skewing CTM turns the rectangle into a
    // parallelogram. For 10 20 30 40 re the corners before mapping are (10,20), (40,20), (40,60)
    // and (10,60).
    const v5r::Point corners[4] = {Map(engine, x, y), Map(engine, x + w, y), Map(engine, x + w, y + h),
                                   Map(engine, x, y + h)};
    path.MoveTo(corners[0].x, corners[0].y);
    for (int i = 1; i < 4; ++i) path.LineTo(corners[i].x, corners[i].y);
    // Closing the subpath supplies the fourth side.
    path.ClosePath();
}

void PdfCmd_h::Render() { CurrentPath(*GetEngine()).ClosePath(); }

// Only marks the clip, because the path must still be painted under the old one. If W and W* both
// stand in a path, the later one sets the rule.
void PdfCmd_W::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    state.clipPending = 1;
    state.clipEvenOdd = 0;
}

void PdfCmd_W1::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    state.clipPending = 1;
    state.clipEvenOdd = 1;
}

// The numbers must match the base classes in the header, or the operator's Init and Write have no
// definition to link to.
template class PdfCmd_PathPoints<57, 2>;
template class PdfCmd_PathPoints<56, 2>;
template class PdfCmd_PathPoints<54, 6>;
template class PdfCmd_PathPoints<59, 4>;
template class PdfCmd_PathPoints<60, 4>;
template class PdfCmd_PathPoints<58, 4>;
template class PdfCmd_PathMark<55>;
template class PdfCmd_PathMark<61>;
template class PdfCmd_PathMark<62>;
