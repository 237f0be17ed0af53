// Content editing over the engine's command list: removal by rectangle, the optimiser that drops
// blocks and text state that have no effect, and writing the list back as the page's /Contents.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfCmd_Color.h"
#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfCmd_PathPaint.h"
#include "pdf/content/engine/PdfCmd_Text.h"
#include "pdf/content/engine/PdfCmd_TextState.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"

namespace {

// Edits a command list in memory and then carries the result into the page's objects. The three
// removal calls share one loop and differ only in the box test, which needs the boxes left by an
// earlier render. The optimiser drops silent blocks first and overridden text state second.
// Nothing reaches the document until PruneResources() replaces /Resources or WriteContents()
// stores the commands as text. PruneResources() keeps the names used by the list it is given, so
// that list should be the one that is written.
constexpr std::int32_t kTypeBI = 3;
constexpr std::int32_t kTypeDo = 6;
constexpr std::int32_t kTypeq = 22;
constexpr std::int32_t kTypeQ = 23;
constexpr std::int32_t kTypeTL = 39;
constexpr std::int32_t kTypeBT = 44;
constexpr std::int32_t kTypeTD = 47;
constexpr std::int32_t kTypeTm = 48;
constexpr std::int32_t kTypeTStar = 49;
constexpr std::int32_t kTypeTick = 52;
constexpr std::int32_t kTypeQuote = 53;
constexpr std::int32_t kTypen = 63;

// Parse() needs a complete stream object, so ten placeholder bytes match /Length 10 until
// SetStreamData() puts the real contents in.
constexpr const char* kFlateStreamStub =
    "<< /Filter /FlateDecode /Length 10 >> stream\n0123456789endstream\n";

enum class Removal { kInRect, kOutsideRect, kMatchingRect };

// The device-space box a command drew at the last render; none for commands without one.
std::optional<v5r::Rect> BoundsOf(PdfCmd& command) {
    if (command.IsTextShowOp()) return static_cast<PdfCmd_Text&>(command).GetBounds();
    if (command.GetType() == kTypeDo) {
        const v5r::Rect* placement = static_cast<PdfCmd_Do&>(command).GetLastPlacement();
        if (placement) return *placement;
        return std::nullopt;
    }
    // Commands that only set a clip have a box here too, which is how RemoveCommands() comes to
    // handle clips.
    if (auto* paint = dynamic_cast<PdfCmd_PathPaint*>(&command))
        return paint->GetPath().GetBounds();
    return std::nullopt;
}

// Edges that touch count as inside: with r from 10 to 30 in x, a box from 10 to 30 passes and one
// from 10 to 30.1 does not.
bool LiesInside(const v5r::Rect& box, const v5r::Rect& r) {
    return box.x >= r.x && box.x <= r.x + r.width && box.x + box.width >= r.x &&
           box.x + box.width <= r.x + r.width && box.y >= r.y && box.y <= r.y + r.height &&
           box.y + box.height >= r.y && box.y + box.height <= r.y + r.height;
}

// The intersection must have neither width nor height. A horizontal line crossing r has a common
// part of zero height but some width, so it does not count as a miss.
bool MissesRect(const v5r::Rect& box, const v5r::Rect& r) {
    const v5r::Rect common = box.Intersect(r.x, r.y, r.width, r.height);
    return common.width == 0 && common.height == 0;
}

// Size and overlap must each agree within 5 percent. For r of 100 by 50 the width must lie between
// 95 and 105, and the common area between 4750 and 5250; a box of the same size shifted by 6 in x
// shares only 94 by 50 = 4700 and fails.
bool MatchesRect(const v5r::Rect& box, const v5r::Rect& r) {
    const double area = r.width * r.height;
    const v5r::Rect common = box.Intersect(r.x, r.y, r.width, r.height);
    return std::fabs(r.width - box.width) < r.width * 0.05 &&
           std::fabs(r.height - box.height) < r.height * 0.05 &&
           std::fabs(common.width * common.height - area) < area * 0.05;
}

bool Decide(PdfCmd& command, const v5r::Rect& box, const v5r::Rect& rect, Removal how) {
    switch (how) {
        case Removal::kInRect:
            return LiesInside(box, rect);
        case Removal::kOutsideRect:
            return MissesRect(box, rect);
        case Removal::kMatchingRect:
            // An XObject slightly larger than the rectangle would fail the inside test, so it gets
            // the tolerant one as well.
            return LiesInside(box, rect) ||
                   (command.GetType() == kTypeDo && MatchesRect(box, rect));
    }
    return false;
}

bool IsClipping(PdfCmd& command) {
    auto* paint = dynamic_cast<PdfCmd_PathPaint*>(&command);
    return paint && paint->HasClip();
}

// Erases the rest of the q..Q block that begins after position from (the closing Q stays).
// Marked-content commands stay unless keepMarks is false.
void EraseRestOfBlock(PdfEngine::CmdList& list, std::size_t from, bool keepMarks) {
    // Depth counts the q's opened since from, so only a Q at depth 0 is the block's own. In "a q b
    // Q c Q d", starting at a, everything up to c goes and the last Q and d stay. Without a
    // closing Q the erasing runs to the end of the list.
    std::int32_t depth = 0;
    std::size_t at = from;
    while (at < list.size()) {
        PdfCmd& command = *list[at];
        if (command.GetType() == kTypeQ && depth == 0) return;
        if (command.GetType() == kTypeq) ++depth;
        if (command.GetType() == kTypeQ) --depth;
        if (keepMarks && command.IsMarkedContentOp()) {
            ++at;
            continue;
        }
        // The next command slides into this position, so the index moves only past commands that
        // are kept.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void RemoveCommands(PdfEngine::CmdList& list, const v5r::Rect& rect, Removal how) {
    std::size_t at = 0;
    while (at < list.size()) {
        PdfCmd& command = *list[at];
        const std::optional<v5r::Rect> box = BoundsOf(command);
        // Commands without a box, such as state operators, always stay at this step.
        if (!box || !Decide(command, *box, rect, how)) {
            ++at;
            continue;
        }
        const bool clipping = IsClipping(command);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        // With the clip gone, the commands it limited would paint beyond it, so the rest of its
        // block goes too.
        if (clipping) EraseRestOfBlock(list, at, how != Removal::kOutsideRect);
    }
}

// Marks paint; n only ends a path (a clip set by it ends with its block).
bool Paints(const PdfCmd& command) {
    const std::int32_t type = command.GetType();
    return command.IsTextShowOp() || (command.IsPaintOp() && type != kTypen) || type == kTypeDo ||
           type == kTypeBI;
}

// The forward pass of the optimiser: q..Q blocks in which nothing paints are dropped.
void DropSilentBlocks(PdfEngine::CmdList& list) {
    struct Open {
        // Position of the block's q in kept, not in the source list; dropping the block cuts kept
        // back to here.
        std::size_t at;
        bool paints;
    };
    PdfEngine::CmdList kept;
    kept.reserve(list.size());
    std::vector<Open> open;
    for (auto& command : list) {
        const std::int32_t type = command->GetType();
        if (type == kTypeq) {
            open.push_back({kept.size(), false});
        } else if (Paints(*command) && !open.empty()) {
            // Only the innermost block is marked now; its Q passes the mark outward.
            open.back().paints = true;
        } else if (type == kTypeQ && !open.empty()) {
            const Open block = open.back();
            open.pop_back();
            if (!block.paints) {
                // For "q cm Q" kept ends in q and cm: both are cut off here and the Q is never
                // added.
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(block.at), kept.end());
                command.reset();
                continue;
            }
            // A block that holds a painting block must survive as well, since its state applies to
            // the inner one.
            if (!open.empty()) open.back().paints = true;
        }
        // A Q without an open q, and a q that is never closed, both end up here and are kept.
        kept.push_back(std::move(command));
    }
    list = std::move(kept);
}

// The range includes kTypeTL. Each of these sets its value outright, which is what lets a later
// one replace an earlier one.
bool IsOverridable(std::int32_t type) { return (type >= 37 && type <= 43) || type == kTypeTm; }

// T*, ' and " move down by the current leading. TD sets the leading itself but is grouped with
// them, so a TL before it is kept.
bool UsesLeading(std::int32_t type) {
    return type == kTypeTStar || type == kTypeTick || type == kTypeQuote || type == kTypeTD;
}

// Saved state must not be judged across q or Q, and text already shown has used the state before
// it.
bool EndsWalk(const PdfCmd& command) {
    const std::int32_t type = command.GetType();
    return type == kTypeQ || type == kTypeq || type == kTypeBT || command.IsTextShowOp();
}

// Marks, walking back from before position end, the text state operators that a later one
// of the same kind overrides before any text or leading user sees them.
void MarkOverridden(const PdfEngine::CmdList& list, std::size_t end, std::vector<bool>& dropped) {
    // Types met so far on the way back. In "Tm Tm Tj" the walk from Tj records the second Tm and
    // marks the first. In "TL T* TL" the T* takes TL out of the set again, so the first TL stays.
    std::set<std::int32_t> seen;
    for (std::size_t at = end; at-- > 0;) {
        const PdfCmd& command = *list[at];
        if (EndsWalk(command)) return;
        const std::int32_t type = command.GetType();
        if (UsesLeading(type)) seen.erase(kTypeTL);
        if (!IsOverridable(type)) continue;
        if (!seen.insert(type).second) dropped[at] = true;
    }
}

// The backward pass of the optimiser.
void DropOverriddenTextState(PdfEngine::CmdList& list) {
    std::vector<bool> dropped(list.size(), false);
    MarkOverridden(list, list.size(), dropped);
    // Walks start only at the list's end and before each text show command, so a run that ends at
    // q, Q or BT is left as it is. Marks are collected before anything moves, because they refer
    // to positions in the list.
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (list[at]->IsTextShowOp()) MarkOverridden(list, at, dropped);
    }
    PdfEngine::CmdList kept;
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (!dropped[at]) kept.push_back(std::move(list[at]));
    }
    list = std::move(kept);
}

std::unique_ptr<PdfCmd> MakeCommand(const char* text, PdfEngine* engine) {
    PdfCmdFactory factory = PdfEngineFindOperator(text);
    if (!factory) throw V5R_EXCEPTION("PdfEngine::WrapCommandsInSaveRestore()");
    std::unique_ptr<PdfCmd> command = factory();
    // The factory takes no engine, so the command has to be bound before it joins the list.
    command->SetEngine(engine);
    return command;
}

// The resource names of one kind that the list uses.
struct UsedNames {
    std::set<std::string> fonts;
    std::set<std::string> xObjects;
    std::set<std::string> colorSpaces;
};

// Names are collected with their leading slash, because KeptEntries() compares them with
// dictionary keys as they stand.
UsedNames NamesUsedBy(const PdfEngine::CmdList& list) {
    UsedNames used;
    for (const auto& command : list) {
        if (auto* font = dynamic_cast<const PdfCmd_Tf*>(command.get()))
            used.fonts.insert(font->GetName());
        else if (auto* place = dynamic_cast<const PdfCmd_Do*>(command.get()))
            used.xObjects.insert(place->GetName());
        else if (auto* fill = dynamic_cast<const PdfCmd_cs*>(command.get()))
            used.colorSpaces.insert(fill->GetName());
        else if (auto* stroke = dynamic_cast<const PdfCmd_CS*>(command.get()))
            used.colorSpaces.insert(stroke->GetName());
    }
    // The device colour operators draw through these when the page defines them.
    used.colorSpaces.insert({"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"});
    return used;
}

// The entries of a resource dictionary whose names are used, as dictionary text; none when
// every entry is used.
std::optional<std::string> KeptEntries(PdfDirectObj* dictionary,
                                       const std::set<std::string>& used) {
    // None also stands for a missing dictionary; PruneResources() then copies whatever the page
    // has under that key.
    if (!dictionary) return std::nullopt;
    std::ostringstream text;
    text << "<<";
    bool dropped = false;
    for (const auto& [name, value] : dictionary->GetEntries()) {
        if (!used.count(std::string(name))) {
            dropped = true;
            continue;
        }
        text << " " << name << " ";
        value->Write(text);
    }
    text << " >>";
    if (!dropped) return std::nullopt;
    return text.str();
}

// Zero marks a missing or direct value, which has no object to share or free; callers test for a
// number above zero.
std::int32_t ObjectNumberOf(PdfDirectObj* value) {
    return value && value->GetKind() == PdfDirectObj::kRef ? value->GetRefNum() : 0;
}

}  // namespace

void PdfEngine::RemoveCommandsInRect(CmdList& list, const v5r::Rect& rect) {
    RemoveCommands(list, rect, Removal::kInRect);
}

void PdfEngine::RemoveCommandsOutsideRect(CmdList& list, const v5r::Rect& rect) {
    RemoveCommands(list, rect, Removal::kOutsideRect);
}

void PdfEngine::RemoveCommandsMatchingRect(CmdList& list, const v5r::Rect& rect) {
    RemoveCommands(list, rect, Removal::kMatchingRect);
}

void PdfEngine::OptimizeCommands(CmdList& list) {
    // Silent blocks must go first, because their q and Q would stop the walks of the second pass.
    // "Tm q Q Tm Tj" becomes "Tm Tm Tj", and only then can the first Tm be dropped.
    DropSilentBlocks(list);
    DropOverriddenTextState(list);
}

void PdfEngine::PruneResources(const CmdList& list) {
    auto* page = dynamic_cast<PdfPage*>(page_);
    PdfDocument* document = page ? page->GetDocument() : nullptr;
    if (!document) throw V5R_EXCEPTION("PdfEngine::PruneResources()");
    PdfDirectObj* resources = page->GetPageObjects().resources;
    resources = resources ? ResolveResource(resources) : nullptr;
    if (!resources || resources->GetKind() != PdfDirectObj::kDict) return;

    // The replacement texts are built in full while the engine's dictionaries still stand; the
    // update below replaces them.
    const UsedNames used = NamesUsedBy(list);
    const std::pair<const char*, std::optional<std::string>> pruned[] = {
        {"/Font", KeptEntries(fonts_, used.fonts)},
        {"/XObject", KeptEntries(xObjects_, used.xObjects)},
        {"/ColorSpace", KeptEntries(colorSpaces_, used.colorSpaces)}};
    bool changed = false;
    for (const auto& [key, text] : pruned) changed = changed || text.has_value();
    if (!changed) return;

    // A new dictionary in the page itself: the old one may be inherited or shared by pages
    // that still use what this one drops.
    std::ostringstream text;
    text << "<<";
    for (const auto& entry : resources->GetEntries()) {
        const auto& value = entry.second;
        text << " " << entry.first << " ";
        const auto replaced =
            std::find_if(std::begin(pruned), std::end(pruned),
                         [&](const auto& slot) { return entry.first == slot.first; });
        // Keys outside the three pruned kinds, and kinds that lost nothing, are copied as they
        // are.
        if (replaced != std::end(pruned) && replaced->second)
            text << *replaced->second;
        else
            value->Write(text);
    }
    text << " >>";
    const std::int32_t index = page->GetPageIndex();
    document->UpdatePageKey(index, "/Resources", text.str());
    // The engine's resource dictionaries were those just replaced.
    colorSpaces_ = xObjects_ = extGStates_ = fonts_ = shadings_ = patternResources_ = nullptr;
    // Cached pattern and form lists are keyed by object address, so they must not outlast the
    // dictionaries they were reached through.
    ClearPatternCache();
    ClearFormCache();
    PdfDirectObj* dictionary =
        document->GetXrefTable().FetchObject(document->GetPageObj(index)->GetObjectNumber(), 0);
    if (dictionary) SetResources(dictionary->Get("/Resources"));
}

void PdfEngine::WrapCommandsInSaveRestore() {
    CmdList* list = GetCommands();
    if (!list) throw V5R_EXCEPTION("PdfEngine::WrapCommandsInSaveRestore()");
    // State set by the existing commands now ends at the final Q, so commands appended later do
    // not inherit its matrix, clip or colours.
    list->insert(list->begin(), MakeCommand("q", this));
    list->push_back(MakeCommand("Q", this));
}

void PdfEngine::WriteContents() {
    const char* failure = "PdfEngine::WriteContents()";
    CmdList* list = GetCommands();
    auto* page = dynamic_cast<PdfPage*>(page_);
    PdfDocument* document = page ? page->GetDocument() : nullptr;
    if (!list || !document) throw V5R_EXCEPTION(failure);
    std::ostringstream out;
    // All commands are written out before the document is touched, so a throw from one of them
    // leaves the page unchanged.
    for (const auto& command : *list) command->Write(out);
    const std::string text = out.str();

    const std::int32_t index = page->GetPageIndex();
    PdfXrefTable& table = document->GetXrefTable();
    PdfDirectObj* dictionary = table.FetchObject(document->GetPageObj(index)->GetObjectNumber(), 0);
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION(failure);
    PdfDirectObj* value = dictionary->Get("/Contents");
    PdfDirectObj* contents = PdfFetch(value, 0);
    // Above zero only when /Contents is a reference; it may name a stream or an array, hence the
    // kind test below.
    const std::int32_t own = ObjectNumberOf(value);
    // Another page drawing the same stream must not change with this one.
    if (contents && contents->GetKind() == PdfDirectObj::kStream && own > 0 &&
        !document->IsSharedObject(own)) {
        // The stream keeps its object number, so the page's /Contents entry needs no change.
        contents->SetStreamData(text.data(), text.size());
        return;
    }
    if (contents && contents->GetKind() == PdfDirectObj::kArray) {
        std::vector<std::int32_t> parts;
        for (const auto& element : contents->GetElements())
            parts.push_back(ObjectNumberOf(element.get()));
        // Parts used elsewhere stay in the table; the others are freed because one new stream
        // replaces the whole array.
        for (std::int32_t part : parts) {
            if (part > 0 && !document->IsSharedObject(part)) table.FreeObject(part);
        }
    }
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* stream = table.NewObject(number, generation);
    stream->Parse(kFlateStreamStub);
    // For object 12 of generation 0 this parses as "[12 0 R ]", a one-element array.
    PdfDirectObj reference("[" + std::to_string(number) + " " + std::to_string(generation) +
                           " R ]");
    document->UpdatePageContents(index, reference);
    stream->SetStreamData(text.data(), text.size());
}
