// Image insertion into the bound page: the image becomes a new image XObject of the page's
// document under a new resource name, and commands appended to the command list paint it in a
// rectangle given from the top of the page. Resources that other pages share or inherit are
// copied into the page before the new name goes in, so no other page changes.

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "pdf/content/engine/PdfCmd_Color.h"
#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfCmd_General.h"
#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr const char* kAddFailure = "PdfEngine::AddImageXObject()";
constexpr const char* kCommandsFailure = "PdfEngine::InsertImageCommands()";

// The series and sequence numbers of new image names, shared by every engine of the process.
struct ImageNameCounters {
    std::mutex lock;
    std::int64_t series = 0;
    std::int64_t sequence = 0;
};

ImageNameCounters& NameCounters() {
    static ImageNameCounters counters;
    return counters;
}

std::string FormatName(const std::string& prefix, std::int64_t series, std::int64_t sequence) {
    return "/" + (prefix.empty() ? std::string("Art") : prefix) + std::to_string(series) + "." +
           std::to_string(sequence);
}

// Takes the next sequence number; while the dictionary already holds the name, the series
// moves on and the name is formed again with the sequence counter as it stands.
std::string NewImageName(const PdfDirectObj& xObjects, const std::string& prefix) {
    ImageNameCounters& counters = NameCounters();
    const std::lock_guard<std::mutex> hold(counters.lock);
    std::string name = FormatName(prefix, counters.series, counters.sequence++);
    while (xObjects.Find(name) != xObjects.End())
        name = FormatName(prefix, ++counters.series, counters.sequence);
    return name;
}

// Refuses an image with nothing to write or one whose stream data could not be held: the
// written size is counted in 64 bits before anything is allocated.
void CheckImageSize(const PdfImage& image) {
    const bool hasRGB = image.GetRGB() != nullptr;
    if (!hasRGB && !image.GetSamples()) throw V5R_EXCEPTION(kAddFailure);
    const std::int64_t width = hasRGB ? image.GetRGBWidth() : image.GetWidth();
    const std::int64_t height = hasRGB ? image.GetRGBHeight() : image.GetHeight();
    if (width <= 0 || height <= 0) throw V5R_EXCEPTION(kAddFailure);
    const std::int64_t rowBytes = image.IsImageMask() ? (width + 7) / 8 : width * 3;
    const std::int64_t limit = static_cast<std::int64_t>(PdfImage::kMaxRGBBytes);
    if (rowBytes > limit / height) throw V5R_EXCEPTION(kAddFailure);
}

// One component for an image mask or an image of a one-component space, else three.
std::int32_t ComponentCount(const PdfImage& image) {
    if (image.IsImageMask()) return 1;
    PdfColorSpace* space = image.GetColorSpace();
    return space && space->GetComponentCount() == 1 ? 1 : 3;
}

std::string DictionaryText(PdfDirectObj* dictionary) {
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict) return "<< >>";
    std::ostringstream text;
    dictionary->Write(text);
    return text.str();
}

// The value resolved when it is a dictionary that only this page reaches: a direct value, or
// an indirect object that no other page uses; null otherwise.
PdfDirectObj* OwnDictionary(PdfDocument& document, PdfDirectObj* value, std::int32_t& owner) {
    if (!value) return nullptr;
    if (value->GetKind() == PdfDirectObj::kDict) return value;
    if (value->GetKind() != PdfDirectObj::kRef) return nullptr;
    const std::int32_t number = value->GetRefNum();
    if (document.IsSharedObject(number)) return nullptr;
    PdfDirectObj* resolved = PdfFetch(value, 0);
    if (!resolved || resolved->GetKind() != PdfDirectObj::kDict) return nullptr;
    owner = number;
    return resolved;
}

PdfDirectObj& PageDictionary(PdfDocument& document, std::int32_t index) {
    PdfDirectObj* dictionary =
        document.GetXrefTable().FetchObject(document.GetPageObj(index)->GetObjectNumber(), 0);
    if (!dictionary || dictionary->GetKind() != PdfDirectObj::kDict)
        throw V5R_EXCEPTION(kAddFailure);
    return *dictionary;
}

// The page's resource dictionary, made the page's own first when the page inherits it or shares
// it with another page. owner: the number of the object that holds it.
PdfDirectObj& OwnResources(PdfDocument& document, std::int32_t index, std::int32_t& owner) {
    PdfDirectObj& page = PageDictionary(document, index);
    owner = page.GetObjectNumber();
    if (PdfDirectObj* own = OwnDictionary(document, page.Get("/Resources"), owner)) return *own;
    // The entries the page sees now, inherited ones included, in a dictionary of its own.
    const std::unique_ptr<PdfDirectObj> filled = document.GetPageObj(index);
    document.UpdatePageKey(index, "/Resources",
                           DictionaryText(PdfFetch(filled->Get("/Resources"), 0)));
    PdfDirectObj* made = PageDictionary(document, index).Get("/Resources");
    if (!made || made->GetKind() != PdfDirectObj::kDict) throw V5R_EXCEPTION(kAddFailure);
    return *made;
}

// The /XObject dictionary of the page's own resources, made or copied so that no other page
// reaches it. owner: the number of the object that holds it.
PdfDirectObj& OwnXObjects(PdfDocument& document, PdfDirectObj& resources, std::int32_t& owner) {
    PdfDirectObj* value = resources.Get("/XObject");
    if (PdfDirectObj* own = OwnDictionary(document, value, owner)) return *own;
    PdfDirectObj copy(resources.GetTable(), 0, 0);
    copy.Parse(value ? DictionaryText(PdfFetch(value, 0)) : std::string("<<>>"));
    resources.UpdateDictKey("/XObject", copy);
    return *resources.Get("/XObject");
}

void WriteImage(PdfImage& image, PdfDirectObj& stream, const std::string& filter) {
    if (image.IsImageMask()) {
        image.WriteAsImageMask(stream);
        return;
    }
    image.Update(stream, filter);
}

}  // namespace

void PdfEngine::InsertImage(PdfImage& image, const v5r::Rect& rect, const std::string& filter,
                            const std::string& prefix) {
    const std::string name = AddImageXObject(image, filter, prefix);
    const std::int32_t count = ComponentCount(image);
    InsertImageCommands(name, rect, count == 1 ? kGrayName : kRGBName, count, PdfColor{});
}

std::string PdfEngine::AddImageXObject(PdfImage& image, const std::string& filter,
                                       const std::string& prefix) {
    auto* page = dynamic_cast<PdfPage*>(page_);
    PdfDocument* document = page ? page->GetDocument() : nullptr;
    if (!document) throw V5R_EXCEPTION(kAddFailure);
    CheckImageSize(image);
    std::int32_t owner = 0;
    PdfDirectObj& resources = OwnResources(*document, page->GetPageIndex(), owner);
    PdfDirectObj& xObjects = OwnXObjects(*document, resources, owner);
    const std::string name = NewImageName(xObjects, prefix);

    PdfXrefTable& table = document->GetXrefTable();
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    PdfDirectObj* stream = table.NewObject(number, generation);
    image.SetName(name);
    try {
        WriteImage(image, *stream, filter);
    } catch (...) {
        table.FreeObject(number);
        throw;
    }
    PdfDirectObj reference(&table, 0, 0);
    reference.MakeReference(std::to_string(number) + " " + std::to_string(generation) + " R");
    xObjects.UpdateDictKey(name, reference);
    table.MarkDirty(owner);
    // The engine, and engines that bind the page later, draw from the page's own dictionaries
    // from now on.
    colorSpaces_ = xObjects_ = extGStates_ = fonts_ = shadings_ = patternResources_ = nullptr;
    SetResources(&resources);
    PdfView::PageObjects objects = page->GetPageObjects();
    if (objects.resources != &resources) {
        const bool async = page->IsAsync();
        objects.resources = &resources;
        page->SetPageObjects(objects);
        page->SetAsync(async);
    }
    return name;
}

void PdfEngine::InsertImageCommands(const std::string& name, const v5r::Rect& rect,
                                    const std::string& colorSpace, std::int32_t count,
                                    const PdfColor& color) {
    CmdList* list = GetCommands();
    if (!list || !page_ || count < 1 || count > 4) throw V5R_EXCEPTION(kCommandsFailure);
    for (double value : {rect.x, rect.y, rect.width, rect.height}) {
        if (!std::isfinite(value)) throw V5R_EXCEPTION(kCommandsFailure);
    }
    const v5r::Rect& pageRect = page_->GetViewPageRect();
    const PdfMatrix placement(rect.width, 0, 0, rect.height, pageRect.x + rect.x,
                              pageRect.y + pageRect.height - rect.y - rect.height);
    auto save = std::make_unique<PdfCmd_q>();
    save->SetEngine(this);
    auto restore = std::make_unique<PdfCmd_Q>();
    restore->SetEngine(this);
    list->push_back(std::move(save));
    list->push_back(std::make_unique<PdfCmd_cm>(this, placement));
    list->push_back(std::make_unique<PdfCmd_cs>(this, colorSpace));
    list->push_back(std::make_unique<PdfCmd_sc>(this, count, color));
    list->push_back(std::make_unique<PdfCmd_Do>(this, name));
    list->push_back(std::move(restore));
}
