/*
 * Converts one page into a JPEG preview, link thumbnails, a Flash file and an XML description for
 * the viewer. ConvertPage makes the preview and link thumbnails first, because their results are
 * kept in members that the later steps report or write. BeginPage then sets the labels and paths,
 * and on the first page copies the templates and writes the section list. EndPage makes the Flash
 * file and writes the page XML last, when the preview size and the size check are known.
 * RenderThumbnails works apart from this sequence and needs only the document and a page.
 */
#include "export/PdfDevice_SWF_3x.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>
#include <vector>

#include "export/ExportedLink.h"
#include "export/LinkTarget.h"
#include "export/PdfDevice_Null.h"
#include "export/WebText.h"
#include "export/WholeFile.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/shell/TempFiles.h"
#include "support/core/FileFault.h"
#include "support/core/MD5.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// The preview's oversampled pixels stay within this many bytes.
constexpr double kPreviewBudget = 67108864;
constexpr std::int32_t kThumbnailQuality = 75;

// Output is cut at 159 characters, so only short patterns with four numbers belong here; free text
// such as addresses is joined outside.
std::string Format(const char* format, double a, double b, double c, double d) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The file the thumbnail tool writes for a web address: the MD5 of the address in hex.
std::string ThumbnailFile(const std::string& uri) {
    return CMD5Checksum::GetMD5(uri.data(), static_cast<std::uint32_t>(uri.size())) + ".jpg";
}

// The most frequent value, the smallest among equal counts.
std::int32_t Modal(const std::map<std::int32_t, std::int32_t>& counts) {
    // The map runs from small to large and only a higher count replaces the best, so {600: 3, 612:
    // 3} gives 600. An empty map gives 0.
    std::int32_t best = 0;
    std::int32_t bestCount = -1;
    for (const auto& [value, count] : counts) {
        if (count > bestCount) {
            best = value;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

PdfDevice_SWF_3x::PdfDevice_SWF_3x() = default;

PdfDevice_SWF_3x::~PdfDevice_SWF_3x() { ReleaseEngine(); }

// Relies on fileLabel_, which BeginPage sets for the current page.
fs::path PdfDevice_SWF_3x::PageFile(const std::string& suffix) const {
    return HtmlFolder() / (fileLabel_ + suffix);
}

void PdfDevice_SWF_3x::RenderThumbnails(PdfPage& page, std::string& folder) {
    PdfDocument& document = *document_;
    document.AddRefPage(&page);
    // The destructor gives the page reference back on every way out, including an exception from
    // the rendering or the JPEG writer.
    struct Release {
        PdfDocument& document;
        PdfPage* page;
        ~Release() { document.ReleasePage(page); }
    } release{document, &page};
    folder = HtmlFolder().string();
    CreateFolder(HtmlFolder());
    const v5r::Rect box = page.GetPageRect();
    // The limits are four times the final 246 by 146, and the picture is reduced by 4 below. A
    // page of 600 by 800 takes the smaller zoom, 584 / 800 = 0.73, renders at about 438 by 584 and
    // ends at about 109 by 146.
    const double zoom = std::min(kThumbnailWidth / box.width, kThumbnailHeight / box.height);
    auto device = RenderImage(page, zoom, false);
    PdfImage& image = *device->GetResultImage();
    image.MakeRGB(std::max(1, image.GetWidth() / 4), std::max(1, image.GetHeight() / 4));
    WriteJpeg(image,
              HtmlFolder() / (FileLabel(page.GetPageIndex(), false) + "-TH.jpg"),
              kThumbnailQuality);
}

void PdfDevice_SWF_3x::RenderPreview(PdfPage& page, const fs::path& folder, std::int32_t width,
                                     std::int32_t height, std::int32_t quality) {
    if (width <= 0 || height <= 0) throw V5R_EXCEPTION("the preview has no width or height");
    // Oversampling starts at 4 and drops by 1 until three bytes per pixel fit the budget. 800 by
    // 600 needs 23040000 bytes at 4 and stays there; 2000 by 1500 needs 144000000 at 4 and
    // 81000000 at 3, so it ends at 2. At 1 the loop stops even when the budget is exceeded.
    double factor = 4;
    while (double(width) * height * 3 * factor * factor > kPreviewBudget && factor > 1) factor -= 1;
    const v5r::Rect box = page.GetPageRect();
    const double zoom = std::min(width / box.width * factor, height / box.height * factor);
    CreateFolder(folder);
    auto device = RenderImage(page, zoom, true);
    PdfImage& image = *device->GetResultImage();
    // Taken from the rendered image rather than the requested size, so the page's proportions
    // stay; AttributesLine later writes both values into the page XML.
    previewWidth_ = std::max(1, static_cast<std::int32_t>(image.GetWidth() / factor));
    previewHeight_ = std::max(1, static_cast<std::int32_t>(image.GetHeight() / factor));
    image.MakeRGB(previewWidth_, previewHeight_);
    WriteJpeg(image, folder / (FileLabel(page.GetPageIndex(), false) + ".jpg"), quality);
}

void PdfDevice_SWF_3x::WriteUrlThumbnails(PdfPage& page, const fs::path& folder,
                                          std::int32_t browserWidth, std::int32_t browserHeight,
                                          std::int32_t width, std::int32_t height) {
    const fs::path thumbs = folder / "thumb";
    CreateFolder(thumbs);
    // The tool's work folder is removed after every run; each run gets its own.
    static std::atomic<unsigned> runs{0};
    // The process's temp folder together with the counter keeps runs apart, within one process as
    // well.
    const fs::path work = platform::shell::ProcessTempFolder() /
                          ("webshot" + std::to_string(runs.fetch_add(1)));
    // A program set on the device wins over the document's own.
    const std::string program =
        webshotProgram_.empty() ? document_->GetWebshotProgram() : webshotProgram_;
    // The document is given the tool and its paths before it is asked to write the list and run
    // the tool.
    document_->SetWebshotPaths(program, work.string(), (work / "batch.txt").string());
    CreateFolder(work);
    std::vector<std::string> urls;
    for (std::int32_t i = 0; i < page.GetLinkCount(); ++i) {
        PdfLink* link = page.GetLink(i);
        if (link && link->GetActionType() == PdfLink::kURI && webtext::IsWebAddress(link->GetURI()))
            urls.push_back(link->GetURI());
    }
    document_->WriteWebshotList(urls);
    // The result is only used for a warning at the end; which links get a thumbnail is decided by
    // the files found on disk.
    const bool whole = document_->ExportHtmlThumbnailPreview(thumbs.string() + "/", browserWidth,
                                                             browserHeight, width, height);
    // Both lists belong to one page, so entries of the previous page must go before new ones are
    // added.
    thumbnails_.clear();
    thumbnailWarnings_.clear();
    std::error_code error;
    for (const std::string& url : urls) {
        // ThumbnailFile has to give the same name the tool uses, or an existing thumbnail counts
        // as missing. The error_code form turns an unreadable path into false instead of an
        // exception.
        if (fs::is_regular_file(thumbs / ThumbnailFile(url), error))
            thumbnails_.insert(url);
        else
            thumbnailWarnings_.push_back("No thumbnail of the linked web page " + url);
    }
    if (!whole && thumbnails_.size() == urls.size())
        thumbnailWarnings_.emplace_back("The web page thumbnail tool failed; earlier thumbnails kept");
}

void PdfDevice_SWF_3x::ConvertPage(std::int32_t& pageIndex, bool firstPage) {
    if (!document_) throw V5R_EXCEPTION("PdfDevice_SWF_3x::ConvertPage - no document");
    firstPage_ = firstPage;
    pageIndex_ = pageIndex;
    // Cleared first, so that no steps of the previous page remain if the preview or the thumbnails
    // throw.
    zoom_ = ZoomSteps();
    {
        // The block ends the use of the page before CleanRAM runs.
        PdfPageUse use(*document_, pageIndex);
        PdfPage& page = *use.get();
        RenderPreview(page, HtmlFolder(), layout_.previewWidth, layout_.previewHeight,
                      layout_.previewQuality);
        if (layout_.webThumbnails)
            WriteUrlThumbnails(page, HtmlFolder(), layout_.toolBrowserWidth,
                               layout_.toolBrowserHeight, layout_.toolWidth, layout_.toolHeight);
        SetHonourPageRotation(1);
        // Must be set before the page is rendered, since WriteSectionXml scales the section size
        // by referenceZoom.
        zoom_ = ComputeZoomSteps(page);
        RenderAttached(page, 1);
    }
    document_->CleanRAM();
}

void PdfDevice_SWF_3x::BeginPage() {
    // The base call comes first because it empties the page's warnings; lines logged before it
    // would be lost.
    PdfDevice_Convert::BeginPage();
    for (const std::string& warning : thumbnailWarnings_) LogMessage(warning.c_str());
    thumbnailWarnings_.clear();
    pageLabel_ = PageLabel(pageIndex_);
    fileLabel_ = FileLabel(pageIndex_, false);
    // In images mode the page files stay in the html folder and only the Flash path moves to
    // "images".
    const fs::path swfFolder = imagesMode_ ? HtmlFolder() / "images" : HtmlFolder();
    swfPath_ = swfFolder / (fileLabel_ + ".swf");
    CreateFolder(HtmlFolder());
    if (imagesMode_) CreateFolder(swfFolder);
    missingImages_ = 0;
    ClearClip();
    // Templates and section.xml serve the whole section, so one copy per run is enough.
    if (firstPage_) CopyTemplates();
}

void PdfDevice_SWF_3x::EndPage() {
    // Reset for each page, because in images mode or with altOnly no check follows and the value
    // of the page before would reach the XML.
    largeSwf_ = false;
    if (!imagesMode_ && !layout_.altOnly) {
        const bool rotated = page_ && page_->GetRotationMatrix().IsRotated();
        // A current file is kept to spare the export, except on rotated pages, which are always
        // exported again.
        if (!IsSwfCurrent(swfPath_) || rotated) {
            PdfDocument& own = OpenPrivateDocument();
            ExportSwf(own, pageIndex_, swfPath_, v5r::Rect(), 0, false);
        }
        // Has to precede WritePageXml, which adds altFlip="true" for a large file.
        largeSwf_ = CheckSwfSize(swfPath_);
    }
    WritePageXml();
}

void PdfDevice_SWF_3x::CopyTemplates() {
    const fs::path html = HtmlFolder();
    if (!CopyTemplate("page_3x", html)) {
        LogMessage("Unable to completely copy src folder contents");
    } else {
        std::error_code error;
        // The templates bring the control page in two forms; publish mode drops the .htm one and
        // keeps the .asp one, the other mode does the reverse.
        fs::remove(html / (IsPublishMode() ? "PageCtl.htm" : "PageCtl.asp"), error);
    }
    if (!IsPublishMode() && !CopyTemplate("code_3x", html / "code"))
        LogMessage("Unable to completely copy code folder contents");
    // Written even when copying failed, since failures above are only logged.
    WriteSectionXml();
}

void PdfDevice_SWF_3x::FindBackgroundColour(PdfDocument& document) {
    // Back to white first, so each early return below leaves white: no such article, no bead, or a
    // bead whose page number is outside the document.
    background_ = Colour();
    PdfArticleIndex threads(document);
    PdfArticle article;
    if (!threads.FindArticle("** BACKGROUND **", article)) return;
    std::unique_ptr<PdfBead> bead = article.GetFirstBead();
    if (!bead) return;
    const std::int32_t index = bead->GetPageNumber();
    if (index < 0 || index >= document.GetPageCount()) return;
    PdfPageUse use(document, index);
    // Only the bead's rectangle is rendered, at zoom 1, and its pixel at 0, 0 stands for the whole
    // background.
    auto device = RenderImage(*use.get(), 1, true, bead->GetRect());
    const PdfRGB pixel = device->GetResultImage()->GetPixel(0, 0);
    background_ = {pixel.red, pixel.green, pixel.blue};
}

void PdfDevice_SWF_3x::GetModalPageSize(std::int32_t& width, std::int32_t& height) {
    std::map<std::int32_t, std::int32_t> widths;
    std::map<std::int32_t, std::int32_t> heights;
    const std::int32_t count = document_->GetPageCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const v5r::Rect box = document_->GetPageBox(i);
        // Adding 0.5 and truncating rounds to the nearest whole unit, so 611.5 counts as 612 and
        // tiny differences do not split the counts. Widths and heights are counted apart: pages of
        // 600x800, 600x900, 500x700 and 400x700 give 600 by 700, a size none of them has.
        ++widths[static_cast<std::int32_t>(std::trunc(box.width + 0.5))];
        ++heights[static_cast<std::int32_t>(std::trunc(box.height + 0.5))];
    }
    width = Modal(widths);
    height = Modal(heights);
}

void PdfDevice_SWF_3x::WriteSectionXml() {
    FindBackgroundColour(*document_);
    std::int32_t width = 0;
    std::int32_t height = 0;
    GetModalPageSize(width, height);
    // Rounds the scaled size to whole pixels: 612 at a reference zoom of 1.5 gives 918.
    const auto scaled = [this](std::int32_t value) {
        return static_cast<long>(std::trunc(value * zoom_.referenceZoom + 0.5));
    };
    char attributes[200];
    // The fixed buffer takes only numbers and fixed words; the section name, whose length is open,
    // is joined to the string below.
    std::snprintf(attributes, sizeof attributes, "width=\"%ld\" height=\"%ld\" %s color=\"0x%02X%02X%02X\" >",
                  scaled(width), scaled(height),
                  layout_.altOnly ? "altOnly=\"true\" altFlip=\"false\""
                                  : "altOnly=\"false\" altFlip=\"true\"",
                  background_.red, background_.green, background_.blue);
    const std::int32_t pages = document_->GetPageCount();
    std::string text = "<section version=\"2\" name =\"" + webtext::Xml(names_.third) +
                       "\" pages=\"" + std::to_string(pages) + "\" " + attributes + "\n";
    // The viewer finds a page's files by this name, so it is the name the files were given.
    for (std::int32_t i = 0; i < pages; ++i) {
        text += "<p l=\"" + webtext::Xml(FileLabel(i, false)) + "\" f=\"" +
                (document_->IsRightPage(i) ? "r" : "l") + "\" />\n";
    }
    text += "</section>\n";
    WholeFile::Write(HtmlFolder() / "section.xml", text);
}

std::string PdfDevice_SWF_3x::AttributesLine() const {
    // The box is moved to the origin and turned, so a quarter turn exchanges width and height.
    // Turning can make a side negative, hence the fabs below.
    v5r::Rect shown = page_ ? page_->GetRotationMatrix().TransformRect(
                                  v5r::Rect(0, 0, page_->GetPageRect().width,
                                            page_->GetPageRect().height))
                            : v5r::Rect();
    char text[256];
    // The text starts with the quote that closes the label, which is put in front of it at the
    // end.
    std::snprintf(text, sizeof text,
                  "\"%swidth=\"%0.1f\" height=\"%0.1f\" altWidth=\"%ld\" altHeight=\"%ld\" ",
                  imagesMode_ ? " path=\"images\" " : " ", std::fabs(shown.width),
                  std::fabs(shown.height), static_cast<long>(previewWidth_),
                  static_cast<long>(previewHeight_));
    return "  <attributes label=\"" + webtext::Xml(pageLabel_) + text +
           (largeSwf_ ? "altFlip=\"true\"" : "") + "/>";
}

void PdfDevice_SWF_3x::WritePageXml() {
    std::string text = "<page>\n" + AttributesLine() + "\n  <hotspots>\n";
    // Without a page the file is still written, with an empty hotspot list.
    if (page_) {
        const v5r::Rect view = page_->GetViewRect();
        for (std::int32_t i = 0; i < page_->GetLinkCount(); ++i) {
            const std::string hotspot = MakeHotspot(i, view);
            if (!hotspot.empty()) text += "    " + hotspot + "\n";
        }
    }
    text += "  </hotspots>\n</page>\n";
    WholeFile::Write(PageFile(".xml"), text);
}

std::string PdfDevice_SWF_3x::MakeHotspot(std::int32_t linkIndex, const v5r::Rect& pageViewRect) {
    PdfLink* link = page_ ? page_->GetLink(linkIndex) : nullptr;
    if (!link) return {};
    v5r::Rect rect = link->GetDeviceRect();
    // Sides are put in order before the intersection, which only decides whether the link touches
    // the visible page. The hotspot gets the full rectangle, not the part inside the view.
    rect.Normalize();
    const v5r::Rect met =
        rect.Intersect(pageViewRect.x, pageViewRect.y, pageViewRect.width, pageViewRect.height);
    if (met.IsEmpty()) return {};
    const ExportedLink exported = ExportedLink::Classify(*link, *document_, *this);
    if (exported.kind == ExportedLink::Kind::kAddress) return UrlHotspot(*link, rect);
    if (exported.kind == ExportedLink::Kind::kPage)
        return GoToHotspot(*link, exported.target, rect);
    // Links that lead neither to an address nor to a page get no hotspot, and WritePageXml skips
    // the empty string.
    return {};
}

std::string PdfDevice_SWF_3x::UrlHotspot(PdfLink& link, const v5r::Rect& rect) {
    const std::string& uri = link.GetURI();
    const bool web = webtext::IsWebAddress(uri);
    // In publish mode web addresses have their ampersands escaped here and then pass through Xml
    // like the others.
    const std::string dest = IsPublishMode() && web ? webtext::EscapeAmpersands(uri) : uri;
    const std::string box = Format("<url x=\"%0.1f\" y=\"%0.1f\" w=\"%0.1f\" h=\"%0.1f\"", rect.x,
                                   rect.y, rect.width, rect.height);
    std::string thumb;
    // The thumbnail is named only when WriteUrlThumbnails found its file, so the viewer is not
    // sent to a missing picture.
    if (layout_.webThumbnails && thumbnails_.count(uri)) thumb = " thumb=\"thumb\\" + ThumbnailFile(uri) + "\"";
    return box + thumb + " dest=\"" + webtext::Xml(dest) + "\" />";
}

std::string PdfDevice_SWF_3x::GoToHotspot(PdfLink& link, std::int32_t target,
                                          const v5r::Rect& rect) {
    PdfPageUse use(*document_, target);
    // Point and rectangles are taken at zoom 1, so the destination values share one scale. A
    // display ad under the point gives a popup with the ad's rectangle, anything else an xref with
    // the rectangle of the word.
    const v5r::Point point = LinkTarget::Point(link, *use.get(), 1);
    const bool ad = LinkTarget::IsDisplayAdAt(*use.get(), point);
    const v5r::Rect dest = ad ? GetDisplayAdRect(target, point)
                              : LinkTarget::WordRect(*use.get(), point, 1);
    return Format(ad ? "<popup x=\"%0.1f\" y=\"%0.1f\" w=\"%0.1f\" h=\"%0.1f\""
                     : "<xref x=\"%0.1f\" y=\"%0.1f\" w=\"%0.1f\" h=\"%0.1f\"",
                  rect.x, rect.y, rect.width, rect.height) +
           " dest=\"" + std::to_string(target) + "\"" +
           Format(" destX=\"%0.1f\" destY=\"%0.1f\" destW=\"%0.1f\" destH=\"%0.1f\" />", dest.x,
                  dest.y, dest.width, dest.height);
}

// Finds the ad directly on an ordinary page. A side-marked page is looked up in a second document
// opened in double truck mode, where the ad can be seen against the whole spread. A point without
// a bead gives an empty rectangle on an ordinary page.
v5r::Rect PdfDevice_SWF_3x::GetDisplayAdRect(std::int32_t targetIndex, v5r::Point point) {
    PdfPageUse use(*document_, targetIndex);
    PdfPage& target = *use.get();
    PdfDevice_Null null;
    if (!LinkTarget::IsSideMarked(target)) {
        null.AttachPage(&target);
        null.SetZoom(1);
        PdfBead* bead = target.GetBeadAt(point);
        const v5r::Rect rect = bead ? null.PageToDeviceRect(bead->GetRect()) : v5r::Rect();
        null.DetachPage();
        return rect;
    }
    PdfDocument paired;
    if (!paired.Init(document_->GetPath(), false, 2))
        throw v5r::FileFault::NotOpened(document_->GetPath());
    paired.SetDoubleTruckMode(')');
    PdfPageUse spreadUse(paired, targetIndex);
    PdfPage& spread = *spreadUse.get();
    const bool right = document_->IsRightPage(targetIndex);
    // The point is relative to the right page, while the beads are searched in spread coordinates,
    // so it is converted first; a left page's point is used unchanged.
    if (auto* truck = dynamic_cast<PdfDoubleTruck*>(&spread); truck && right)
        point = truck->RightToSpreadPoint(point.x, point.y);
    null.AttachPage(&spread);
    null.SetZoom(1);
    PdfBead* bead = spread.GetBeadAt(point);
    const v5r::Rect b = bead ? null.PageToDeviceRect(bead->GetRect()) : v5r::Rect();
    const v5r::Rect s = null.PageToDeviceRect(spread.GetPageRect());
    // The null device outlives spreadUse and the paired document, so it must let go of the page
    // before they are destroyed.
    null.DetachPage();
    // Both rectangles come from the same device at zoom 1, which lets the ad be placed relative to
    // the spread.
    return LinkTarget::MirroredAd(s, b, right);
}
