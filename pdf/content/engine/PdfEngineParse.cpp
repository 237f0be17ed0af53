// How the engine reads content streams into command lists and plays them.
#include <cctype>
#include <charconv>
#include <cstdio>

#include "pdf/content/engine/PdfCmd_PathPaint.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfTextReading.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"

namespace {

// Takes the int that peek() returns, so the end-of-stream value matches none of the tests and ends
// a number loop by itself.
bool StartsNumber(int c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// A number token of the path parser without its leading '+', which is read as a sign.
std::string_view Unsigned(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    return token;
}

// "+5" and the like, which the object reader takes for a keyword.
bool IsSignedNumber(std::string_view text) {
    return text.size() > 1 && text[0] == '+' &&
           (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.');
}

double ToNumber(std::string_view token) {
    token = Unsigned(token);
    double value = 0;
    const char* end = token.data() + token.size();
    // Only ec is looked at: an unreadable token such as "." or one out of range counts as 0, and
    // characters after the valid part are ignored.
    if (std::from_chars(token.data(), end, value).ec != std::errc()) return 0;
    return value;
}

// The numbers that the construction operators with operands take.
int PointCount(std::int32_t type) {
    // ParsePath compares this with the count of numbers it read, and a mismatch sends the operator
    // through Init instead of SetEngineValues. A new construction operator that does not take 4
    // numbers needs its own case.
    switch (type) {
        case 54:
            return 6;
        case 56:
        case 57:
            return 2;
        case 55:
            return 0;
        default:
            return 4;
    }
}

}  // namespace

PdfEngine::CmdList* PdfEngine::GetCommands() {
    if (!page_) return nullptr;
    if (!commands_) {
        // ParseContents returns early for streams already counted, so a fresh list has to start
        // from zero.
        parsedStreams_ = 0;
        ParseContents(commands_, contents_, false);
    }
    return commands_.get();
}

// Emptying the caller's pointer doubles as the stop signal: the loop in ParseCmds ends once list
// is null.
void PdfEngine::FreeCommands(std::unique_ptr<CmdList>& list) { list.reset(); }

void PdfEngine::ParseContents(std::unique_ptr<CmdList>& list, PdfDirectObj* contents, bool render) {
    if (!list) list = std::make_unique<CmdList>();
    PdfDirectObj* resolved = contents ? contents->GetRefObject(viewId_) : nullptr;
    const std::int16_t kind = resolved ? resolved->GetKind() : PdfDirectObj::kNull;
    // A page without contents is an empty page.
    if (kind == PdfDirectObj::kNull) return;
    if (kind == PdfDirectObj::kArray) return ParseContentArray(list, resolved, render);
    if (kind != PdfDirectObj::kStream) throw V5R_EXCEPTION("PdfEngine::ParseContents()");
    if (parsedStreams_ > 0) return;
    operands_.reserve(8);
    const std::string& data = resolved->GetStream();
    parsedStreams_ = 1;
    ParseCmds(list, data, render);
}

void PdfEngine::ParseContentArray(std::unique_ptr<CmdList>& list, PdfDirectObj* contents,
                                  bool render) {
    const std::size_t count = contents->GetElementCount();
    if (parsedStreams_ >= count) return;
    std::string block;
    // Starts after the streams already taken, so a later call adds only the elements that the
    // array has gained since.
    for (std::size_t i = parsedStreams_; i < count; ++i) {
        PdfDirectObj& element = (*contents)[static_cast<int>(i)];
        // Waits only while a background reader may still bring the object.
        if (page_ && page_->IsAsync()) AwaitObject(&element);
        PdfDirectObj* stream = element.GetRefObject(viewId_);
        if (stream && stream->GetKind() == PdfDirectObj::kStream) block += stream->GetStream();
        // The space keeps tokens of neighbouring streams apart: "q" and "Q" join as "q Q " and not
        // as "qQ". Joining before parsing also lets operands in one stream serve an operator in
        // the next.
        block += ' ';
    }
    operands_.reserve(8);
    parsedStreams_ = count;
    ParseCmds(list, block, render);
}

void PdfEngine::ParseCmds(std::unique_ptr<CmdList>& list, std::string_view data, bool render) {
    if (!list) list = std::make_unique<CmdList>();
    // The buffer is only read (and stepped back over the two letters of BI).
    bstreambuf buffer(const_cast<char*>(data.data()), data.size());
    std::istream in(&buffer);
    try {
        SkipWhiteSpaceAndComments(in);
        while (list && in.peek() != std::char_traits<char>::eof()) {
            auto object = std::make_unique<PdfDirectObj>();
            object->Read(in);
            if (object->GetKind() != PdfDirectObj::kKeyword) {
                operands_.push_back(std::move(object));
            } else if (IsSignedNumber(object->GetText())) {
                operands_.push_back(std::make_unique<PdfDirectObj>(Unsigned(object->GetText())));
            } else if (PdfCmdFactory make = PdfEngineFindOperator(object->GetText())) {
                TakeCommand(list, make(), in, render);
            } else {
                Warn("PdfEngine::ParseCmds() - Unsupported op code (" + object->GetText() + ")");
                // Dropped so that they do not pass to the next operator. Parsing goes on here,
                // whereas an unknown operator inside a path makes ParsePath throw.
                operands_.clear();
            }
            SkipWhiteSpaceAndComments(in);
        }
    } catch (...) {
        // operands_ is a member and outlives this call, so leftovers would become the first
        // operands of the next parse.
        operands_.clear();
        throw;
    }
    // Operands at the end of the stream belong to no operator.
    operands_.clear();
}

void PdfEngine::TakeCommand(std::unique_ptr<CmdList>& list, std::unique_ptr<PdfCmd> command,
                            std::istream& in, bool render) {
    command->Init(this, operands_, in);
    const bool draw = render && device_;
    if (command->IsPathConstructionOp()) {
        // ParsePath reads on to the painting operator and renders it itself. Only the painter
        // enters the list, so "0 0 m 9 9 l S" adds one command, S, that owns m and l.
        std::unique_ptr<PdfCmd> painter = ParsePath(in, std::move(command), render);
        if (painter) list->push_back(std::move(painter));
    } else {
        list->push_back(std::move(command));
        if (draw) list->back()->Render();
    }
    if (draw && IsAborted()) FreeCommands(list);
}

std::unique_ptr<PdfCmd> PdfEngine::ParsePath(std::istream& in, std::unique_ptr<PdfCmd> first,
                                             bool render) {
    auto members = std::make_unique<PdfCmd_PathPaint::Members>();
    std::unique_ptr<PdfCmd> current = std::move(first);
    const bool draw = render && device_;
    while (true) {
        members->push_back(std::move(current));
        SkipWhiteSpaceAndComments(in);
        // Six is the largest count in PointCount; the seventh slot makes a surplus operand visible
        // as a mismatch. Any further number is read by the object reader into others.
        double numbers[7] = {};
        std::string tokens[7];
        int count = 0;
        while (count < 7 && StartsNumber(in.peek())) {
            tokens[count] = PdfDirectObj::ReadNumberFast(in);
            numbers[count] = ToNumber(tokens[count]);
            ++count;
            SkipWhiteSpaceAndComments(in);
        }
        // A path that the stream ends before painting is dropped.
        if (in.peek() == std::char_traits<char>::eof()) return nullptr;
        // Operands other than numbers (a colour-space or pattern name met inside a path) are
        // read by the object reader up to the operator.
        PdfOperands others;
        auto keyword = std::make_unique<PdfDirectObj>();
        keyword->Read(in);
        while (keyword->GetKind() != PdfDirectObj::kKeyword || IsSignedNumber(keyword->GetText())) {
            if (keyword->GetKind() == PdfDirectObj::kKeyword)
                keyword = std::make_unique<PdfDirectObj>(Unsigned(keyword->GetText()));
            others.push_back(std::move(keyword));
            SkipWhiteSpaceAndComments(in);
            if (in.peek() == std::char_traits<char>::eof()) return nullptr;
            keyword = std::make_unique<PdfDirectObj>();
            keyword->Read(in);
        }
        PdfCmdFactory make = PdfEngineFindOperator(keyword->GetText());
        if (!make) throw V5R_EXCEPTION("PdfEngine::ParsePath()");
        current = make();
        if (others.empty() && current->IsPathConstructionOp() &&
            PointCount(current->GetType()) == count) {
            current->SetEngineValues(this, numbers, in);
        } else {
            // Other operators keep their operands as read (and check their count).
            PdfOperands operands;
            // Numbers first, then the others: that is their order in the stream, since the number
            // loop stops at the first token of another sort or after seven.
            for (int i = 0; i < count; ++i) {
                operands.push_back(std::make_unique<PdfDirectObj>(Unsigned(tokens[i])));
            }
            for (auto& other : others) operands.push_back(std::move(other));
            current->Init(this, operands, in);
        }
        if (draw && IsAborted()) return nullptr;
        // A command that does not paint goes back to the top of the loop and becomes a member in
        // stream order, whether it builds the path or not.
        if (!current->IsPaintOp()) continue;
        // The cast holds only while every command whose IsPaintOp() is true derives from
        // PdfCmd_PathPaint.
        auto& painter = static_cast<PdfCmd_PathPaint&>(*current);
        painter.SetPathCommands(std::move(members));
        if (draw) painter.Render();
        return current;
    }
}

void PdfEngine::RenderCommands(CmdList& list, std::int64_t first, std::int64_t last) {
    const std::int64_t size = static_cast<std::int64_t>(list.size());
    // A negative or too large last means the end of the list; for an empty list it becomes -1 and
    // the loop does not run.
    if (last < 0 || last >= size) last = size - 1;
    for (std::int64_t i = 0; i <= last; ++i) {
        PdfCmd& command = *list[static_cast<std::size_t>(i)];
        // Commands before first are played only if they set state, so that the range starts from
        // the state built up ahead of it. With first = 4, entries 0 to 3 are filtered and all from
        // 4 to last play.
        if (i >= first || command.IsStateSettingOp()) command.Render();
    }
}
