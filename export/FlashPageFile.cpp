/*
 * Assembles the wrapper page of a Flash movie as text, for two generations of page files, either
 * as a published ASP page or as a saved HTML page. The page loads twice: the first load knows no
 * window size, measures it and reloads itself with the result in the query; the second computes
 * the scale and writes the visible page. The pieces share script variables and open elements, so
 * they depend on the order in which Page joins them. Style and body reach Page as finished text.
 */
#include "export/FlashPageFile.h"

#include <cstdio>

#include "export/WebText.h"

namespace {

std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The three rows of the table that Frame writes. The entries are names of script variables that
// hold the image sources; the null entry in the middle is the cell of the page itself.
const char* const kBorderImages[] = {
    "m_skin_border_corner_tl", "m_skin_border_top",       "m_skin_border_corner_tr",
    "m_skin_border_left",      nullptr,                   "m_skin_border_right",
    "m_skin_border_corner_bl", "m_skin_border_bottom",    "m_skin_border_corner_br"};

}  // namespace

// The lines write CSS rules from the browser, because the sizes are known only there. The text
// belongs inside ScaleScript, after m_border_left and the other sizes have been computed.
std::string FlashPageFile::StyleLines(std::int32_t version) {
    const std::string place =
        "position:absolute; left:\",m_border_left,\"px; top:\",m_border_top,\"px; "
        "width:\",m_border_width,\"px; height:\",m_border_height,\"px; overflow:hidden;";
    std::string text;
    if (version == 2) {
        text += "\tdocument.write(\"body {background-image:url(\",m_path_to_lang_from_page,\"/tile.gif);"
                "background-attachment:fixed;}\");\n";
        text += "\tif (m_skin_border_width > 0)\n";
        text += "\t\tdocument.write(\".border {background-color:rgb(255,255,255); " + place + "}\");\n";
        text += "\telse\n";
        text += "\t\tdocument.write(\".border {background-color:rgb(255,255,255); " + place +
                " border-style:solid; border-width:\",m_skin_border_width,\"px;}\");\n";
        // Both rules place the page inside the border and differ only in overflow: a display ad,
        // and Safari, cut off what does not fit, while other pages scroll.
        text += "\tif (m_display_ad || safari)\n";
        text += "\t\tdocument.write(\".page {visibility:hidden; position:absolute; left:\",border,\"px; "
                "top:\",border,\"px; width:\",the_page_width,\"px; height:\",the_page_height,\"px; "
                "overflow:hidden;}\");\n";
        text += "\telse\n";
        text += "\t\tdocument.write(\".page {visibility:hidden; position:absolute; left:\",border,\"px; "
                "top:\",border,\"px; width:\",the_page_width,\"px; height:\",the_page_height,\"px; "
                "overflow:auto;}\");\n";
        text += "\tif (m_display_ad) {\n";
        text += "\t\tdocument.write(\".flash {visibility:hidden; padding:0px; margin:0px;}\");\n";
        text += "\t\tdocument.write(\".links {visibility:hidden; padding:0px; margin:0px;}\");\n";
        text += "\t} else {\n";
        text += "\t\tdocument.write(\".flash {visibility:hidden; padding:0px; margin:0px; overflow:hidden;}\");\n";
        text += "\t\tdocument.write(\".links {visibility:hidden; padding:0px; margin:0px; overflow:hidden;}\");\n";
        text += "\t}\n";
        return text;
    }
    text += "\tif (m_skin_border_width > 1)\n";
    text += "\t\tdocument.write(\".border {" + place + "}\");\n";
    text += "\telse\n";
    text += "\t\tdocument.write(\".border {" + place +
            " border-style:solid; border-color:\",m_skin_border_rgb,\"; border-width:\",m_skin_border_width,\"px;}\");\n";
    text += "\tdocument.write(\".page {visibility:hidden; position:absolute; left:\",border,\"px; "
            "top:\",border,\"px; width:\",the_page_width,\"px; height:\",the_page_height,\"px; "
            "overflow:auto;}\");\n";
    text += "\tdocument.write(\".flash {visibility:hidden; padding:0px; margin:0px;}\");\n";
    text += "\tdocument.write(\".links {visibility:hidden; padding:0px; margin:0px; overflow:hidden;}\");\n";
    return text;
}

// flashVariables goes in as script text with no quotes and no comma after it, so the caller's text
// must end with a comma before the menu argument. m_page_width and m_page_height must be set by
// then, which ScaleScript does. The function called comes from AC_RunActiveContent.js, which Head
// loads.
std::string FlashPageFile::FlashBlock(const std::string& flashVariables) {
    std::string text = "\tdocument.write(\"<div id=\\\"Flash\\\" class=\\\"flash\\\">\");\n";
    text += "\tAC_FL_RunContent(\n";
    text += "\t\t\t\t\t'codebase', '" + std::string(kPluginSite) +
            "/pub/shockwave/cabs/flash/swflash.cab#version=6,0,29,0',\n";
    text += "\t\t\t\t\t'width', m_page_width,\n";
    text += "\t\t\t\t\t'height',m_page_height,\n";
    text += "\t\t\t\t\t'id', 'navmovie1',\n";
    text += "\t\t\t\t\t'name', 'navmovie1',\n";
    text += "\t\t\t\t\t'movie', 'page',\n";
    text += "\t\t\t\t\t'quality','high',\n";
    text += "\t\t\t\t\t'wmode', 'opaque',\n";
    text += "\t\t\t\t\t'salign', 'lt',\n";
    text += "\t\t\t\t\t'flashvars', " + flashVariables + "\n";
    text += "\t\t\t\t\t'menu', 'false');\n";
    text += "\tdocument.write(\"</div>\");\n\n";
    return text;
}

// The element with id 0 covers the page and is written first, so the links after it lie above it
// and take the mouse; elsewhere a click reaches zoom_at_click(), except on a display ad. Printable
// pages get no layer.
std::string FlashPageFile::LinkLayer(std::int32_t version, const std::vector<std::string>& elements) {
    std::string text = "\tif (!m_is_printable_page)\n\t{\n";
    text += "\t\t<!-- Links -->\n";
    text += "\t\tdocument.write(\"<div id=\\\"Links\\\" class=\\\"links\\\">\");\n";
    const std::string image =
        "<img id=img0 src=blank.gif width=\",m_page_width,\"px height=\",m_page_height,\"px border=0px/>";
    text += "\t\tif (m_display_ad)\n";
    text += "\t\t\tdocument.write(\"<span class=link_magnify><a id=lnk0 onmouseout=\\\"on_mouse_out_tip();\\\" "
            "STYLE=\\\"position:absolute; top:0px; left:0px\\\">" + image + "</a></span>\");\n";
    text += "\t\telse\n";
    if (version == 2) {
        text += "\t\t\tdocument.write(\"<span class=link_magnify><a id=lnk0 onmouseOver=\\\"on_mouse_enter_tip(m_skin_tip_link_magnify);\\\" "
                "onmouseOut=\\\"on_mouse_out_tip();\\\" onclick=\\\"zoom_at_click()\\\" "
                "STYLE=\\\"position:absolute; top:0px; left:0px; cursor:default;\\\">" + image + "</a></span>\");\n";
    } else {
        text += "\t\t\tdocument.write(\"<span class=link_magnify><a id=lnk0 onmousemove=\\\"on_mouse_move_tip(m_skin_tip_link_magnify);\\\" "
                "onmouseout=\\\"on_mouse_out_tip();\\\" onclick=\\\"zoom_at_click()\\\" "
                "STYLE=\\\"position:absolute; top:0px; left:0px; cursor:url(mag.cur);\\\">" + image + "</a></span>\");\n";
    }
    // Each element has to be a whole script statement, as FlashLinkElement::LinkElement returns
    // it; an empty one adds only a blank line. Where links overlap, the later one lies on top.
    for (const std::string& element : elements) text += "\t\t" + element + "\n";
    text += "\t\tdocument.write(\"</div>\");\n";
    text += "\t}\n";
    return text;
}

// A published page takes the file in on the server. A saved 2.x page gets just a comment in its
// place, and a saved 1.x page loads the same name as a script from its own folder.
std::string FlashPageFile::Include(const Values& values, const std::string& file) {
    if (values.version == 2) {
        if (!values.publish) return "\t<!-- ASP includes ../../../" + file + " here -->\n";
        // needsWindowSize is set by AspBlock, so that block has to come before the first include.
        // The condition keeps the file's output out of the load that only measures the window.
        return "<% If Not (needsWindowSize) Then %>\n<!--#include file=\"../../../" + file +
               "\" -->\n<% End If %>\n";
    }
    if (values.publish) return "<!--#include file=\"../../../" + file + "\" -->\n";
    return "<script language=javascript type=text/javascript src=\"" + file + "\"></script>\n";
}

std::string FlashPageFile::Head(const Values& values) {
    std::string text;
    if (values.publish) {
        // ASP takes this directive only at the very start of the file, so nothing may be written
        // before it.
        text += "<%@ language=VBScript %>\n";
    } else {
        const std::string site = kSavedFromSite;
        // The number in brackets is the length of the address in four digits: 22 characters give
        // (0022). Internet Explorer reads this line to choose the zone of a local page.
        text += "<!-- saved from url=(" + Fixed("%04.0f", double(site.size())) + ")" + site + " -->\n";
    }
    text += "\n";
    if (values.version == 2) {
        text += values.publish
                    ? "<!--#include file=\"../../../skin/vars.inc\" -->\n"
                    : "<script language=javascript type=text/javascript src=\"./code/skin/vars.js\"></script>\n";
        text += "<script language=javascript type=text/javascript>\n";
        text += "\tdocument.write(\"<html>\");\n\tdocument.write(\"<head>\");\n";
        text += "\tdocument.write(\"<meta http-equiv=\\\"Content-Type\\\" content=\\\"text/html; charset=utf-8\\\">\");\n";
        text += "\tdocument.write(\"<meta http-equiv=\\\"imagetoolbar\\\" content=\\\"no\\\">\");\n";
        text += "\tdocument.write(\"<link rel=\\\"stylesheet\\\" type=\\\"text/css\\\" href=\\\"\",m_path_to_skin_from_page,\"/core/page.css\\\">\");\n";
        // The backslash in the closing tag keeps the HTML parser from ending the enclosing script
        // at that point; the script string drops it again.
        text += "\tdocument.write(\"<script language=javascript type=text/javascript src=\\\"\",m_path_to_lang_from_page,\"/strings.js\\\"><\\/script>\");\n";
        const std::string prefix = values.publish ? "../../../" : "code/";
        text += "\tdocument.write(\"<script language=javascript type=text/javascript src=\\\"" + prefix +
                "AC_RunActiveContent.js\\\"><\\/script>\");\n";
        text += "\tdocument.write(\"<script language=javascript type=text/javascript src=\\\"" + prefix +
                "page.js\\\"><\\/script>\");\n";
        // Scripts added by document.write run only after the block that writes them ends. Globals
        // therefore starts a new block, where names such as safari and parse_args() have to be
        // known.
        text += "</script>\n";
    } else {
        const std::string prefix = values.publish ? "../../../" : "";
        const std::string skin = values.publish ? "../../../images/" : "";
        text += "<html>\n<head>\n";
        text += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
        text += "<meta http-equiv=\"imagetoolbar\" content=\"no\">\n";
        text += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + skin + "skin.css\">\n";
        text += "<script language=javascript type=text/javascript src=\"" + skin + "skin.js\"></script>\n";
        text += "<script language=javascript type=text/javascript src=\"" + prefix + "AC_RunActiveContent.js\"></script>\n";
        text += "<script language=javascript type=text/javascript src=\"" + prefix + "page.js\"></script>\n";
    }
    text += "<script language=javascript type=text/javascript src=\"JavaScriptFlashGateway.js\"></script>\n";
    return text;
}

// Opens a script block that WindowSizeScript closes, so the two must follow each other. Defaults
// are declared before parse_args() is called, and scale and zoom are copied after it, so that the
// copies see what the call has set.
std::string FlashPageFile::Globals(const Values& values) {
    std::string text = "<script language=javascript type=text/javascript>\n";
    text += "\tm_page_version = " + std::to_string(values.version) + ";\n";
    text += "\tvar m_print = \"no\";\n\tvar m_display_ad = false;\n";
    text += "\tvar m_is_centering_horz = false;\n\tvar m_is_centering_vert = false;\n";
    text += "\tvar m_is_printable_page = false;\n\tvar m_proxy = null;\n";
    for (const char* name : {"m_window_height", "m_window_width", "m_page_height", "m_page_width",
                             "m_border_left", "m_border_top", "m_border_height", "m_border_width"})
        text += "\tvar " + std::string(name) + " = 0;\n";
    for (const char* name : {"m_highlight_left", "m_highlight_top", "m_highlight_width", "m_highlight_height"})
        text += "\tvar " + std::string(name) + " = 0.0;\n";
    text += "\tvar m_scale = 1.0;\n";
    // Link ids run from 1 to this number, as FlashLinkElement numbers them, with gaps where a link
    // got no element; with 5 links the highest possible is lnk5.
    text += "\tvar m_max_link_id = " + std::to_string(values.linkCount) + ";\n";
    if (values.spread) {
        for (const char* name : {"m_left_width", "m_left_height", "m_right_width", "m_right_height"})
            text += "\tvar " + std::string(name) + " = 0;\n";
    }
    // The server fills in the session's values when it sends the page. The wrapper address ends
    // with url= so that a link's address can follow it directly; a saved page keeps it empty.
    if (values.publish) {
        text += "\tvar m_zoom = <% =Session(\"Zoom\") %>;\n";
        text += "\tvar m_url_wrapper = \"../../../url_logging.asp?bookcode=<%=Session(\"DefaultBookCode\")%>"
                "&sectionid=<%=Session(\"SectionGroupTypeID\")%>&pagelabel=<%=Session(\"PageLabel\")%>&url=\";\n";
    } else {
        text += "\tvar m_zoom = 1;\n\tvar m_url_wrapper = \"\";\n";
    }
    text += "\tvar the_page_width = 0;\n\tvar the_page_height = 0;\n";
    text += "\tvar needs_window_size = false;\n\tvar location_str = \"\";\n\tvar location_ndx = 0;\n";
    text += "\tvar is_centering_horz = false;\n\tvar is_centering_vert = false;\n";
    // Has to come before border and border2 are taken from the width, or Safari pages would still
    // be laid out with a border.
    text += "\tif (safari)\n\t\tm_skin_border_width = 0;\n";
    text += "\tvar border = m_skin_border_width;\n\tvar border2 = m_skin_border_width*2;\n";
    text += "\tparse_args();\n\tvar scale = m_scale;\n\tvar zoom = m_zoom;\n";
    text += "\tif (m_display_ad)\n\t\tdocument.write(\"<title>Display Ad</title>\");\n\telse\n";
    text += "\t\tdocument.write(\"<title>" + webtext::JsString(webtext::HtmlAttribute(values.title)) +
            "</title>\");\n\n";
    return text;
}

// Writes the chain that turns m_zoom into m_scale: -1 shows the whole page, -2 fills the window in
// one direction, an index picks a ratio, and anything else is a percentage. The ratios are tested
// before the percentage, so with four ratios 3 means ratios[3] and not 3 percent, while 150 gives
// 1.5.
std::string FlashPageFile::ScaleCases(const Values& values) {
    // Fit width of a 2.x spread takes the window twice over; fit page takes it once.
    const bool spread2 = values.version == 2 && values.spread;
    const std::string width1 = "(m_window_width-border2";
    const std::string width2 = spread2 ? "((m_window_width*2)-border2" : width1;
    const std::string w = Fixed("%.2f", values.width);
    const std::string h = Fixed("%.2f", values.height);
    std::string text;
    text += "\tif (m_zoom == -1) {\n";
    // Taking 0.1 off leaves the scaled page just under the window. Without a border, a 500 by 600
    // page in a window of 1000.1 by 600.1 has the scales 1 and 2; the smaller, 1, shows all of it.
    text += "\t\tvar scale1 = (m_window_height-border2-0.1)/" + h + ";\n";
    text += "\t\tvar scale2 = " + width1 + "-0.1)/" + w + ";\n";
    text += "\t\tm_scale = (scale1 < scale2) ? scale1 : scale2;\n\t}\n";
    text += "\telse if (m_zoom == -2) {\n";
    text += "\t\tvar scale1 = (m_window_height-border2-m_scrollbar-0.1)/" + h + ";\n";
    text += "\t\tvar scale2 = " + width2 + "-m_scrollbar-0.1)/" + w + ";\n";
    // The larger scale lets the page run over in one direction, which is why the scroll bar's
    // width is taken off both sizes first.
    text += "\t\tm_scale = (scale1 > scale2) ? scale1 : scale2;\n\t}\n";
    for (std::size_t i = 0; i < values.ratios.size(); ++i) {
        text += "\telse if(m_zoom == " + std::to_string(i) + ")\n";
        text += std::string(values.version == 2 ? "\t\tm_scale = " : "\t\tm_scale *= ") +
                Fixed("%0.4f", values.ratios[i]) + ";\n";
    }
    text += "\telse\n\t\tm_scale = m_zoom/100;\n";
    return text;
}

// Writes the measuring load. When m_window_width is 0 the page is an empty body whose onload
// measures the window, works out the scale and reloads; the later blocks that test
// needs_window_size then write nothing. It also closes the script block that Globals opened.
std::string FlashPageFile::WindowSizeScript(const Values& values) {
    std::string text = "\tneeds_window_size = (m_window_width==0);\n";
    text += "\tfunction on_load_get_size()\n\t{\n\t\tget_window_size();\n";
    text += ScaleCases(values);
    text += "\t\tlocation_str = window.location.href;\n";
    text += "\t\tlocation_ndx = location_str.indexOf(\"?\");\n";
    text += "\t\tlocation_str += (location_ndx < 0) ? \"?\" : \"&\";\n";
    // replace() keeps the measuring load out of the browser's history, so the Back button does not
    // return to it and reload again.
    text += "\t\twindow.location.replace(location_str+\"m_zoom=\"+m_zoom+\"&m_scale=\"+m_scale+"
            "\"&m_window_width=\"+m_window_width+\"&m_window_height=\"+m_window_height);\n";
    text += "\t}\n";
    text += "\tif (needs_window_size)\n";
    text += "\t\tdocument.write(\"</head><body onload=\\\"on_load_get_size();\\\"></body></html>\");\n";
    text += "</script>\n";
    return text;
}

// Gives the server's includes the page's sizes and scales as VBScript variables. The ratios become
// dblScale0, dblScale1 and so on, so a first ratio of 0.5 is written as dblScale0 = 0.5000. A
// saved page has no server code and gets only what Include returns.
std::string FlashPageFile::AspBlock(const Values& values) {
    if (!values.publish) return Include(values, "head1.inc");
    std::string text = "\t<%\n";
    for (std::size_t i = 0; i < values.ratios.size(); ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "\tdblScale%d = %0.4f\n", static_cast<int>(i), values.ratios[i]);
        text += line;
    }
    text += "\tdblPageWidth = " + Fixed("%.2f", values.spread ? values.leftWidth : values.width) + "\n";
    text += "\tdblDTPageWidth = " + Fixed("%.2f", values.width) + "\n";
    text += "\tintZoom = Session(\"Zoom\")\n";
    text += "\tintWindowHeight = 0\n\tintWindowWidth = 0\n";
    // CInt would stop the page with an error on text that is no number, so such a value leaves the
    // 0 set above.
    text += "\tIf IsNumeric(Request.QueryString(\"m_window_height\")) Then intWindowHeight = CInt(Request.QueryString(\"m_window_height\"))\n";
    text += "\tIf IsNumeric(Request.QueryString(\"m_window_width\")) Then intWindowWidth = CInt(Request.QueryString(\"m_window_width\"))\n";
    if (values.version == 2) {
        text += "\tneedsWindowSize = (intWindowHeight = 0)\n";
    } else {
        text += "\tneedsWindowSize = (intWindowWidth=0)\n";
        // Sets dblScale0 to the smaller and dblScale2 to the larger fit, over any ratios written
        // there above: a 400 by 600 page in a window 1000 wide and 624 high gives 976/400 = 2.44
        // and 600/600 = 1, so dblScale0 is 1 and dblScale2 is 2.44.
        text += "\tIf Not needsWindowSize Then\n";
        text += "\t\tdblScaleH = (intWindowHeight-24)/" + Fixed("%.2f", values.height) + "\n";
        text += "\t\tdblScaleW = (intWindowWidth-24)/" + Fixed("%.2f", values.width) + "\n";
        text += "\t\tIf dblScaleH < dblScaleW Then\n\t\t\tdblScale0 = dblScaleH\n\t\t\tdblScale2 = dblScaleW\n";
        text += "\t\tElse\n\t\t\tdblScale0 = dblScaleW\n\t\t\tdblScale2 = dblScaleH\n\t\tEnd If\n";
        text += "\tEnd If\n";
    }
    text += "\t%>\n";
    return text + Include(values, "head1.inc");
}

// Sets the outer size, the page's size and the centring for four cases: the page fits the window,
// is too high, too wide, or both. It needs m_page_width, m_page_height and border2, and writes
// bare statements, so it must stand inside ScaleScript's block.
std::string FlashPageFile::Centering(const Values& values) {
    const std::string end = values.version == 2 ? ";" : "";
    std::string text;
    text += "\tsupports_centering = !(navigator.appName == \"Netscape\" && parseFloat(navigator.appVersion) < 5.0);\n";
    text += "\tif (supports_centering)\n\t\twindow.onresize = on_resize_page;\n";
    text += "\tm_border_width = m_page_width + border2;\n\tm_border_height = m_page_height + border2;\n";
    text += "\tthe_page_width = m_page_width;\n\tthe_page_height = m_page_height;\n";
    text += "\tif (m_window_width >= m_border_width && m_window_height >= m_border_height) {\n";
    text += "\t\tis_centering_horz = supports_centering;\n\t\tis_centering_vert = supports_centering;\n\t}\n";
    // Only the height is too large: the scroll bar is added to the width and the height is cut to
    // the window. With border2 10 and m_scrollbar 16, a page of 500 by 900 in a window of 800 by
    // 600 gets a border of 526 by 600 and a page area of 516 by 590.
    text += "\telse if (m_window_width >= m_border_width) {\n";
    text += "\t\tis_centering_horz = supports_centering;\n";
    text += "\t\tm_border_width += m_scrollbar;\n\t\tm_border_height = m_window_height;\n";
    text += "\t\tthe_page_width = m_page_width + m_scrollbar;\n\t\tthe_page_height = m_window_height-border2;\n\t}\n";
    text += "\telse if (m_window_height >= m_border_height) {\n";
    text += "\t\tis_centering_vert = supports_centering;\n";
    text += "\t\tm_border_height += m_scrollbar;\n\t\tm_border_width = m_window_width;\n";
    text += "\t\tthe_page_height = m_page_height + m_scrollbar;\n\t\tthe_page_width = m_window_width-border2" + end + "\n\t}\n";
    text += "\telse {\n\t\tm_border_width = m_window_width;\n\t\tm_border_height = m_window_height;\n";
    text += "\t\tthe_page_width = m_window_width-border2" + end + "\n\t\tthe_page_height = m_window_height-border2;\n\t}\n";
    text += "\tm_is_centering_horz = is_centering_horz;\n\tm_is_centering_vert = is_centering_vert;\n";
    text += "\tif (m_skin_center_page) {\n";
    // A direction that is not centred stays at 0. In the example above the left edge is (800 -
    // 526) / 2 = 137.
    text += "\t\tm_border_left = is_centering_horz ? Math.round((m_window_width-m_border_width)/2) : 0;\n";
    text += "\t\tm_border_top = is_centering_vert ? Math.round((m_window_height-m_border_height)/2) : 0;\n";
    text += "\t}\n";
    return text;
}

// Does the work of the second load. The order matters: the scale gives the page size, the size
// gives the border and centring, and the style lines at the end read these results.
std::string FlashPageFile::ScaleScript(const Values& values, const std::string& style) {
    std::string text = "<script language=javascript type=text/javascript>\n";
    text += "if (!needs_window_size)\n{\n";
    text += "\tvar lcId;\n\tvar supports_centering;\n\tvar page_class;\n";
    text += "\tlcId = new Date().getTime();\n";
    text += "\tm_proxy = new FlashProxy(lcId, \"JavaScriptFlashGateway.swf\");\n";
    text += ScaleCases(values);
    text += "\tm_is_printable_page = false;\n";
    // Printing replaces the scale found above: a page of 612 by 792 has 11.97/11 = 1.088 for its
    // height and 9.31/8.5 = 1.095 for its width, and the smaller is used.
    text += "\tif (m_print == \"yes\") {\n\t\tm_is_printable_page = true;\n";
    text += "\t\tvar scale1 = (9.0*1.33)/(" + Fixed("%.2f", values.height) + "/72);\n";
    text += "\t\tvar scale2 = (7.0*1.33)/(" + Fixed("%.2f", values.width) + "/72);\n";
    text += "\t\tm_scale = (scale1 < scale2) ? scale1 : scale2;\n\t}\n";
    text += "\tm_page_width = " + Fixed("%.2f", values.width) + "*m_scale;\n";
    text += "\tm_page_height = " + Fixed("%.2f", values.height) + "*m_scale;\n";
    // Globals declares these four under the same condition, so the two tests have to stay alike.
    if (values.spread) {
        text += "\tm_left_width = " + Fixed("%.2f", values.leftWidth) + "*m_scale;\n";
        text += "\tm_left_height = " + Fixed("%.2f", values.leftHeight) + "*m_scale;\n";
        text += "\tm_right_width = " + Fixed("%.2f", values.rightWidth) + "*m_scale;\n";
        text += "\tm_right_height = " + Fixed("%.2f", values.rightHeight) + "*m_scale;\n";
    }
    text += Centering(values);
    text += "\tdocument.write(\"<style type=\\\"text/css\\\">\");\n";
    text += "\tdocument.write(\"<!--\");\n\n";
    text += style;
    text += "\tdocument.write(\"-->\");\n";
    text += "\tdocument.write(\"</style>\");\n";
    text += "}\n</script>\n";
    return text;
}

// Opens the Border and Page elements and leaves both open for the includes and the body that Page
// adds.
std::string FlashPageFile::Frame(const Values& values) {
    const bool two = values.version == 2;
    const std::string cell = two ? "\",m_skin_border_width,\"" : "6";
    std::string text = "<script language=javascript type=text/javascript>\n";
    text += "if (!needs_window_size)\n{\n";
    text += "\tdocument.write(\"<div id=\\\"Border\\\" class=\\\"border\\\">\");\n";
    text += "\tif (m_skin_border_width != 0) {\n";
    text += "\t\tdocument.write(\"<table border=0 cellpadding=0 cellspacing=0>\");\n";
    for (int row = 0; row < 3; ++row) {
        text += "\t\tdocument.write(\"<tr>\");\n";
        for (int column = 0; column < 3; ++column) {
            // Row 1, column 1 gives index 4, the null entry; its cell holds a blank image of the
            // page's size, which keeps the border images at the edges.
            const char* image = kBorderImages[row * 3 + column];
            if (!image) {
                text += "\t\tdocument.write(\"<td><a><img id=BorderCell src=blank.gif width =\",the_page_width,\"px "
                        "height=\",the_page_height,\"px></a></td>\");\n";
                continue;
            }
            const std::string source =
                two ? "\",m_path_to_skin_from_page,\"/\"," + std::string(image) + ",\""
                    : "\"," + std::string(image) + ",\"";
            text += "\t\tdocument.write(\"<td><img src=" + source + " width=" + cell + "px height=" + cell +
                    "px></td>\");\n";
        }
        text += "\t\tdocument.write(\"</tr>\");\n";
    }
    text += "\t\tdocument.write(\"</table>\");\n\t}\n";
    text += "\tdocument.write(\"<div id=\\\"Page\\\" class=\\\"page\\\">\");\n";
    text += "\tdocument.write(\"<div id=\\\"Tip\\\" class=\\\"tip\\\"><nobr>Tooltip</nobr></div>\");\n";
    text += "}\n</script>\n";
    return text;
}

// Both style and body must be script statements, since they are set inside script blocks; body
// runs after ScaleScript has computed the sizes it may use. The includes stand between script
// blocks because they bring markup or script elements of their own.
std::string FlashPageFile::Page(const Values& values, const std::string& style,
                                const std::string& body) {
    std::string text = Head(values);
    text += Globals(values);
    text += WindowSizeScript(values);
    text += AspBlock(values);
    text += ScaleScript(values, style);
    text += Include(values, "head2.inc");
    text += "<script language=javascript type=text/javascript>\n";
    text += "if (!needs_window_size)\n{\n\tdocument.write(\"</head>\");\n";
    text += "\tif (m_is_printable_page)\n\t\tdocument.write(\"<body>\");\n";
    text += "\telse\n\t\tdocument.write(\"<body onload=\\\"on_load_page();\\\">\");\n}\n</script>\n";
    text += Include(values, "body1.inc");
    text += Frame(values);
    text += Include(values, "page1.inc");
    text += "<script language=javascript type=text/javascript>\n";
    text += "if (!needs_window_size)\n{\n" + body + "}\n</script>\n";
    text += Include(values, "page2.inc");
    text += "<script language=javascript type=text/javascript>\n";
    text += "if (!needs_window_size)\n{\n\tdocument.write(\"</div>\");\n";
    text += "\tif (!safari)\n\t\tdocument.write(\"</div>\");\n}\n</script>\n";
    text += Include(values, "body2.inc");
    text += "<script language=javascript type=text/javascript>\n";
    text += "\tdocument.write(\"</body>\");\n\tdocument.write(\"</html>\");\n";
    text += "\n</script>\n";
    return text;
}
