/*
 * Prints a PDF page in two passes over one device context: first its words as white text drawn
 * straight on the cairo job, then the rendered page over them. The same device supplies the
 * page-to-device matrix for the words and renders the picture, which is what makes the two line
 * up. Scale, origin and clip arrive in the context's logical units, while the cairo drawing works
 * in device pixels.
 */
#include "ui/controls/page/PdfPrintout.h"

#include <cairo.h>
#include <wx/dc.h>
#include <wx/strconv.h>

#include <cmath>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfDevice_ExtractText.h"
#include "pdf/devices/PdfDevice_for_DType_Win.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"

namespace MFC_Controls {

namespace {

// The print device renders without moving the page's view matrix, copying at the page end.
constexpr std::uint16_t kPrintFlags = PdfEngine::kNoViewUpdate;

}  // namespace

PdfPrintout::PdfPrintout(const wxString& title, PdfPage& page)
    : SheetPrintout(title), page_(page) {}

void PdfPrintout::RenderPage(gdi::DeviceContext& dc, double scale, double x, double y,
                             const PrintBox& clip) {
    PdfDevice_for_DType_Win device;
    device.AttachPage(&page_);
    device.SetDC(&dc);
    device.SetZoom(scale);
    device.SetOrigin(x, y);
    const std::int32_t saved = dc.SaveDC();
    // Comes after SetZoom and SetOrigin because LayWords reads the device's matrix, and before
    // Render because the picture has to paint over the words.
    LayWords(dc, device, clip);
    device.SetClipRect(
        v5r::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    // Declared after device, so it is destroyed first and detaches the context and page while the
    // device still exists, even when Render throws.
    struct Release {
        PdfDevice_for_DType_Win& device;
        gdi::DeviceContext& dc;
        std::int32_t saved;
        ~Release() {
            dc.RestoreDC(saved);
            device.SetDC(nullptr);
            device.AttachPage(nullptr);
        }
    } release{device, dc, saved};
    device.Render(kPrintFlags);
}

void PdfPrintout::LayWords(gdi::DeviceContext& dc, PdfDevice& printer, const PrintBox& clip) {
    PdfDevice_ExtractText text;
    text.AttachPage(&page_);
    text.Render(kPrintFlags);
    const PdfMatrix toDevice = printer.GetPageToDeviceMatrix();
    double left = clip.left;
    double top = clip.top;
    double right = clip.right;
    double bottom = clip.bottom;
    dc.LogicalToDevice(left, top);
    dc.LogicalToDevice(right, bottom);
    // Printer pixels of one logical unit: the words are drawn straight on the job.
    const double unit = (right - left) / std::max(1, clip.right - clip.left);
    cairo_t* job_ = GetJob();
    cairo_save(job_);
    cairo_rectangle(job_, left, top, right - left, bottom - top);
    cairo_clip(job_);
    cairo_set_source_rgb(job_, 1, 1, 1);
    cairo_select_font_face(job_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const auto& [key, run] : text.GetWords()) {
        // A run needs two points, since the distance from start to end gives both the direction
        // and the width of the word.
        if (run.IsBox() || run.GetText().empty() || run.GetPoints().size() < 2) continue;
        v5r::Point start = toDevice.TransformPoint(run.GetGlyphPoint(0));
        v5r::Point end = toDevice.TransformPoint(run.GetEndPoint());
        dc.LogicalToDevice(start.x, start.y);
        dc.LogicalToDevice(end.x, end.y);
        // A vector is transformed without the origin, and hypot keeps the em's length on a rotated
        // page. The result is still in logical units, hence the factor: an em of 12 with 2 pixels
        // per unit gives size 24. The start and end points are already in device pixels and need
        // no factor.
        const v5r::Point em = toDevice.TransformVector({0, run.GetFontScaleY()});
        const double size = std::hypot(em.x, em.y) * unit;
        const double length = std::hypot(end.x - start.x, end.y - start.y);
        // Written as negations so that NaN is skipped along with zero.
        if (!(size > 0) || !(length > 0)) continue;
        const wxString word(run.GetText().data(), wxConvISO8859_1, run.GetText().size());
        const wxScopedCharBuffer utf8 = word.utf8_str();
        cairo_set_font_size(job_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(job_, utf8.data(), &extents);
        if (!(extents.x_advance > 0)) continue;
        cairo_save(job_);
        cairo_translate(job_, start.x, start.y);
        cairo_rotate(job_, std::atan2(end.y - start.y, end.x - start.x));
        // The substitute font has other widths than the page's own, so the word is stretched along
        // its baseline only: a length of 120 over an advance of 100 scales by 1.2.
        cairo_scale(job_, length / extents.x_advance, 1);
        cairo_move_to(job_, 0, 0);
        cairo_show_text(job_, utf8.data());
        cairo_restore(job_);
    }
    cairo_restore(job_);
}

void PdfPrintout::FillBlack(gdi::DeviceContext& dc, const PrintBox& box) {
    dc.FillRect({box.left, box.top, box.right, box.bottom}, gdi::Brush{0});
}

}  // namespace MFC_Controls
