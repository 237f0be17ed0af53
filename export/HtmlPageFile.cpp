/*
 * Assembles the text of the edition's HTML pages, of the display ad pop-up pages and of the style
 * sheet and scripts they share. A caller builds the style and body parts from the small line
 * makers, and Page sets them between fixed scripts in an order the browser depends on: defaults,
 * query values, scale, page size, styles, then body. The publish flag chooses between pages for an
 * ASP server, with server tags and includes, and pages that work from a local folder. Sizes stay
 * expressions in the script variable scale, so one file serves each zoom.
 */
#include "export/HtmlPageFile.h"

#include <cstdio>

#include "export/WebText.h"

namespace {

constexpr const char* kSiteAddress = "about:internet";

std::string Format(const char* format, double a, double b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Number(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Integer(std::int64_t value) { return std::to_string(value); }

// The page frame of four placements and the footer below each.
const char* const kClassLines =
    "\tdocument.write(\".pg0 {position:absolute;top:50%;left:50%;margin-top:-\",m_page_height/2,\"px;margin-left:-\",m_page_width/2,\"px;width:\",m_page_width,\"px;height:\",m_page_height,\"px;background-color:rgb(255,255,255);border:1px solid black;overflow:hidden;}\");\n"
    "\tdocument.write(\".pg1 {position:absolute;top:0px;left:50%;margin-left:-\",m_page_width/2,\"px;width:\",m_page_width,\"px;height:\",m_page_height,\"px;background-color:rgb(255,255,255);border:1px solid black;overflow:hidden;}\");\n"
    "\tdocument.write(\".pg2 {position:absolute;top:50%;left:0px;margin-top:-\",m_page_height/2,\"px;width:\",m_page_width,\"px;height:\",m_page_height,\"px;background-color:rgb(255,255,255);border:1px solid black;overflow:hidden;}\");\n"
    "\tdocument.write(\".pg3 {position:absolute;top:0px;left:0px;width:\",m_page_width,\"px;height:\",m_page_height,\"px;background-color:rgb(255,255,255);border:1px solid black;overflow:hidden;}\");\n"
    "\tdocument.write(\".footer0 {position:absolute;top:50%;left:50%;margin-top:\",m_page_height/2,\"px;margin-left:-\",m_page_width/2,\"px;width:\",m_page_width,\"px;font-family:Arial,Geneva,Helvetica,Sans-serif;font-size:xx-small;text-align:center;}\");\n"
    "\tdocument.write(\".footer1 {position:absolute;top:\",m_page_height,\"px;left:50%;margin-left:-\",m_page_width/2,\"px;width:\",m_page_width,\"px;font-family:Arial,Geneva,Helvetica,Sans-serif;font-size:xx-small;text-align:center;}\");\n"
    "\tdocument.write(\".footer2 {position:absolute;top:50%;left:0px;margin-top:\",m_page_height/2,\"px;width:\",m_page_width,\"px;font-family:Arial,Geneva,Helvetica,Sans-serif;font-size:xx-small;text-align:center;}\");\n"
    "\tdocument.write(\".footer3 {position:absolute;top:\",m_page_height,\"px;left:0px;width:\",m_page_width,\"px;font-family:Arial,Geneva,Helvetica,Sans-serif;font-size:xx-small;text-align:center;}\");\n";

// The server replaces these tags with session values before the browser sees the script. They must
// come ahead of m_url_wrapper, which is joined from the three variables.
const char* const kSessionValues =
    "\tm_cur_book_code = \"<%= Session(\"DefaultBookCode\") %>\";\n"
    "\tm_cur_section_id = \"<%= Session(\"SectionGroupTypeID\") %>\";\n"
    "\tm_cur_page_label = \"<%= Session(\"PageLabel\") %>\";\n";

// Page replaces %W%, %H% and %Z% with numbers. For print the smaller of two ratios is taken so
// that both sides fit: a page of 612 by 792 gives 1.095 for the width and 1.088 for the height, so
// 1.088 is used. The resize handler reloads the page when the window's fit no longer agrees with
// the centring flags, because the frame's class is chosen only while the page loads. Scrolling to
// the highlight is clamped to the page: a centre at 500 in a 400 wide window on a 600 wide page
// scrolls to 200, not 300.
const char* const kPageScript = R"(	m_is_printable_page = false;
	if (m_print == "yes")
	{
		m_is_printable_page = true;
		scale1 = (9.0*1.33)/(%H%/72)
		scale2 = (7.0*1.33)/(%W%/72)
		if (scale1 < scale2)
			scale = scale1;
		else
			scale = scale2;
		m_page_width = %W%*scale;
		m_page_height = %H%*scale;
		zoom = %Z%
	}

	supports_centering = true;
	if (navigator.appName == "Netscape" && parseFloat(navigator.appVersion) < 5.0)
		supports_centering = false;
	m_center_horizontal = false;
	m_center_vertical = false;

	function do_onresize()
	{
		get_window_size();
		var wider = m_window_width > m_page_width;
		var taller = m_window_height > m_page_height;
		if ((wider && taller && !(m_center_horizontal && m_center_vertical)) ||
		    (wider && !taller && !(m_center_horizontal && !m_center_vertical)) ||
		    (!wider && taller && !(!m_center_horizontal && m_center_vertical)) ||
		    (!wider && !taller && (m_center_horizontal || m_center_vertical)))
			window.location.reload();
	}
	if (supports_centering)
		window.onresize = do_onresize;

	function center_highlight()
	{
		get_window_size();
		var x = m_highlight_left + m_highlight_width/2;
		var y = m_highlight_top + m_highlight_height/2;
		var left = x - m_window_width/2;
		var top = y - m_window_height/2;
		var max_left = m_page_width - m_window_width;
		var max_top = m_page_height - m_window_height;
		if (max_left < 0) max_left = 0;
		if (max_top < 0) max_top = 0;
		if (left > max_left) left = max_left;
		if (top > max_top) top = max_top;
		if (left < 0) left = 0;
		if (top < 0) top = 0;
		window.scrollTo(left, top);
	}
)";

// The class follows from which directions the window is larger than the page in, and the centring
// flags are set with it because do_onresize compares against them. This part opens the page's div,
// which Page closes after the body, and ends its own script block, so body text that is script has
// to open a new one with BodyHead.
const char* const kBodyScript = R"(	get_window_size();
	if (m_window_width > m_page_width && m_window_height > m_page_height)
	{
		m_center_horizontal = true; m_center_vertical = true;
		m_page_class = "pg0"; m_footer_class = "footer0";
	}
	else if (m_window_width > m_page_width)
	{
		m_center_horizontal = true; m_center_vertical = false;
		m_page_class = "pg1"; m_footer_class = "footer1";
	}
	else if (m_window_height > m_page_height)
	{
		m_center_horizontal = false; m_center_vertical = true;
		m_page_class = "pg2"; m_footer_class = "footer2";
	}
	else
	{
		m_center_horizontal = false; m_center_vertical = false;
		m_page_class = "pg3"; m_footer_class = "footer3";
	}
	document.write("<div class=" + m_page_class + ">");
</script>

)";

// The footer class was set by the body script, and the m_skin_ variables come from skin.js, so
// both must have run before this. The legal notice is left off a printed page. As it closes the
// body and the document, nothing may be added after it.
const char* const kFooterScript = R"(<script language=javascript type=text/javascript>
	document.write("<div class=" + m_footer_class + ">");
	if (m_skin_copyright_line1 != "")
		document.write("<br>" + m_skin_copyright_line1);
	if (m_skin_copyright_line2 != "")
		document.write("<br>" + m_skin_copyright_line2);
	document.write("<br>");
	if (!m_is_printable_page && m_skin_legal_notice_line != "")
		document.write("<a href=\"" + m_skin_legal_notice_link + "\">" + m_skin_legal_notice_line + "</a><br>");
	document.write("<br>");
	document.write("</div>");
</script>
</body>

</html>
)";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would never
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string HtmlPageFile::MarkOfTheWeb() {
    char text[96];
    // Internet Explorer reads this comment in a local file as a sign to run the page under the
    // rules of the Internet zone. The number is the length of the address after it, taken from the
    // constant itself so that the two agree: 14 characters give (0014).
    std::snprintf(text, sizeof text, "<!-- saved from url=(%04d)%s -->\n",
                  static_cast<int>(std::string_view(kSiteAddress).size()), kSiteAddress);
    return text;
}

std::string HtmlPageFile::StyleHead(bool publish) {
    std::string text = publish
        ? "\tdocument.write(\"body {background-image:url(../../../images/tile.gif);background-attachment:fixed;}\");\n\n"
        : "\tdocument.write(\"body {background-image:url(tile.gif);background-attachment:fixed;}\");\n\n";
    // The frame and footer classes written here are the ones the body script picks from, so the
    // names pg0 to pg3 and footer0 to footer3 have to stay the same in both.
    return text + kClassLines + "\n";
}

std::string HtmlPageFile::BackgroundStyle() {
    // The id must match the span BackgroundBody writes. The image starts at the page's corner and
    // is stretched there to the scaled page size.
    return "\tdocument.write(\"#img-bkg {position:absolute;top:0px;left:0px;overflow:hidden;}\");\n";
}

std::string HtmlPageFile::PieceStyle(const std::string& spanId, double x, double y) {
    // The format names top before left, so y is passed ahead of x. With y 20 and a scale of 1.5,
    // the browser works out 30px.
    return "\tdocument.write(\"#" + spanId + " {position:absolute;top:\"," +
           Format("%.2f*scale,\"px;left:\",%.2f*scale", y, x) + ",\"px;overflow:hidden;}\");\n";
}

std::string HtmlPageFile::BodyHead() { return "<script language=javascript type=text/javascript>\n"; }

std::string HtmlPageFile::BackgroundBody(const std::string& file) {
    return "\tdocument.write(\"<span id=\\\"img-bkg\\\"><img src=" + file +
           " width=\",m_page_width,\"px height=\",m_page_height,\"px /></span>\");\n";
}

std::string HtmlPageFile::PieceBody(const std::string& spanId, const std::string& file,
                                    double width, double height) {
    // The string is broken around zoom so that the browser fills in the folder: at zoom 2 the
    // image comes from images/2/.
    const std::string source = "images\",zoom,\"/" + file;
    // On screen the image keeps its own size, since each zoom has its own folder of images. A
    // printed page has a scale of its own that no folder was made for, so there the width and
    // height are given explicitly.
    return "\tif (m_is_printable_page)\n\t\tdocument.write(\"<span id=\\\"" + spanId +
           "\\\"><img src=" + source + " width=\"," +
           Format("%.2f*scale,\"px height=\",%.2f*scale", width, height) +
           ",\"px/></span>\");\n\telse\n\t\tdocument.write(\"<span id=\\\"" + spanId +
           "\\\"><img src=" + source + " /></span>\");\n";
}

std::string HtmlPageFile::BodyEnd(bool publish) {
    // The script block opened by BodyHead is closed first, because the server call after it stands
    // outside the script.
    return publish ? "</script>\n\n<% Call Mask() %>\n" : "</script>\n";
}

std::string HtmlPageFile::Page(const Values& v, std::string_view style, std::string_view body) {
    std::string out;
    if (v.publish) {
        out += "<%@ language=VBScript %>\n<%\n";
        // The position in ratios is the zoom number, here as in the scale tests further down, so
        // reordering the list changes what a zoom number in a link means.
        for (std::size_t i = 0; i < v.ratios.size(); ++i)
            out += "\tdblScale" + Integer(static_cast<std::int64_t>(i)) + " = " + Number("%0.4f", v.ratios[i]) + "\n";
        out += "\tdblPageWidth = " + Number("%0.4f", v.pageWidth) + "\n";
        out += "\tdblDTPageWidth = " + Number("%0.4f", v.boxWidth) + "\n%>\n";
        out += "<!--#include file=\"../../../page_inc1.inc\" -->\n";
    } else {
        // The mark stands ahead of the html tag and only in local files; a published page reaches
        // the browser from its server.
        out += MarkOfTheWeb() + "<html>\n";
    }
    out += "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
           "<meta http-equiv=\"imagetoolbar\" content=\"no\" />\n<title>" +
           webtext::HtmlAttribute(v.title) + "</title>\n\n";
    // Published pages share one set of skin files three folders up, while a local edition keeps
    // them beside the page files.
    const std::string prefix = v.publish ? "../../../images/" : "";
    out += "<link href=\"" + prefix + "skin.css\" rel=\"stylesheet\" type=\"text/css\" />\n";
    out += "<script language=javascript type=text/javascript src=" + prefix + "skin.js></script>\n";
    // This script has to be loaded before the inline one, which calls parse_args straight away and
    // get_window_size later on.
    out += std::string("<script language=javascript type=text/javascript src=") +
           (v.publish ? "../../../" : "") + "page.js></script>\n\n";
    out += "<script language=javascript type=text/javascript>\n";
    if (v.publish) {
        out += kSessionValues;
        out += "\tm_url_wrapper = \"../../../url_logging.asp?bookcode=\" + m_cur_book_code + "
               "\"&sectionid=\" + m_cur_section_id + \"&pagelabel=\" + m_cur_page_label + \"&url=\";\n";
        // The site's include sets these server variables from the request it was given.
        out += "\tm_highlight_left = Number(\"<%= intLeft %>\");\n"
               "\tm_highlight_top = Number(\"<%= intTop %>\");\n"
               "\tm_highlight_width = Number(\"<%= intWidth %>\");\n"
               "\tm_highlight_height = Number(\"<%= intHeight %>\");\n"
               "\tm_print = \"<%= LCase(Request.QueryString(\"m_print\")) = \"yes\" %>\" == \"True\" ? \"yes\" : \"no\";\n"
               "\tzoom = Number(\"<%= intZoom %>\");\n";
    } else {
        // A local page has no server to supply these values, so it starts with no highlight, no
        // printing and the main zoom. Links between pages change them through the query.
        out += "\tm_highlight_left = 0.0;\n\tm_highlight_top = 0.0;\n\tm_highlight_width = 0.0;\n"
               "\tm_highlight_height = 0.0;\n\tm_print = \"no\";\n\tzoom = " +
               Integer(v.main) + ";\n";
    }
    // The query values overwrite the defaults above, so parse_args runs after those and before the
    // tests on zoom that follow.
    out += "\tscale = 1.0;\n\n\tparse_args();\n\n";
    // The scale starts at 1 and is multiplied by the ratio of the chosen zoom: with ratios 1.0 and
    // 1.5, zoom 1 turns a width of 600 into 900. A zoom without an entry leaves the scale at 1.
    for (std::size_t i = 0; i < v.ratios.size(); ++i)
        out += "\tif (zoom == " + Integer(static_cast<std::int64_t>(i)) + ")\n\t\tscale *= " +
               Number("%0.4f", v.ratios[i]) + ";\n";
    out += "\tm_page_width = " + Integer(v.width) + "*scale;\n";
    out += "\tm_page_height = " + Integer(v.height) + "*scale;\n\n";
    // The fixed script follows the page size because for a printed page it replaces scale,
    // m_page_width, m_page_height and zoom, and the style lines after it must see the final
    // values.
    std::string script = kPageScript;
    ReplaceAll(script, "%W%", Integer(v.width));
    ReplaceAll(script, "%H%", Integer(v.height));
    ReplaceAll(script, "%Z%", Integer(v.largest));
    out += script;
    // The style argument is inserted as script, so it must consist of document.write statements
    // and not of bare CSS rules.
    out += "\tdocument.write(\"<style type=\\\"text/css\\\">\");\n\tdocument.write(\"<!--\");\n";
    for (std::size_t at = 0; at < style.size(); at += 1024) out += style.substr(at, 1024);
    out += "\tdocument.write(\"-->\");\n\tdocument.write(\"</style>\");\n</script>\n\n";
    if (v.publish) out += "<!--#include file=\"../../../page_inc2.inc\" -->\n\n";
    out += "</head>\n\n\n<script language=javascript type=text/javascript>\n";
    // A printed page gets a plain body tag, so it does not scroll to a highlight when it loads.
    out += "\tif (m_is_printable_page)\n\t\tdocument.write(\"<body>\");\n\telse\n";
    // Assigning the navigation frame's location to itself makes that frame load again with each
    // published page.
    out += v.publish ? "\t\tdocument.write(\"<body onload=\\\"center_highlight();parent.topFrame.navFrame.location=parent.topFrame.navFrame.location;\\\">\");\n"
                     : "\t\tdocument.write(\"<body onload=\\\"center_highlight()\\\">\");\n";
    out += kBodyScript;
    for (std::size_t at = 0; at < body.size(); at += 1024) out += body.substr(at, 1024);
    if (v.publish) out += "<span id=\"showimage\"></span>\n";
    out += "\n</div>\n";
    out += kFooterScript;
    return out;
}

std::string HtmlPageFile::DisplayAdPage(const Popup& p) {
    std::string out = p.publish ? "" : MarkOfTheWeb();
    out += "<html>\n<head>\n\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
           "<meta http-equiv=\"imagetoolbar\" content=\"no\"/>\n<title>Display Ad</title>\n\n";
    // A pop-up page lies one folder below the page files, so each of its paths has one more step
    // up than in Page.
    out += std::string("<script language=javascript type=text/javascript src=") +
           (p.publish ? "../../../../page.js" : "../page.js") + "></script>\n";
    out += "<script language=javascript type=text/javascript>\n";
    if (p.publish) {
        out += kSessionValues;
        out += "\tm_url_wrapper = \"../../../../url_logging.asp?bookcode=\" + m_cur_book_code + "
               "\"&sectionid=\" + m_cur_section_id + \"&pagelabel=\" + m_cur_page_label + \"&url=\";\n";
    } else {
        out += "\tm_url_wrapper = \"\";\n";
    }
    // The link lines put into this page multiply by scale, so the variable must exist here too; at
    // 1 they use the device pixels as they are.
    out += "\tscale = 1.0;\n";
    out += std::string("\tdocument.write(\"<link href=\\\"") +
           (p.publish ? "../../../../images/skin.css" : "../skin.css") +
           "\\\" rel=\\\"stylesheet\\\" type=\\\"text/css\\\" />\");\n";
    // Without the zero margin the browser would shift the picture, while the absolutely placed
    // links would stay and no longer lie over it.
    out += "\tdocument.write(\"<style type=\\\"text/css\\\">\");\n\tdocument.write(\"body {margin:0}\");\n";
    for (const std::string& line : p.linkStyles) out += line + "\n";
    out += "\tdocument.write(\"</style>\");\n</script>\n\n</head>\n\n";
    char bodyLine[96];
    // The window was opened at a small fixed size by open_center, so once the picture has loaded
    // the page resizes itself to it and comes to the front.
    std::snprintf(bodyLine, sizeof bodyLine, "<body bgcolor=rgb(%d,%d,%d) onload=\"fit_and_center(); focus()\">\n",
                  p.red, p.green, p.blue);
    out += bodyLine;
    out += "\t<script language=javascript type=text/javascript>\n";
    // The picture has to be written before the links, because fit_and_center measures the first
    // image of the document and each link brings a blank image of its own.
    out += "\t\tdocument.write(\"<img src=" + p.image + " width=" + Integer(p.width) + "px height=" +
           Integer(p.height) + "px />\");\n";
    for (const std::string& line : p.linkBodies) out += "\t\t" + line + "\n";
    out += "\t</script>\n</body>\n</html>\n";
    return out;
}

std::string HtmlPageFile::SkinCss() {
    // These class names are the ones HtmlLinkLines puts on the spans around its anchors, so a
    // renamed class leaves links without their underline and hover frame.
    return "/* Incolumn link within the same section */\n"
           ".link_internal a{border-bottom:1px solid red;}     .link_internal a:hover{border:1px solid red;}\n"
           "/* Incolumn link to external section or url */\n"
           ".link_external_1 a{border-bottom:1px solid blue;}  .link_external_1 a:hover{border:1px solid blue;}\n"
           "/* Non-incolumn link to external section or url */\n"
           ".link_external_2 a{border-bottom:1px solid blue;}  .link_external_2 a:hover{border:1px solid blue;}\n"
           "/* Example of non-incolumn link to external section or url for catalogs */\n"
           ".link_external_2x a{border}                        .link_external_2x a:hover{border}\n";
}

std::string HtmlPageFile::SkinJs() {
    // The footer script reads these four names without testing that they exist, so dropping one
    // would stop it with an error.
    return "var m_skin_copyright_line1 = \"\";\n"
           "var m_skin_copyright_line2 = \"\";\n"
           "var m_skin_legal_notice_line = \"\";\n"
           "var m_skin_legal_notice_link = \"\";\n";
}

// parse_args turns numeric values into numbers, so that the tests on zoom and the highlight sums
// work on them, and keeps others such as "yes" as text. A part without an equals sign is skipped.
std::string HtmlPageFile::PageJs() {
    // fit_and_center first sets the window to 300 by 300 and measures its inside, which shows how
    // much the frame takes: an inner width of 284 and a picture of 400 give 416. The result is
    // limited to 80% of the available screen, so 1024 on a width of 1280. open_center places its
    // window in the middle, at 490 for a width of 300 on that screen, and takes a result that does
    // not print as an object, such as null, as a blocked pop-up.
    return R"(// Internet Explorer: document.all
// Netscape 4: document.layers
// Others: document.getElementById

// Query values set the page variables of the same name; only the names below are taken, and
// a value is a number or a text, never code.
function parse_args()
{
	var names = {m_highlight_top: 1, m_highlight_left: 1, m_highlight_width: 1,
	             m_highlight_height: 1, m_print: 1, zoom: 1};
	if (location.search == "")
		return;
	var parts = location.search.substring(1).split("&");
	for (var i = 0; i < parts.length; i++)
	{
		var equals = parts[i].indexOf("=");
		if (equals < 0)
			continue;
		var name = parts[i].substring(0, equals);
		var value = decodeURIComponent(parts[i].substring(equals + 1));
		if (!names.hasOwnProperty(name))
			continue;
		window[name] = isNaN(value) || value == "" ? value : parseFloat(value);
	}
}

function get_window_size()
{
	if (typeof(window.innerWidth) == "number")
	{
		m_window_width = window.innerWidth;
		m_window_height = window.innerHeight;
	}
	else if (document.documentElement && (document.documentElement.clientWidth || document.documentElement.clientHeight))
	{
		m_window_width = document.documentElement.clientWidth;
		m_window_height = document.documentElement.clientHeight;
	}
	else
	{
		m_window_width = document.body.clientWidth;
		m_window_height = document.body.clientHeight;
	}
}

function get_screen_size()
{
	m_screen_size_w = 640; m_screen_avail_w = 640;
	m_screen_size_h = 480; m_screen_avail_h = 480;
	if (document.all || document.layers)
	{
		m_screen_avail_w = screen.availWidth;
		m_screen_avail_h = screen.availHeight;
		m_screen_size_w = screen.width;
		m_screen_size_h = screen.height;
	}
}

function fit_and_center()
{
	get_screen_size();
	var max_width = m_screen_avail_w * 0.8;
	var max_height = m_screen_avail_h * 0.8;
	window.resizeTo(300, 300);
	get_window_size();
	var picture = document.images[0];
	var width = 300 - m_window_width + picture.width;
	var height = 300 - m_window_height + picture.height - 16;
	if (width > max_width) width = max_width;
	if (height > max_height) height = max_height;
	window.resizeTo(width, height);
	window.moveTo((m_screen_size_w - width) / 2, (m_screen_size_h - height) / 2);
}

function open_center(mypage, myname, w, h, scroll)
{
	get_screen_size();
	var left = (m_screen_avail_w - w) / 2;
	var top = (m_screen_avail_h - h) / 2;
	var settings = "width=" + w + ",height=" + h + ",top=" + top + ",left=" + left + ",scrollbars=" + scroll +
		",location=no,directories=no,status=no,menubar=no,toolbar=no,resizable=yes";
	var opened = window.open(mypage, myname, settings);
	if (!String(opened).match(/object/i))
		popup_blocker_alert();
}

function popup_blocker_alert()
{
	alert("It appears that your request to show the display ad may have been blocked.  We've designed this web site " +
		"to be compatible with the default settings of most internet security or personal firewall software.  " +
		"However, if you have increased the security settings beyond the standard defaults you may " +
		"need to re-configure it to allow user requested popups in order to see the display ad window you have requested.");
}

)";
}
