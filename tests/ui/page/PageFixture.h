#pragma once
// A frame with a PDF page control on a panel that records the control's messages, documents
// opened for it, and the control's painted view area against pdftoppm's picture of the same
// part of the page at the same resolution.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/page/PdfCtrl.h"

namespace page_testing {

namespace fs = std::filesystem;
using MFC_Controls::PdfCtrl;

inline const fs::path kBooks = fs::path(VAROLIS_SAMPLE_DIR) / "books";
inline const fs::path kWhitePages = kBooks / "WHP26" / "white" / "white.pdf";

// One message the control sent its parent.
struct Message {
    wxEventType type;
    std::string text;
    const PdfLink* link = nullptr;
};

class PageFrame : public wxFrame {
public:
    explicit PageFrame(const wxSize& client = wxSize(1000, 800))
        : wxFrame(nullptr, wxID_ANY, wxS("page"), wxPoint(0, 0)) {
        SetClientSize(client);
        panel = new wxPanel(this, wxID_ANY, wxPoint(0, 0), client);
        for (const wxEventType type :
             {PAGECTRL_MESSAGE_SCROLL_V5R, PAGECTRL_MESSAGE_SELECTION_V5R, PAGECTRL_MESSAGE_GOTO_V5R,
              PAGECTRL_MESSAGE_GOTOR_V5R, PAGECTRL_MESSAGE_LAUNCH_V5R, PAGECTRL_MESSAGE_FLYOVER_V5R,
              PAGECTRL_MESSAGE_URL_V5R}) {
            panel->Bind(wxEventTypeTag<RegisteredMessageEvent>(type), [this](RegisteredMessageEvent& event) {
                messages.push_back({event.GetEventType(), event.text, event.link});
            });
        }
        control = new PdfCtrl(panel, 1000, wxPoint(0, 0), client);
        Show();
        Settle();
    }

    // Lets the toolkit deliver what is queued and paint (see varolis::testing::Pump).
    static void Settle() { varolis::testing::Pump(); }

    std::size_t Count(wxEventType type) const {
        std::size_t count = 0;
        for (const Message& message : messages) count += message.type == type ? 1 : 0;
        return count;
    }

    wxPanel* panel = nullptr;
    PdfCtrl* control = nullptr;
    std::vector<Message> messages;
};

// What the control paints, read from its paint routine into a picture of its client size.
inline wxImage Grab(MFC_Controls::PageCtrl& control) {
    PageFrame::Settle();
    const wxSize size = control.GetClientSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.GetWidth(), size.GetHeight());
    cairo_t* cr = cairo_create(surface);
    control.PaintTo(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    wxImage picture(size);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size.GetHeight(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < size.GetWidth(); ++x) {
            picture.SetRGB(x, y, row[x] >> 16 & 0xFF, row[x] >> 8 & 0xFF, row[x] & 0xFF);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

// A frame that goes when the test ends.
struct FrameHolder {
    explicit FrameHolder(const wxSize& client = wxSize(1000, 800)) : frame(new PageFrame(client)) {}
    // The frame is gone from the screen before the next test's frame comes: a frame still
    // waiting for deletion stays mapped above the next one.
    ~FrameHolder() {
        frame->control->SetPage(nullptr);
        frame->Hide();
        frame->Destroy();
        varolis::testing::PumpUntil(
            [this] {
                wxTheApp->ProcessIdle();
                return !wxTheApp->IsScheduledForDestruction(frame);
            },
            "the page frame's deletion");
        PageFrame::Settle();
    }
    PageFrame* operator->() const { return frame; }
    PageFrame* frame;
};

// A document the control shows a page of.
struct OpenDocument {
    explicit OpenDocument(const fs::path& path) { EXPECT_TRUE(document.Init(path.string(), false, 3)) << path; }
    PdfPage* Page(int index) { return document.GetPage(index); }
    PdfDocument document;
};

// The view area of the control as painted, and pdftoppm's picture of the same part of the
// page, compared by the render tests' measure.
inline raster_testing::pictures::Difference PaintedAgainstPdftoppm(PdfCtrl& control, const fs::path& file,
                                                                   int page, const std::string& name) {
    const wxImage window = Grab(control);
    const MFC_Controls::PageLayout& layout = control.GetLayout();
    std::int32_t h = 0;
    std::int32_t v = 0;
    control.GetScrollPos(h, v);
    const int width = std::min(layout.viewArea.Width(), layout.imageWidth - h);
    const int height = std::min(layout.viewArea.Height(), layout.imageHeight - v);
    varolis::testing::ScratchDir scratch;
    const fs::path prefix = scratch.path() / "theirs";
    char resolution[32];
    std::snprintf(resolution, sizeof resolution, "%.6f", 72.0 * layout.scale);
    EXPECT_EQ(varolis::testing::RunProgram({"pdftoppm", "-r", resolution, "-f", std::to_string(page + 1), "-l",
                                            std::to_string(page + 1), "-x", std::to_string(h), "-y",
                                            std::to_string(v), "-W", std::to_string(width), "-H",
                                            std::to_string(height), "-singlefile", file.string(),
                                            prefix.string()}),
              0);
    const varolis::testing::images::Pnm theirs = varolis::testing::images::ReadPnm(prefix.string() + ".ppm");
    const wxImage ours = window.GetSubImage(wxRect(layout.viewArea.left, layout.viewArea.top, width, height));
    varolis::testing::SaveForInspection(ours, name);
    const int w = std::min(theirs.width, width);
    const int hh = std::min(theirs.height, height);
    const std::vector<std::uint8_t> ourSamples(ours.GetData(), ours.GetData() + static_cast<std::size_t>(width) * height * 3);
    const std::vector<std::uint8_t> theirSamples(theirs.samples.begin(), theirs.samples.end());
    return raster_testing::pictures::Compare(raster_testing::pictures::Crop(ourSamples, width, w, hh),
                                             raster_testing::pictures::Crop(theirSamples, theirs.width, w, hh));
}

}  // namespace page_testing
