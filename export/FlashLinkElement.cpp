/*
 * Builds the script statement that lays a clickable image over a link of the exported page. The
 * link's rectangle is mapped to device units and compared with the page area, then ExportedLink
 * decides between an outside address, a page of the book and no element at all. A page of the book
 * becomes a display ad window, a server address or a page file. Script strings hold HTML here, and
 * m_scale is left for the browser to multiply, so the quoting of each level matters.
 */
#include "export/FlashLinkElement.h"

#include <cstdio>
#include <optional>

#include "export/ExportedLink.h"
#include "export/LinkTarget.h"
#include "export/PdfDevice_Null.h"
#include "export/WebText.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "support/core/FileFault.h"

namespace {

std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A text of book data as an attribute value inside the link layer's script strings.
std::string InScript(const std::string& text) {
    // The browser undoes the script string first and the attribute second, so the escapes go on in
    // the opposite order.
    return webtext::JsString(webtext::HtmlAttribute(text));
}

v5r::Rect Normalized(v5r::Rect rect) {
    rect.Normalize();
    return rect;
}

}  // namespace

v5r::Rect FlashLinkElement::DeviceRect(std::int32_t linkIndex) {
    PdfLink* link = c_.page.GetLink(linkIndex);
    if (!link) return {};
    return Normalized(c_.mapping.PageToDeviceRect(link->GetRect()));
}

// Offsets count from the page area's corner: a link at x 110 on an area starting at x 10 gets left
// 100.00. They can be negative when a link only partly overlaps the area.
std::string FlashLinkElement::LinkPosition(std::int32_t linkIndex, const v5r::Rect& pageArea) {
    const v5r::Rect r = DeviceRect(linkIndex);
    if (r.Intersect(pageArea.x, pageArea.y, pageArea.width, pageArea.height).IsEmpty()) return {};
    const double top = r.y - pageArea.y;
    const double left = r.x - pageArea.x;
    if (c_.version == 2) {
        // Rounding after subtracting 0.5 takes the top down to a whole pixel: 20.50 at scale 1.5
        // is 30.75, less 0.5 is 30.25, which gives 30.
        return "STYLE=\\\"position:absolute; top:\",Math.round((" + Fixed("%.2f", top) +
               "*m_scale)-0.5),\"px; left:\"," + Fixed("%.2f", left) + "*m_scale,\"px\\\"";
    }
    return "STYLE=\\\"position:absolute; top:\"," + Fixed("%.2f", top) + "*m_scale,\"px; left:\"," +
           Fixed("%.2f", left) + "*m_scale,\"px\\\"";
}

std::string FlashLinkElement::Tail(std::int32_t id, const std::string& position,
                                   const v5r::Rect& r) const {
    const bool two = c_.version == 2;
    // The extra unit and half pixel make the 2.x element reach past the link's lower edge: a
    // height of 10 at scale 1.5 becomes 11 * 1.5 + 0.5 = 17 pixels instead of 15.
    const std::string height = two ? "Math.round((" + Fixed("%.2f", r.height + 1) + "*m_scale)+0.5)"
                                   : "(" + Fixed("%.2f", r.height) + "*m_scale)";
    return " " + position + "><img id=img" + std::to_string(id) + " src=blank.gif width=\",(" +
           Fixed("%.2f", r.width) + "*m_scale),\"px height=\"," + height +
           ",\"px border=0px/></a></span>\");";
}

// The class name is also the end of a script variable's name, so link_external_1 needs a variable
// m_skin_tip_link_external_1 in the page's scripts.
std::string FlashLinkElement::MouseHandlers(const std::string& className) const {
    if (c_.version == 2)
        return " onmouseOver=\\\"on_mouse_enter_tip(m_skin_tip_" + className +
               ");\\\" onmouseOut=\\\"on_mouse_out_tip();\\\"";
    return " onmousemove=\\\"on_mouse_move_tip(m_skin_tip_" + className +
           ");\\\" onmouseout=\\\"on_mouse_out_tip();\\\"";
}

std::string FlashLinkElement::LinkElement(std::int32_t linkIndex, const v5r::Rect& pageArea) {
    PdfLink* link = c_.page.GetLink(linkIndex);
    if (!link) return {};
    // Checked before the link is classified, so a link outside the area is passed over without a
    // log message.
    const std::string position = LinkPosition(linkIndex, pageArea);
    if (position.empty()) return {};
    const v5r::Rect r = DeviceRect(linkIndex);
    // Ids start at 1 because id 0 belongs to the element that FlashPageFile::LinkLayer lays over
    // the whole page.
    const std::int32_t id = linkIndex + 1;
    const ExportedLink exported = ExportedLink::Classify(*link, c_.document, c_.log);
    if (exported.kind == ExportedLink::Kind::kAddress) return OutsideLink(*link, id, position, r);
    if (exported.kind == ExportedLink::Kind::kPage)
        return BookLink(*link, exported.target, id, position, r);
    return {};
}

std::string FlashLinkElement::OutsideLink(PdfLink& link, std::int32_t id,
                                          const std::string& position, const v5r::Rect& r) {
    const std::string& uri = link.GetURI();
    const v5r::Rect box = link.GetRect();
    const std::string className =
        LinkTarget::IsInArticleAt(c_.page, box.GetCenter()) ? "link_external_1" : "link_external_2";
    // A published page sends web addresses through m_url_wrapper, whose value ends with url=;
    // other addresses, and those of a saved page, go in directly.
    const bool wrapped = c_.publish && webtext::IsWebAddress(uri);
    const std::string href =
        wrapped ? "\\'\",m_url_wrapper,\"" + InScript(webtext::EscapeAmpersands(uri)) + "\\'"
                : "\\\"" + InScript(uri) + "\\\"";
    return "document.write(\"<span class=" + className + "><a id=lnk" + std::to_string(id) +
           MouseHandlers(className) + " href=" + href + " target=_blank" + Tail(id, position, r);
}

std::string FlashLinkElement::BookLink(PdfLink& link, std::int32_t target, std::int32_t id,
                                       const std::string& position, const v5r::Rect& r) {
    PdfDocument& document = c_.document;
    const double zoom = c_.zoom;
    PdfPageUse use(document, target);
    PdfPage& targetPage = *use.get();
    const v5r::Point point = LinkTarget::Point(link, targetPage, c_.version == 2 ? zoom : 1);
    if (LinkTarget::IsDisplayAdAt(targetPage, point)) {
        const Ad ad = DisplayAdTarget(target, point);
        char numbers[200];
        std::snprintf(numbers, sizeof numbers, "%.2f, %.2f, %.2f, %.2f, %.2f, %.2f", ad.page.width,
                      ad.page.height, ad.ad.x, ad.ad.y, ad.ad.width, ad.ad.height);
        // The file name is a string of the handler's script inside the page's script string.
        const std::string file = webtext::JsString(
            webtext::HtmlAttribute(webtext::JsString(webtext::UrlComponent(ad.file))));
        return "document.write(\"<span class=link_external_1><a id=lnk" + std::to_string(id) +
               " href=this.href onclick=\\\"open_display_ad(\\'" + file + "\\', " + numbers +
               ");return false\\\" onfocus=\\\"this.blur()\\\"" + Tail(id, position, r);
    }
    const std::string extension = c_.pageExtension;
    std::string href;
    if (c_.publish) {
        const v5r::Rect word = LinkTarget::WordShareOfWidth(targetPage, point);
        char query[400];
        std::snprintf(query, sizeof query, "&top=%0.2f&left=%0.2f&width=%0.2f&height=%0.2f",
                      word.y, word.x, word.width, word.height);
        href = "../../../content.asp?from=mainframe&pagenav=" +
               webtext::UrlComponent(document.GetPageLabelText(target, false)) + query;
        return "document.write(\"<span class=link_internal><a id=lnk" + std::to_string(id) +
               " href=\\\"" + InScript(href) + "\\\" target=mainFrame" + Tail(id, position, r);
    }
    const v5r::Rect word = LinkTarget::WordRect(targetPage, point, zoom);
    char query[400];
    // The first value follows '?', the others '&': a second '?' would hide them in the first.
    std::snprintf(query, sizeof query,
                  "?m_highlight_top=%0.2f&m_highlight_left=%0.2f&m_highlight_width=%0.2f&m_highlight_height=%0.2f",
                  word.y, word.x, word.width, word.height);
    // The query is added after the encoding, which would otherwise escape its question mark and
    // ampersands.
    href =
        webtext::UrlComponent(LinkTarget::PageFileLabel(document, target, c_.spread) + extension) +
        query;
    return "document.write(\"<span class=link_internal><a id=lnk" + std::to_string(id) +
           MouseHandlers("link_internal") + " href=\\\"" + InScript(href) + "\\\"" +
           Tail(id, position, r);
}

// Finds the ad's page file and two rectangles in one scale, the page's and the ad's. A target that
// is not side marked is measured on its own, or on its half of a spread; a side marked one is
// measured on the whole spread.
FlashLinkElement::Ad FlashLinkElement::DisplayAdTarget(std::int32_t target, v5r::Point point) {
    PdfDocument& document = c_.document;
    PdfPageUse use(document, target);
    PdfPage* targetPage = use.get();
    const bool sideMarked = LinkTarget::IsSideMarked(*targetPage);
    const bool right = document.IsRightPage(target);
    Ad result;
    result.file = LinkTarget::PageFileLabel(document, target, sideMarked) + c_.pageExtension;
    const double exportWidth = c_.page.GetPageRect().width;
    // 1.x measures through its own device; 2.x through a null device on the ad page at the
    // width of the page being exported.
    const auto map = [&](PdfPage& on, const v5r::Rect& rect, double scale) {
        if (c_.version == 1) return Normalized(c_.mapping.PageToDeviceRect(rect));
        PdfDevice_Null null;
        null.AttachPage(&on);
        // The scale matches the ad's page to the exported one: an exported width of 600 against
        // 300 gives 2, and at zoom 1.5 the device is set to 3.
        null.SetZoom(c_.zoom * scale);
        const v5r::Rect mapped = Normalized(null.PageToDeviceRect(rect));
        null.DetachPage();
        return mapped;
    };
    const auto beadRect = [&](PdfPage& on, v5r::Point at, double scale) {
        PdfBead* bead = on.GetBeadAt(at);
        return bead ? map(on, bead->GetRect(), scale) : v5r::Rect();
    };
    if (!sideMarked) {
        PdfPage* adPage = targetPage;
        if (auto* spread = dynamic_cast<PdfDoubleTruck*>(targetPage); spread) {
            adPage = right ? spread->GetRightPage() : spread->GetLeftPage();
            if (!adPage) adPage = targetPage;
        }
        const double scale = exportWidth / targetPage->GetPageRect().width;
        result.page = map(*adPage, adPage->GetPageRect(), scale);
        result.ad = beadRect(*adPage, point, scale);
        return result;
    }
    // Declared before pairedUse, so it is destroyed after it: the use refers to a page of this
    // document.
    PdfDocument paired;
    std::optional<PdfPageUse> pairedUse;
    PdfPage* adPage = targetPage;
    double scale = exportWidth / targetPage->GetPageRect().width;
    // The exported document gives the target as a single page, so a second document on the same
    // path is switched to spreads and c_.document keeps its own mode.
    if (!targetPage->IsDoubleTruck()) {
        if (!paired.Init(document.GetPath(), false, 2))
            throw v5r::FileFault::NotOpened(document.GetPath());
        paired.SetDoubleTruckMode(')');
        pairedUse.emplace(paired, target);
        adPage = pairedUse->get();
        // Doubling the width gives each half of the spread the exported page's width: 2 * 600 /
        // 1200 is 1.
        scale = 2 * exportWidth / adPage->GetPageRect().width;
    }
    // A point on a right page counts from that page, so it is moved into the spread's coordinates
    // before the bead is looked up.
    if (auto* spread = dynamic_cast<PdfDoubleTruck*>(adPage); spread && right)
        point = spread->RightToSpreadPoint(point.x, point.y);
    result.page = map(*adPage, adPage->GetPageRect(), scale);
    result.ad = LinkTarget::MirroredAd(result.page, beadRect(*adPage, point, scale), right);
    return result;
}
