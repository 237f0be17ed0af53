/*
 * Ties an output device to its interpreter engine, its font cache and one attached page.
 * AttachPage registers the device with the page, computes the page matrix and binds the engine;
 * Render then plays the page through that engine. Zoom and origin are kept apart from the page
 * matrix, and changing either invalidates the engine's matrix.
 */
#include "pdf/content/PdfDevice.h"

#include "pdf/content/PdfDeviceColorSpaces.h"
#include "pdf/content/PdfEngine.h"
#include "pdf/content/PdfFont.h"
#include "pdf/content/PdfFontMgr.h"
#include "pdf/content/PdfPage.h"
#include "pdf/content/PdfView.h"

PdfDevice::PdfDevice() : engine_(std::make_unique<PdfEngine>()), fontMgr_(std::make_unique<PdfFontMgr>(*this)) {}

PdfDevice::~PdfDevice() {
    // The derived device is gone: the fonts are deleted without calling it back.
    fontMgr_.reset();
    DetachPage();
    engine_.reset();
}

void PdfDevice::AttachPage(PdfView* page) {
    if (page == page_) return;
    DetachPage();
    if (!page) return;
    page_ = page;
    page_->AddDevice(this);
    ComputePageMatrix();
    engine_->SetPage(page);
}

void PdfDevice::DetachPage() {
    if (!page_) return;
    // The fonts are released while the engine is still bound to the page, as its view id selects
    // them. The manager is already gone when the destructor gets here.
    if (fontMgr_) fontMgr_->ReleaseView(engine_->GetViewId());
    page_->RemoveDevice(this);
    page_ = nullptr;
    // The engine lets go too: the page may be deleted once the device is off its list.
    engine_->SetPage(nullptr);
}

void PdfDevice::ComputePageMatrix() {
    pageMatrix_.SetIdentity();
    auto* page = dynamic_cast<PdfPage*>(page_);
    if (!page) return;
    const PdfMatrix rotation = page->GetRotationMatrix();
    const v5r::Rect rotated = rotation.TransformRect(page->GetViewPageRect());
    // Moves the rotated box to the origin and turns y downwards. For a box at x 10, y 20 with
    // height 100, the point (10, 120) becomes (0, 0) and (10, 20) becomes (0, 100).
    const PdfMatrix flip(1, 0, 0, -1, -rotated.x, rotated.y + rotated.height);
    pageMatrix_ = rotation.Multiply(flip);
}

PdfColorSpace* PdfDevice::GetDefaultColorSpace() {
    if (!defaultSpace_) {
        defaultSpace_ = std::make_unique<PdfColorSpace_RGB>();
        defaultSpace_->Init(nullptr, nullptr);
    }
    return defaultSpace_.get();
}

void PdfDevice::Render(std::uint16_t flags) {
    flags_ = flags;
    engine_->Render(this, &flags_);
    EndRender(0);
}

PdfFont* PdfDevice::GetCurrentFont() { return fontMgr_->GetFont(*engine_); }

void PdfDevice::DrawText(PdfFont& font, const v5r::Rect&, const std::vector<v5r::Point>& positions,
                         const std::vector<std::uint32_t>& codes) {
    // Lists of unequal length are drawn up to the shorter one.
    for (std::size_t i = 0; i < positions.size() && i < codes.size(); ++i) {
        font.DrawChar(positions[i].x, positions[i].y, codes[i], *this);
    }
}

std::vector<std::unique_ptr<PdfCmd>>* PdfDevice::GetCommands() { return engine_->GetCommands(); }

PdfMatrix PdfDevice::GetPageToDeviceMatrix() {
    return GetPageMatrix().Multiply(PdfMatrix(zoom_, 0, 0, zoom_, originX_, originY_));
}

PdfMatrix PdfDevice::GetDeviceToPageMatrix() {
    // The inverse undoes the steps in reverse order: zoom and origin first, then the page matrix.
    PdfMatrix zoomOrigin(zoom_, 0, 0, zoom_, originX_, originY_);
    zoomOrigin.Invert();
    PdfMatrix page = GetPageMatrix();
    page.Invert();
    return zoomOrigin.Multiply(page);
}

void PdfDevice::SetOrigin(double x, double y) {
    originX_ = x;
    originY_ = y;
    engine_->InvalidateMatrix();
}

void PdfDevice::SetZoom(double zoom) {
    zoom_ = zoom;
    engine_->InvalidateMatrix();
}

void PdfDevice::LogMessage(const char* text) {
    if (text) ++messages_[text];
}

void PdfDevice::BeginPage() { messages_.clear(); }

std::int32_t PdfDevice::GetMessageCount(const std::string& text) const {
    auto found = messages_.find(text);
    return found == messages_.end() ? 0 : found->second;
}
