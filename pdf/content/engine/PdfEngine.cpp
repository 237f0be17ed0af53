/*
 * Binds one page to an engine and plays its content on a device, repeating the pass while objects
 * it needs are still arriving. SetPage prepares resources, device colour spaces and state. Render
 * then runs RenderPasses, which calls RenderPass once per attempt, and that in turn calls PlayPage
 * to parse or replay the command list. A shared retry mark, cleared before each pass, decides
 * whether another follows. A page must be bound before Render draws anything, and the engine's
 * save stack is kept in step with the device's.
 */
#include "pdf/content/engine/PdfEngine.h"

#include <unordered_map>

#include "pdf/content/engine/PdfCmdTable.h"
#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "support/core/V5R_Exception.h"

const std::string PdfEngine::kGrayName = "/DeviceGray";
const std::string PdfEngine::kRGBName = "/DeviceRGB";
const std::string PdfEngine::kCMYKName = "/DeviceCMYK";

namespace {

// The operator map, built once on first use and never changed after, so engines on any thread
// may look operators up.
const std::unordered_map<std::string_view, PdfCmdFactory>& OperatorMap() {
    // The keys are views into the table's text, so that text has to outlive the map. If two rows
    // share a text, emplace keeps the first.
    static const std::unordered_map<std::string_view, PdfCmdFactory> map = [] {
        std::unordered_map<std::string_view, PdfCmdFactory> rows;
        for (const PdfCmdRow& row : PdfCmdRows()) rows.emplace(row.text, row.make);
        return rows;
    }();
    return map;
}

}  // namespace

PdfCmdFactory PdfEngineFindOperator(std::string_view text) {
    auto found = OperatorMap().find(text);
    return found == OperatorMap().end() ? nullptr : found->second;
}

// Builds the map now, so the first operator lookup does not pay for it.
PdfEngine::PdfEngine() { OperatorMap(); }

PdfEngine::~PdfEngine() { ClearPage(); }

std::size_t PdfEngine::GetOperatorCount() { return OperatorMap().size(); }

// The order matters: the old page is released first, the resources are set before the colour
// spaces that may be looked up through them, and ResetGraphicsState comes last because it borrows
// rgb_.
void PdfEngine::SetPage(PdfView* page) {
    ClearPage();
    if (!page) return;
    page_ = page;
    viewId_ = page->GetViewId();
    const PdfView::PageObjects& objects = page->GetPageObjects();
    contents_ = objects.contents;
    SetResources(objects.resources ? ResolveResource(objects.resources) : nullptr);
    gray_ = CreatePdfColorSpace(std::string_view(kGrayName), true);
    rgb_ = CreatePdfColorSpace(std::string_view(kRGBName), true);
    cmyk_ = CreatePdfColorSpace(std::string_view(kCMYKName), true);
    saved_.clear();
    saveBase_ = 0;
    operands_.clear();
    ResetGraphicsState();
    // Makes the next pass hand its matrix to the page, unless kNoViewUpdate is set.
    matrixChanged_ = 1;
}

void PdfEngine::ClearPage() {
    FreeCommands(commands_);
    parsedStreams_ = 0;
    contents_ = nullptr;
    page_ = nullptr;
    colorSpaces_ = xObjects_ = extGStates_ = fonts_ = shadings_ = patternResources_ = nullptr;
    ClearPatternCache();
    ClearFormCache();
    // The saved states may point at the spaces about to go.
    saved_.clear();
    // The current state borrows raw colour space pointers too, so it is reset before gray_, rgb_
    // and cmyk_ are released.
    state_.Reset();
    lastPaintedPath_ = nullptr;
    gray_.reset();
    rgb_.reset();
    cmyk_.reset();
}

void PdfEngine::Warn(const char* text) const {
    if (device_ && device_->GetWarnings()) device_->LogMessage(text);
}

void PdfEngine::SetResources(PdfDirectObj* resources) {
    if (!resources || resources->GetKind() != PdfDirectObj::kDict) return;
    struct Slot {
        const char* key;
        // A reference to the member pointer, so assigning through the slot changes the engine's
        // own field.
        PdfDirectObj*& target;
    };
    const Slot slots[] = {{"/ColorSpace", colorSpaces_}, {"/XObject", xObjects_},
                          {"/ExtGState", extGStates_},   {"/Font", fonts_},
                          {"/Shading", shadings_},       {"/Pattern", patternResources_}};
    for (const Slot& slot : slots) {
        PdfDirectObj* entry = resources->Get(slot.key);
        if (!entry) continue;
        // An entry still loading leaves the earlier dictionary in place and asks for another pass;
        // the remaining keys are still handled.
        if (IsStillLoading(entry)) {
            RaiseRetry();
            continue;
        }
        PdfDirectObj* resolved = ResolveResource(entry);
        if (resolved && resolved->GetKind() == PdfDirectObj::kDict) slot.target = resolved;
    }
}

void PdfEngine::ResetGraphicsState() {
    state_.Reset();
    compatibilityDepth_ = 0;
    // Borrowed from rgb_, so these are null when no page is bound or the RGB space could not be
    // created yet.
    state_.fillSpace = state_.strokeSpace = rgb_.get();
    state_.fillSpaceName = state_.strokeSpaceName = &kRGBName;
}

void PdfEngine::PushGraphicsState() {
    // Saves a full copy of the engine's state and has the device save its own, so one
    // PopGraphicsState undoes both.
    saved_.push_back(std::make_unique<PdfGraphicsState>(state_));
    if (device_) device_->SaveState();
}

void PdfEngine::PopGraphicsState() {
    // A pop with nothing saved is ignored before it reaches the device, which keeps the two stacks
    // at equal depth.
    if (saved_.empty()) return;
    state_.Assign(*saved_.back());
    saved_.pop_back();
    if (device_) device_->RestoreState();
}

void PdfEngine::DrawLinks() {
    PushGraphicsState();
    const std::int32_t count = page_->GetLinkCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (PdfLink* link = page_->GetLink(i)) device_->DrawLinkFrame(*link);
    }
    PopGraphicsState();
}

bool PdfEngine::IsAborted() const { return device_ && device_->IsAborted() != 0; }

bool PdfEngine::ReadersRunning() const {
    // A view that is not a PdfPage counts as having no readers, so RenderPasses gives it at most
    // two passes.
    auto* page = dynamic_cast<PdfPage*>(page_);
    return page && page->GetReaderCount() > 0;
}

void PdfEngine::AwaitObject(PdfDirectObj* object) const {
    if (!object || object->GetKind() != PdfDirectObj::kRef) return;
    if (PdfDocument* document = object->GetDocument()) {
        document->AwaitObject(object->GetRefNum(), [this] { return IsAborted(); });
    }
}

std::uint64_t PdfEngine::ObjectLoads() const {
    auto* page = dynamic_cast<PdfPage*>(page_);
    PdfDocument* document = page ? page->GetDocument() : nullptr;
    return document ? document->GetObjectLoads() : 0;
}

void PdfEngine::WaitForObjectLoads(std::uint64_t loads) const {
    auto* page = dynamic_cast<PdfPage*>(page_);
    if (PdfDocument* document = page ? page->GetDocument() : nullptr) {
        document->WaitForObjectLoads(loads, [this] { return IsAborted(); });
    }
}

void PdfEngine::Render(PdfDevice* device, std::uint16_t* flags) {
    device_ = device;
    // The engine works on its own copy; of the changes made to it, only kRetried is written back
    // to the caller.
    flags_ = *flags;
    if (!page_) return;
    try {
        RenderPasses(flags);
    } catch (const v5r::AbortException&) {
        // A wait for a downloading object was abandoned; the device knows it asked for that.
    }
}

// Repeats passes until one is aborted or misses nothing. While readers run, each miss waits for
// the load count to move, for example from 7 to 8, and tries again. Once a pass started with no
// readers and still missed something, one last pass runs, and its result stands even if objects
// are missing.
void PdfEngine::RenderPasses(std::uint16_t* flags) {
    if (page_->IsAsync()) flags_ |= kMayBeLoading;
    if (flags_ & kNoViewUpdate) flags_ |= kRetried;
    // Text only implies the other two switches: 0x0008 becomes 0x000E.
    if (flags_ & kTextOnly) flags_ |= kNoXObjects | kNoPathPainting;
    if (!commands_) parsedStreams_ = 0;
    bool retriedAfterLoading = false;
    while (true) {
        retry_ = 0;
        // Read before the pass, so an object published during the pass ends the wait below.
        const std::uint64_t loads = ObjectLoads();
        const bool loading = ReadersRunning();
        if (!RenderPass(loading)) return;
        if (!retry_) return;
        flags_ |= kRetried;
        *flags |= kRetried;
        if (retriedAfterLoading) {
            retry_ = 0;
            return;
        }
        if (loading) {
            WaitForObjectLoads(loads);
            continue;
        }
        // With no readers left, the last pass must not treat a missing object as one that may
        // still come.
        flags_ &= static_cast<std::uint16_t>(~kMayBeLoading);
        retriedAfterLoading = true;
        Warn("PdfEngine::Render() - Acrobat Hint Table bug");
    }
}

bool PdfEngine::RenderPass(bool loading) {
    ResetGraphicsState();
    device_->BeginPage();
    // The depth to return to: content may leave saves without a matching restore, and these are
    // popped after the pass, also when an exception passes through.
    const std::size_t depth = saved_.size();
    saveBase_ = depth;
    defaultSpace_ = device_->GetDefaultColorSpace();
    state_.ctm = device_->GetPageToDeviceMatrix();
    const v5r::Rect pageBox = state_.ctm.TransformRect(page_->GetViewPageRect());
    v5r::Rect deviceBox;
    device_->GetClipBox(deviceBox);
    // An empty device clip means no limit, so the whole page box is used. Otherwise a device box
    // of 0,0 sized 100 by 100 and a page box of 20,20 sized 200 by 200 give 20,20 sized 80 by 80.
    clipBox_ = deviceBox.IsEmpty() ? pageBox
                                   : deviceBox.Intersect(pageBox.x, pageBox.y, pageBox.width, pageBox.height);
    device_->SetClipRect(clipBox_);
    if (!(flags_ & kNoViewUpdate) && matrixChanged_) page_->SetTransform(state_.ctm);
    try {
        PlayPage();
    } catch (...) {
        while (saved_.size() > depth) PopGraphicsState();
        throw;
    }
    while (saved_.size() > depth) PopGraphicsState();
    // An aborted pass leaves matrixChanged_ as it was and skips EndPage, and the false result
    // stops RenderPasses.
    if (IsAborted()) return false;
    matrixChanged_ = 0;
    // Links and highlights go on top of the content, so they are held back while readers run and
    // this pass missed something, as the page will be drawn again. The reset keeps the content's
    // last state from affecting them.
    if ((!loading || !retry_) && !(flags_ & (kTextOnly | kNoViewUpdate))) {
        ResetGraphicsState();
        DrawLinks();
        device_->DrawHighlights();
        device_->DrawSearchHits();
        device_->DrawPageHighlights();
    }
    device_->EndPage();
    return true;
}

// With no streams parsed yet, commands are drawn as they are parsed. Otherwise parsing draws
// nothing and the kept list is played from its start, with an abort check after each command.
void PdfEngine::PlayPage() {
    if (parsedStreams_ == 0) {
        ParseContents(commands_, contents_, true);
        return;
    }
    ParseContents(commands_, contents_, false);
    if (!commands_) return;
    for (const auto& command : *commands_) {
        command->Render();
        if (IsAborted()) return;
    }
}
