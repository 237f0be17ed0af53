/*
 * Turns the operands of the text-showing operators into a list of pieces, which PdfCmd_Text lays
 * out and draws, and writes the operators back. The operators build on each other: the double
 * quote sets the spacings and then renders as the single quote, which moves to the next line and
 * then renders as Tj. The string or array is kept next to the pieces for writing and for making
 * companions.
 */
#include "pdf/content/engine/PdfCmd_Text.h"

#include "pdf/content/engine/PdfCmd_TextState.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

std::string PdfCmd_Text::StringOperand(PdfDirectObj& operand) {
    if (operand.GetKind() != PdfDirectObj::kHexString) return operand.GetText();
    const std::string* bytes = operand.GetHexString();
    // A hex string without bytes gives an empty run.
    return bytes ? *bytes : std::string();
}

// Line ends are written as octal because a reader turns a raw carriage return in a literal string
// into a line feed. Three digits are always used, so a line feed followed by 7 becomes \0127 and
// still reads as two characters.
void PdfCmd_Text::WriteEscaped(std::ostream& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '\n':
                out << "\\012";
                break;
            case '\r':
                out << "\\015";
                break;
            case '(':
                out << "\\(";
                break;
            case ')':
                out << "\\)";
                break;
            case '\\':
                out << "\\\\";
                break;
            default:
                out << c;
                break;
        }
    }
}

// Needs at least one operand and clears the whole list, so other operands must be read before the
// call.
void PdfCmd_Tj::TakeString(PdfOperands& operands) {
    text_ = StringOperand(*operands.back());
    operands.clear();
    SetPieces({Piece{true, text_, 0}});
}

void PdfCmd_Tj::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_Tj::Init()");
    TakeString(operands);
}

void PdfCmd_Tj::SetEngineAndText(PdfEngine* engine, std::string text) {
    SetEngine(engine);
    text_ = std::move(text);
    SetPieces({Piece{true, text_, 0}});
}

// The ' and " operators inherit this, so their companion is a plain Tj that neither moves the line
// nor sets spacings.
std::unique_ptr<PdfCmd_Text> PdfCmd_Tj::MakeCompanion() const {
    auto companion = std::make_unique<PdfCmd_Tj>();
    companion->SetEngineAndText(GetEngine(), text_);
    return companion;
}

void PdfCmd_Tj::WriteString(std::ostream& out) {
    out << " (";
    WriteEscaped(out, text_);
    out << ')';
}

void PdfCmd_Tj::Write(std::ostream& out) {
    WriteString(out);
    out << " Tj\n";
}

void PdfCmd_tick::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_tick::Init()");
    TakeString(operands);
}

void PdfCmd_tick::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    // The move must come before the run is shown, and it happens at each render.
    PdfMoveTextLine(state, 0, -state.leading);
    PdfCmd_Tj::Render();
}

void PdfCmd_tick::Write(std::ostream& out) {
    WriteString(out);
    out << " '\n";
}

void PdfCmd_quote::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 3, "PdfCmd_quote::Init()");
    // Checked first, so that a non-number throws before any spacing is read.
    if (!operands[0]->IsNumber() || !operands[1]->IsNumber()) {
        throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
    }
    wordSpacing_ = operands[0]->GetPdfUnit();
    charSpacing_ = operands[1]->GetPdfUnit();
    TakeString(operands);
}

void PdfCmd_quote::Render() {
    PdfGraphicsState& state = GetEngine()->GetState();
    // The state holds the spacings in thousandths, so 0.5 becomes 500. They are set before the run
    // is laid out against the state, and nothing here restores them afterwards.
    state.wordSpacing = wordSpacing_ * 1000;
    state.charSpacing = charSpacing_ * 1000;
    PdfCmd_tick::Render();
}

void PdfCmd_quote::Write(std::ostream& out) {
    WriteNumber(out, wordSpacing_);
    out << ' ';
    WriteNumber(out, charSpacing_);
    WriteString(out);
    out << " \"\n";
}

PdfCmd_TJ::PdfCmd_TJ() = default;

PdfCmd_TJ::~PdfCmd_TJ() = default;

void PdfCmd_TJ::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_TJ::Init()");
    array_ = TakeObject(operands);
    TakePieces();
}

void PdfCmd_TJ::SetEngineAndArray(PdfEngine* engine, const PdfDirectObj& array) {
    SetEngine(engine);
    // The command owns a copy, so it does not depend on the lifetime of the caller's array.
    array_ = std::make_unique<PdfDirectObj>(array);
    TakePieces();
}

// Numbers become adjustments and other elements become text: [(A) 120 (B)] gives three pieces.
// Null elements are skipped, and an operand that is not an array gives an empty run.
void PdfCmd_TJ::TakePieces() {
    std::vector<Piece> pieces;
    if (array_->GetKind() == PdfDirectObj::kArray) {
        for (const auto& element : array_->GetElements()) {
            if (!element) continue;
            if (element->IsNumber()) {
                pieces.push_back(Piece{false, std::string(), element->GetReal()});
            } else {
                pieces.push_back(Piece{true, StringOperand(*element), 0});
            }
        }
    }
    SetPieces(std::move(pieces));
}

std::unique_ptr<PdfCmd_Text> PdfCmd_TJ::MakeCompanion() const {
    auto companion = std::make_unique<PdfCmd_TJ>();
    // Requires array_ to be set, by Init or SetEngineAndArray.
    companion->SetEngineAndArray(GetEngine(), *array_);
    return companion;
}

void PdfCmd_TJ::Write(std::ostream& out) {
    out << ' ';
    // Writes the kept array rather than the pieces; before an array is set, only the operator
    // comes out.
    if (array_) array_->Write(out);
    out << " TJ\n";
}
