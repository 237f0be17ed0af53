#pragma once
// A one-page document made from a content stream, opened, with a recording device attached to
// its page. Objects 1 to 4 are the catalogue, the page tree, the page and its content; tests
// add their own objects (forms, patterns) from number 10 on before opening.

#include <gtest/gtest.h>

#include <string>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

class ContentPage {
public:
    // resources: the entries of the page's /Resources dictionary.
    ContentPage(const std::string& content, const std::string& resources = "") {
        fixture_.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture_.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        fixture_.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << " +
                            resources + " >> >>");
        fixture_.AddStream(4, "", content);
        fixture_.SetTrailer("/Root 1 0 R");
    }

    PdfFixture& fixture() { return fixture_; }

    // Opens the document and attaches the device to its page.
    PdfPage* Open() {
        path_ = scratch_.Write("content.pdf", fixture_.Build()).string();
        if (!document_.Init(path_, false, 4)) return nullptr;
        page_ = document_.GetPage(0);
        device_.AttachPage(page_);
        return page_;
    }

    // The device's lines of one render (drawing calls only unless all is set).
    std::string Render(std::uint16_t flags = 0, bool all = false) {
        device_.Clear();
        device_.SetDrawingOnly(!all);
        device_.Render(flags);
        return device_.GetText();
    }

    RecordingDevice& device() { return device_; }
    PdfDocument& document() { return document_; }
    const std::string& path() const { return path_; }

private:
    ScratchDir scratch_;
    PdfFixture fixture_;
    PdfDocument document_;
    std::string path_;
    PdfPage* page_ = nullptr;
    RecordingDevice device_;
};

}  // namespace varolis::testing
