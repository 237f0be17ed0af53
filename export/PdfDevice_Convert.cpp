/*
 * Holds the steps the web-edition devices share when they turn a page into files: folders and
 * templates, zoom steps, rendering, JPEG and Flash output, and page names. RenderAttached sends
 * the interpreter through this device, which draws nothing, while RenderImage makes a second
 * device that yields the pixels. The document must be set before the label helpers are called, as
 * they use it directly. Failures to make a folder, a Flash file, an image or a JPEG leave as
 * exceptions; an incomplete template copy is answered by false.
 */
#include "export/PdfDevice_Convert.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "book/IsOutOfDate.h"
#include "export/PublishFailure.h"
#include "export/WholeFile.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/FileCopy.h"

namespace fs = std::filesystem;

namespace {

// Ring size of the private document: the pages of one spread.
constexpr std::int16_t kPrivateRing = 2;

// Taken while static objects are made, before anything can change the current folder.
const fs::path& InitialFolder() {
    static const fs::path folder = [] {
        // The error code form does not throw; an exception while static objects are made would end
        // the program.
        std::error_code error;
        fs::path current = fs::current_path(error);
        return error ? fs::path(".") : current;
    }();
    return folder;
}

// Nothing reads this reference. Its initialiser makes the call that fixes the folder; without it
// the first caller would get whatever folder is current by then.
[[maybe_unused]] const fs::path& initialFolderAtStart = InitialFolder();

}  // namespace

PdfDevice_Convert::PdfDevice_Convert()
    : private_(std::make_unique<PdfDocument>()),
      templatesFolder_((StartFolder() / "Templates").string()) {}

// Defined here because the owning pointer needs the complete PdfDocument type to delete it.
PdfDevice_Convert::~PdfDevice_Convert() = default;

const fs::path& PdfDevice_Convert::StartFolder() { return InitialFolder(); }

void PdfDevice_Convert::SetOutputFolder(const std::string& folder) {
    std::string text = folder;
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    // Normalising can leave a trailing slash, which the loop removes; the size test keeps a lone
    // "/" from becoming an empty path.
    outputFolder_ = fs::path(text).lexically_normal().string();
    while (outputFolder_.size() > 1 && outputFolder_.back() == '/') outputFolder_.pop_back();
}

fs::path PdfDevice_Convert::HtmlFolder() const {
    return fs::path(outputFolder_) / (publish_ ? "html" : "html preview pages");
}

void PdfDevice_Convert::PrepareImageKeyed(PdfImage& image) {
    const std::uint8_t* rgb = image.GetRGB();
    if (!rgb) return;
    // Widening before the multiplication keeps large images from overflowing 32 bits. At three
    // bytes a pixel, 100 by 50 pixels need 15000 bytes.
    const std::size_t bytes = static_cast<std::size_t>(image.GetRGBWidth()) *
                              static_cast<std::size_t>(image.GetRGBHeight()) * 3;
    // The image holds only an untyped pointer, so the release must cast back to this same vector
    // type.
    image.SetDeviceData(new std::vector<std::uint8_t>(rgb, rgb + bytes));
}

void PdfDevice_Convert::ReleaseImageKeyed(PdfImage& image) {
    delete static_cast<std::vector<std::uint8_t>*>(image.GetDeviceData());
    // Clearing the pointer keeps a second release from freeing the copy twice; deleting null does
    // nothing.
    image.SetDeviceData(nullptr);
}

v5r::Rect PdfDevice_Convert::ZoomBox(PdfPage& page) {
    // Measuring the left half gives a spread the zoom steps of a single page rather than of the
    // double width. A spread without a left page falls back to its own box.
    if (auto* spread = dynamic_cast<PdfDoubleTruck*>(&page); spread && spread->GetLeftPage())
        return spread->GetLeftPage()->GetPageRect();
    return page.GetPageRect();
}

void PdfDevice_Convert::RenderAttached(PdfPage& page, double zoom) {
    SetZoom(zoom);
    SetOrigin(0, 0);
    AttachPage(&page);
    // Set only once the attach has succeeded, so an attach that throws leaves no page recorded.
    page_ = &page;
    try {
        Render(0);
    } catch (...) {
        page_ = nullptr;
        DetachPage();
        throw;
    }
    page_ = nullptr;
    DetachPage();
}

ZoomSteps PdfDevice_Convert::ComputeZoomSteps(PdfPage& page) const {
    return ZoomSteps::Compute(zoomSizes_, ZoomBox(page), maxZoom_);
}

void PdfDevice_Convert::CreateFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories answers false for a folder that already exists, so its result is ignored
    // and the folder itself is checked.
    if (error || !fs::is_directory(folder, error))
        throw PublishFailure("cannot make the folder " + folder.string());
}

bool PdfDevice_Convert::CheckSwfSize(const fs::path& swf) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(swf, error);
    // A file that is missing or cannot be read sets the error and counts as not large.
    if (error || size <= kLargeSwfBytes) return false;
    char text[64];
    // Adding 512 rounds to the nearest kilobyte: 400000 bytes become 400512 / 1024, shown as 391K.
    std::snprintf(text, sizeof text, "Large SWF file generated: %4ldK",
                  static_cast<long>((size + 512) / 1024));
    LogMessage(text);
    return true;
}

bool PdfDevice_Convert::CopyTemplate(const std::string& name, const fs::path& target) const {
    const fs::path source = fs::path(templatesFolder_) / name;
    std::error_code error;
    if (!fs::is_directory(source, error)) return false;
    return v5r::CopyDirectory(source.string(), target.string()) == 1;
}

PdfDocument& PdfDevice_Convert::OpenPrivateDocument() {
    if (!document_) throw V5R_EXCEPTION("PdfDevice_Convert::OpenPrivateDocument - no document");
    // An earlier opening is closed first, so callers must be done with pages taken from it.
    private_->Close();
    if (!private_->Init(document_->GetPath(), false, kPrivateRing))
        throw v5r::FileFault::NotOpened(document_->GetPath());
    private_->SetDoubleTruckMode('(');
    return *private_;
}

void PdfDevice_Convert::ExportSwf(PdfDocument& document, std::int32_t index, const fs::path& swf,
                                  const v5r::Rect& region, std::int32_t quality,
                                  bool removeRotation) {
    std::string report;
    if (PdfPageExport::ExportPageSwf(document, swf.string(), index, region, quality,
                                     removeRotation, &report))
        return;
    while (!report.empty() && report.back() == '\n') report.pop_back();
    throw PublishFailure("no SWF file made: " + report);
}

bool PdfDevice_Convert::IsSwfCurrent(const fs::path& swf) const {
    // Without a document there is nothing to compare with, and the file counts as not current.
    return document_ && !Kv::IsOutOfDate(document_->GetPath(), swf.string(), false);
}

std::string PdfDevice_Convert::PageLabel(std::int32_t index) const {
    std::string label;
    document_->GetPageLabel(index, label);
    const std::size_t first = label.find_first_not_of(' ');
    // A label of blanks alone finds no first character and is erased whole; "  A12" loses two
    // characters and becomes "A12".
    label.erase(0, first == std::string::npos ? label.size() : first);
    return label;
}

std::string PdfDevice_Convert::FileLabel(std::int32_t index, bool spread) const {
    return PdfPageExport::CleanFileName(document_->GetPageLabelText(index, spread));
}

std::unique_ptr<PdfDevice_for_DType_Image> PdfDevice_Convert::RenderImage(PdfPage& page,
                                                                          double zoom,
                                                                          bool honourRotation,
                                                                          const v5r::Rect& area) {
    auto device = std::make_unique<PdfDevice_for_DType_Image>();
    device->SetHonourPageRotation(honourRotation ? 1 : 0);
    // The image device starts with its own settings, so those that affect the picture are copied
    // before the render.
    device->SetKnockout(GetKnockout(), GetKnockoutColor());
    device->SetLinkText(GetLinkText(), GetLinkTextColor());
    device->SetRenderOptions(GetRenderOptions());
    device->SetWarnings(GetWarnings());
    device->AttachPage(&page);
    device->SetZoom(zoom);
    device->SetOrigin(0, 0);
    const v5r::Rect box = page.GetPageRect();
    // An area reaching over the page's edge is cut to the page box, so the image shows no space
    // outside the page.
    const v5r::Rect region =
        area.IsEmpty() ? box : area.Intersect(box.x, box.y, box.width, box.height);
    // The clip is in device units, so the zoom and origin must be set before this conversion.
    device->SetClipRect(device->PageToDeviceRect(region));
    device->Render(kRenderNoViewUpdate);
    device->DetachPage();
    // Checked here so that callers can use the result image without a test of their own.
    if (!device->GetResultImage())
        throw V5R_EXCEPTION("page " + std::to_string(page.GetPageIndex()) + " gave no image");
    return device;
}

void PdfDevice_Convert::TakeWarnings(const PdfDevice& renderer) {
    for (const auto& [text, count] : renderer.GetMessageCounts()) {
        // A text counted three times there is logged three times here, which keeps the totals
        // equal.
        for (std::int32_t i = 0; i < count; ++i) LogMessage(text.c_str());
    }
}

void PdfDevice_Convert::WriteJpeg(PdfImage& image, const fs::path& path, std::int32_t quality) {
    // Encoded here and written straight into the file's one temporary: the image's own writer
    // would make a temporary of that temporary, which no sweep of the page's name finds.
    const std::vector<std::uint8_t> bytes = image.EncodeJPEG(-1, quality, true);
    // No bytes means the encoding failed; throwing before the write leaves an existing file
    // untouched.
    if (bytes.empty()) throw PublishFailure("cannot write " + path.string());
    // The view only borrows the encoded bytes, so the vector must live until the write returns.
    WholeFile::Write(path,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
