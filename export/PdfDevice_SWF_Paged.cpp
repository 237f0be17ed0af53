/*
 * Turns one document page at a time into an HTML wrapper page that shows the page's Flash movie
 * with a layer of links. ConvertPage fixes the page index, the spread state and the zoom before it
 * renders, because BeginPage and EndPage read them. BeginPage prepares the folders, the blank
 * picture, the movie names and the style part; EndPage builds the body from them and writes the
 * page file. Derived classes choose the zoom and make the movies, at the begin or at the end of
 * the page.
 */
#include "export/PdfDevice_SWF_Paged.h"

#include <cmath>
#include <sstream>
#include <system_error>
#include <vector>

#include "export/BlankGif.h"
#include "export/FlashLinkElement.h"
#include "export/FlashPageFile.h"
#include "export/WebText.h"
#include "export/WholeFile.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// Single precision in the stream's default format.
std::string Single(double value) {
    std::ostringstream text;
    // The classic locale keeps a point as decimal mark whatever the program's locale is. The
    // default format gives six significant digits: 841.88976 becomes "841.89" and 612.0 becomes
    // "612".
    text.imbue(std::locale::classic());
    text << static_cast<float>(value);
    return text.str();
}

// A file name of the images folder inside the flash variables, a quoted script string that
// the movie reads as a query.
std::string webtext_path(const fs::path& file) {
    // Only the file name is used, since FlashVariables puts "images/" in front of it.
    return webtext::JsString(webtext::UrlComponent(file.filename().string()));
}

}  // namespace

PdfDevice_SWF_Paged::PdfDevice_SWF_Paged(std::int32_t version) : version_(version) {}

PdfDevice_SWF_Paged::~PdfDevice_SWF_Paged() { ReleaseEngine(); }

void PdfDevice_SWF_Paged::WriteBlankGif(const fs::path& path) {
    WholeFile::Write(path, BlankGif::Bytes());
}

void PdfDevice_SWF_Paged::ConvertPage(std::int32_t& pageIndex, bool firstPage) {
    if (!document_) throw V5R_EXCEPTION("PdfDevice_SWF_Paged::ConvertPage - no document");
    firstPage_ = firstPage;
    // Cleared so that no ratios of an earlier page stay behind; EndPage writes steps_.relative
    // into the page.
    steps_ = ZoomSteps();
    {
        // The surrounding braces end the page use before CleanRAM runs.
        PdfPageUse use(*document_, pageIndex);
        PdfPage& page = *use.get();
        spread_ = page.IsDoubleTruck();
        // The index may name either half of a spread; its files are named from the left one.
        pageIndex_ = pageIndex;
        auto* pair = dynamic_cast<PdfDoubleTruck*>(&page);
        // For a spread of pages 4 and 5, an index of 5 becomes 4 here. The caller's pageIndex
        // keeps its value.
        if (spread_ && pair && pair->GetLeftPage()) pageIndex_ = pair->GetLeftPage()->GetPageIndex();
        SetHonourPageRotation(1);
        zoom_ = ComputeZoom(page);
        RenderAttached(page, zoom_);
    }
    document_->CleanRAM();
}

void PdfDevice_SWF_Paged::CopyTemplates() {
    // Version 2 takes the "_2x" templates and any other version "_1x". A copy that fails is only
    // logged, so the page is still written; publish mode leaves out the code folder.
    const std::string suffix = version_ == 2 ? "_2x" : "_1x";
    if (!CopyTemplate("page" + suffix, HtmlFolder()))
        LogMessage("Unable to completely copy src folder contents");
    if (!IsPublishMode() && !CopyTemplate("code" + suffix, HtmlFolder() / "code"))
        LogMessage("Unable to completely copy code folder contents");
}

void PdfDevice_SWF_Paged::BeginPage() {
    PdfDevice_Convert::BeginPage();
    pageLabel_ = PageLabel(pageIndex_);
    pageFile_ = HtmlFolder() / (FileLabel(pageIndex_, spread_) + PageExtension());
    CreateFolder(HtmlFolder());
    CreateFolder(ImagesFolder());
    missingImages_ = 0;
    ClearClip();
    if (CopiesTemplates()) CopyTemplates();
    WriteBlankGif(HtmlFolder() / "blank.gif");
    // The names must stand before a movie is made and before FlashVariables puts them into the
    // page.
    NameSwfFiles();
    MakeSwfFilesAtBegin();
    stylePart_ = FlashPageFile::StyleLines(version_);
    bodyPart_.clear();
}

v5r::Rect PdfDevice_SWF_Paged::FlashBox() const { return page_->GetPageRect(); }

std::string PdfDevice_SWF_Paged::FlashVariables() const {
    // Builds a piece of script that continues the preload term with "+" and ends in a comma, so
    // another argument can follow. A single page of 612 by 792 gives "&m_width=612&m_height=792".
    // A spread names both movies only when both halves exist; otherwise one movie is written with
    // the size of FlashBox.
    std::string text = PreloadTerm();
    auto* spread = dynamic_cast<PdfDoubleTruck*>(page_);
    if (spread && spread->GetLeftPage() && spread->GetRightPage()) {
        const v5r::Rect left = spread->GetLeftPage()->GetPageRect();
        const v5r::Rect right = spread->GetRightPage()->GetPageRect();
        text += "+'&m_url=images/" + webtext_path(swfPath_) + "&m_width=" + Single(left.width) +
                "&m_height=" + Single(left.height) + "&m_url_right=images/" +
                webtext_path(rightSwfPath_) + "&m_width_right=" + Single(right.width) +
                "&m_height_right=" + Single(right.height) + "&lcId='+lcId,";
        return text;
    }
    const v5r::Rect box = FlashBox();
    text += "+'&m_url=images/" + webtext_path(swfPath_) + "&m_width=" + Single(box.width) +
            "&m_height=" + Single(box.height) + "&lcId='+lcId,";
    return text;
}

v5r::Rect PdfDevice_SWF_Paged::DeviceBox(PdfPage& page) {
    v5r::Rect box = PageToDeviceRect(page.GetPageRect());
    // The mapped box can have a negative width or height; this makes them positive, as std::abs
    // does for the halves in EndPage.
    box.Normalize();
    return box;
}

void PdfDevice_SWF_Paged::EndPage() {
    bodyPart_ = FlashPageFile::FlashBlock(FlashVariables());
    FlashLinkElement elements({*document_, *page_, *this, version_, zoom_, IsPublishMode(), spread_,
                               PageExtension(), *this});
    std::vector<std::string> lines;
    const v5r::Rect area = page_->GetViewRect();
    const std::int32_t links = page_->GetLinkCount();
    for (std::int32_t i = 0; i < links; ++i) {
        std::string line = elements.LinkElement(i, area);
        // A link that yields no element adds no line, yet linkCount below still counts it.
        if (!line.empty()) lines.push_back(std::move(line));
    }
    bodyPart_ += FlashPageFile::LinkLayer(version_, lines);

    FlashPageFile::Values values;
    values.version = version_;
    values.publish = IsPublishMode();
    values.spread = spread_;
    const v5r::Rect box = DeviceBox(*page_);
    values.width = box.width;
    values.height = box.height;
    if (auto* spread = dynamic_cast<PdfDoubleTruck*>(page_);
        spread && spread->GetLeftPage() && spread->GetRightPage()) {
        const v5r::Rect left = PageToDeviceRect(spread->GetLeftPage()->GetPageRect());
        const v5r::Rect right = PageToDeviceRect(spread->GetRightPage()->GetPageRect());
        values.leftWidth = std::abs(left.width);
        values.leftHeight = std::abs(left.height);
        values.rightWidth = std::abs(right.width);
        values.rightHeight = std::abs(right.height);
    }
    values.ratios = steps_.relative;
    values.title = "Page " + pageLabel_;
    values.linkCount = links;
    WholeFile::Write(pageFile_, FlashPageFile::Page(values, stylePart_, bodyPart_));
    // Runs last, so a device that makes its movies here finds the page file already written.
    MakeSwfFilesAtEnd();
}
