/*
 * Keeps one append stream to a named file open from BeginPage to EndPage, so that a page's lines
 * share one opening.
 */
#include "pdf/devices/PdfDevice_Text.h"

#include <cstdio>

#include "pdf/content/page/Page.h"
#include "pdf/content/page/PdfView.h"

PdfDevice_Text::~PdfDevice_Text() { ReleaseEngine(); }

void PdfDevice_Text::BeginPage() {
    PdfDevice::BeginPage();
    clip_ = v5r::Rect();
    OpenOutput();
}

void PdfDevice_Text::EndPage() {
    if (output_.is_open()) output_.close();
}

void PdfDevice_Text::OpenOutput() {
    if (outputName_.empty() || output_.is_open()) return;
    // Error flags left by a failed open or write go before the file is tried again.
    output_.clear();
    output_.open(outputName_, std::ios::out | std::ios::app | std::ios::binary);
}

void PdfDevice_Text::WriteLine(const std::string& text) {
    if (outputName_.empty()) return;
    const bool wasOpen = output_.is_open();
    OpenOutput();
    if (!output_.is_open()) return;
    if (text.find("Vornix Version") != std::string::npos) {
        output_ << text << '\n';
    } else {
        auto* page = dynamic_cast<Kv::Page*>(GetPage());
        // Four digits are a minimum: page 12 gives "0012|", page 12345 "12345|", no page "0000|".
        char number[16];
        std::snprintf(number, sizeof number, "%04d|", page ? page->GetPageIndex() + 1 : 0);
        output_ << number << text << '\n';
    }
    if (!wasOpen) output_.close();
}
