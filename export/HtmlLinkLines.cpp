/*
 * Writes the script statements that lay transparent anchors over a page's link annotations. A link
 * is mapped to device pixels and tested against the wanted area, then gives a style line with its
 * position and a body line with its anchor, joined by one element id. Classification of the link
 * decides whether the anchor leads outside or to another page of the document, where the target
 * point may turn it into a display ad's pop-up. Positions and sizes are multiplied by the page's
 * script variable scale when the page is shown.
 */
#include "export/HtmlLinkLines.h"

#include <cstdio>

#include "export/ExportedLink.h"
#include "export/HtmlPageCut.h"
#include "export/LinkTarget.h"
#include "export/WebText.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"

namespace {

// Text put into an HTML attribute that stands inside a script's string literal.
std::string InScript(const std::string& text) {
    // The browser undoes the script string first and the attribute second, so the attribute
    // escaping has to be applied first and the script escaping around it.
    return webtext::JsString(webtext::HtmlAttribute(text));
}

std::string Size(const v5r::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f*scale),\"px height=\",(%.2f*scale),", r.width, r.height);
    return text;
}

bool Meets(const v5r::Rect& r, const v5r::Rect& area) {
    const v5r::Rect o = r.Intersect(area.x, area.y, area.width, area.height);
    // An overlap counts as missing when all four of its values are zero, so one with no size but a
    // corner away from the origin still counts as a meeting.
    return !(o.x == 0 && o.y == 0 && o.width == 0 && o.height == 0);
}

}  // namespace

v5r::Rect HtmlLinkLines::DeviceRect(PdfLink& link) const {
    v5r::Rect r = c_.mapping.PageToDeviceRect(link.GetRect());
    r.Normalize();
    return r;
}

std::string HtmlLinkLines::StyleLine(std::int32_t index, const v5r::Rect& area) const {
    PdfLink* link = c_.page.GetLink(index);
    if (!link) return {};
    const v5r::Rect r = DeviceRect(*link);
    if (!Meets(r, area)) return {};
    char text[160];
    // The id must be built as in SpanLine, or the position finds no anchor. With r.x 130, area.x
    // 100 and offsetX 400, left becomes 430.00*scale.
    std::snprintf(text, sizeof text,
                  "\tdocument.write(\"#lnk%d {position:absolute; top:\",%.2f*scale,\"px; left:\",%.2f*scale,\"px;}\");",
                  static_cast<int>(c_.firstId + index), r.y - area.y, r.x - area.x + c_.offsetX);
    return text;
}

std::string HtmlLinkLines::SpanLine(std::int32_t index, const v5r::Rect& area) const {
    PdfLink* link = c_.page.GetLink(index);
    if (!link) return {};
    const v5r::Rect r = DeviceRect(*link);
    if (!Meets(r, area)) return {};
    const ExportedLink exported = ExportedLink::Classify(*link, c_.document, c_.log);
    if (exported.kind == ExportedLink::Kind::kAddress) return OutsideLink(*link, index, r);
    if (exported.kind == ExportedLink::Kind::kPage)
        return SectionLink(*link, exported.target, index, r);
    return {};
}

std::string HtmlLinkLines::OutsideLink(PdfLink& link, std::int32_t index, const v5r::Rect& r) const {
    const std::string& uri = link.GetURI();
    const std::string className =
        LinkTarget::IsInArticleAt(c_.page, link.GetRect().GetCenter()) ? "link_external_1" : "link_external_2";
    const std::string head = "document.write(\"<span class=" + className + "><a id=lnk" + std::to_string(c_.firstId + index);
    const std::string tail = " target=_blank><img src=blank.gif width=\"," + Size(r) +
                             "\"px border=0px/></a></span>\");";
    // A published web address is appended to m_url_wrapper, whose text ends in "&url=", so its
    // ampersands are escaped first and cannot begin a further parameter. The wrapper is a script
    // variable, which is why the string is closed and reopened around it.
    if (c_.publish && webtext::IsWebAddress(uri))
        return head + " href=\\'\",m_url_wrapper,\"" + InScript(webtext::EscapeAmpersands(uri)) + "\\'" + tail;
    return head + " href=\\\"" + InScript(uri) + "\\\"" + tail;
}

std::string HtmlLinkLines::SectionLink(PdfLink& link, std::int32_t target, std::int32_t index,
                                       const v5r::Rect& r) const {
    const std::string up = c_.deeper ? "../" : "";
    PdfPageUse use(c_.document, target);
    PdfPage& targetPage = *use.get();
    const v5r::Point point = LinkTarget::Point(link, targetPage, c_.zoom);
    const std::string head = "document.write(\"<span class=";
    const std::string id = "><a id=lnk" + std::to_string(c_.firstId + index);
    const std::string image = "<img src=blank.gif width=\"," + Size(r) + "\"px border=0px/></a></span>\");";
    if (LinkTarget::IsDisplayAdAt(targetPage, point) && !LinkTarget::IsSideMarked(targetPage)) {
        // The rotation is part of the piece id: page index 4 gives ids starting 008 unrotated and
        // 009 rotated. It has to agree with the name the piece was given.
        const bool rotated = !targetPage.GetRotationMatrix().IsIdentity();
        const std::string owner =
            c_.cut.FindOwner(targetPage, c_.document.IsRightPage(target), point, rotated);
        // From a pop-up page the name alone is enough, while a page file goes through images and
        // the folder of the current zoom.
        const std::string extension = c_.publish ? ".asp" : ".htm";
        // The piece id holds digits and capitals only; zoom is the page's script variable.
        const std::string href = c_.deeper ? owner + extension : "images\",zoom,\"/" + owner + extension;
        return head + "link_external_1" + id + " href=\\'" + href +
               "\\' onclick=\\\"open_center(this.href,\\'Display_Ad\\',\\'300\\',\\'300\\',\\'yes\\');return false\\\" "
               "onfocus=\\\"this.blur()\\\">" + image;
    }
    char query[200];
    if (c_.publish) {
        const v5r::Rect word = LinkTarget::WordShareOfWidth(targetPage, point);
        std::snprintf(query, sizeof query, "&top=%0.2f&left=%0.2f&width=%0.2f&height=%0.2f",
                      word.y, word.x, word.width, word.height);
        const std::string href = "../../../" + up + "content.asp?from=mainframe&pagenav=" +
                                 webtext::UrlComponent(c_.document.GetPageLabelText(target, false)) + query;
        return head + "link_internal" + id + " href=\\\"" + InScript(href) + "\\\" target=mainFrame>" + image;
    }
    const v5r::Rect word = LinkTarget::WordRect(targetPage, point, c_.zoom);
    // These names, like zoom below, are the ones parse_args in page.js accepts; a renamed one
    // would be skipped there. The zoom part is joined after InScript has run, so its ampersand is
    // already written as an entity.
    std::snprintf(query, sizeof query,
                  "?m_highlight_top=%0.2f&m_highlight_left=%0.2f&m_highlight_width=%0.2f&m_highlight_height=%0.2f",
                  word.y, word.x, word.width, word.height);
    const std::string file = LinkTarget::PageFileLabel(c_.document, target, c_.spread) + ".htm";
    const std::string href = up + webtext::UrlComponent(file) + query;
    // The page opened keeps the zoom the reader is at: the page script's variable.
    return head + "link_internal" + id + " href=\\\"" + InScript(href) + "&amp;zoom=\",zoom,\"\\\">" +
           image;
}
