/*
 * Builds the inputs for tests of a web-edition export and reads back what a run left behind.
 * SectionPdf assembles a four-page PDF in memory from numbered objects that refer to one another
 * by literal number. WriteTemplates and WriteSiteRoot lay out folders from the shared script
 * texts, while ConverterScript and WebshotScript write small executables that take the place of
 * outside programs. These four write through WriteText, which makes folders as needed and throws
 * on failure. Run starts a program and collects its output through a temporary log; the remaining
 * helpers turn text and folders into values a test can compare.
 */
#include "tests/export/WebEditionFixtures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"

namespace varolis::testing::web {

namespace fs = std::filesystem;

namespace {

// The parameter is a reference to an array of exactly four numbers, so a shorter array does not
// compile. kArticleBead comes out as "50 600 300 720".
std::string RectText(const double (&r)[4]) {
    std::ostringstream text;
    text << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    return text.str();
}

// The switch goes by position in kLinks, so reordering or adding links there means changing the
// cases too; an index without a case would give an annotation with no action. Entries 0, 1, 2, 5
// and 7 use the what text as the address itself, while for 3, 4 and 6 it only describes the
// destination.
std::string LinkAnnotation(std::size_t i) {
    const FixtureLink& link = kLinks[i];
    std::string action;
    switch (i) {
        case 0:
        case 1:
        case 2:
        case 5:
        case 7: {
            std::string uri;
            for (const char* c = link.what; *c; ++c) {
                // Parentheses delimit a PDF literal string and the backslash escapes within it, so
                // all three get a backslash: javascript:alert(1) is stored as
                // javascript:alert\(1\).
                if (*c == '(' || *c == ')' || *c == '\\') uri += '\\';
                uri += *c;
            }
            action = "/A << /S /URI /URI (" + uri + ") >>";
            break;
        }
        case 3: action = "/Dest [5 0 R /XYZ 100 700 0]"; break;
        // Object 6 is page 3, and the point (390, 410) lies inside kAdBead, which spans 300 to 500
        // both ways.
        case 4: action = "/Dest [6 0 R /XYZ 390 410 0]"; break;
        // The first element is a string where a page reference belongs, so the destination leads
        // to no page.
        case 6: action = "/Dest [(nowhere) /XYZ 0 0 0]"; break;
    }
    return "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + RectText(link.rect) + "] " +
           action + " >>";
}

// Replaces an existing file. Binary mode matters for the GIF pictures, whose bytes must arrive
// unchanged.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void MakeExecutable(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
}

// What the installation's scripts define, as stand-ins that do nothing visible.
const char* const kPageScript = R"(
function parse_args() { m_window_width = 1000; m_window_height = 900; }
function get_window_size() { m_window_width = 1000; m_window_height = 900; }
function on_resize_page() {}
function on_load_page() { document.title = document.title + " loaded"; }
function on_mouse_move_tip(tip) {}
function on_mouse_enter_tip(tip) {}
function on_mouse_out_tip() {}
function zoom_at_click() {}
function open_display_ad(file, pw, ph, ax, ay, aw, ah) {}
var m_skin_tip_link_magnify = "magnify";
var m_skin_tip_link_external_1 = "outside";
var m_skin_tip_link_external_2 = "outside";
var m_skin_tip_link_internal = "inside";
)";
// The picture names here must match the borders list in WriteTemplates. The text is also the start
// of vars.js and vars.inc, which append their own path variables to it.
const char* const kSkinScript = R"(
var safari = false;
var m_skin_border_width = 2;
var m_skin_border_rgb = "#808080";
var m_skin_center_page = true;
var m_scrollbar = 16;
var m_skin_border_corner_tl = "tl.gif", m_skin_border_top = "t.gif", m_skin_border_corner_tr = "tr.gif";
var m_skin_border_left = "l.gif", m_skin_border_right = "r.gif";
var m_skin_border_corner_bl = "bl.gif", m_skin_border_bottom = "b.gif", m_skin_border_corner_br = "br.gif";
)";
// The arguments are name and value pairs, so an odd count means a broken call, and throwing turns
// it into a script error.
const char* const kFlashScripts = R"(
function AC_FL_RunContent() { if (arguments.length % 2 != 0) throw new Error("odd arguments"); }
function FlashProxy(id, movie) { this.id = id; this.movie = movie; }
)";
// The requests are synchronous, so each XML file is there before the next statement reads it. The
// first p element's l attribute names both the page's XML and its JPEG. The picture is sized from
// altWidth and altHeight, and the magenta background shows wherever it does not cover the window.
const char* const kViewer = R"(<!DOCTYPE html>
<html><head><style>body{margin:0;background:#ff00ff}</style></head>
<body>
<script>
function load(name) {
  var request = new XMLHttpRequest();
  request.open("GET", name, false);
  request.overrideMimeType("text/xml");
  request.send(null);
  return new DOMParser().parseFromString(request.responseText, "text/xml");
}
var section = load("section.xml");
var first = section.getElementsByTagName("p")[0].getAttribute("l");
var page = load(first + ".xml").getElementsByTagName("attributes")[0];
var picture = document.createElement("img");
picture.style.position = "absolute";
picture.style.left = "0px";
picture.style.top = "0px";
picture.width = parseInt(page.getAttribute("altWidth"));
picture.height = parseInt(page.getAttribute("altHeight"));
picture.src = first + ".jpg";
document.body.appendChild(picture);
</script>
</body></html>
)";

}  // namespace

// Objects 3 to 6 are pages 0 to 3 and 7 to 10 their contents; 20 to 22 are article threads, 30 to
// 32 their beads, and 40 upwards the links. The numbers are written into the strings, so
// renumbering one object means changing each reference to it.
std::string SectionPdf() {
    PdfFixture pdf;
    // The label range at index 0 numbers pages 0 to 2 as 1, 2 and 3. The one at index 3 starts at
    // 4 with a prefix, which makes the last label "../<x>4".
    pdf.Add(1,
            "<< /Type /Catalog /Pages 2 0 R /Threads [20 0 R 21 0 R 22 0 R] /PageLabels << /Nums [0 << "
            "/S /D >> 3 << /S /D /St 4 /P (../<x>) >>] >> >>");
    // MediaBox and Resources stand on the page tree node, and the pages inherit them, which is why
    // no page object repeats them.
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 612 792] "
               "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
               ">> >> >> >>");
    std::string annots;
    for (std::size_t i = 0; i < std::size(kLinks); ++i) {
        // The eight links take objects 40 to 47. Object 50 is the link back to the first page, so
        // there is room for two more before the numbers collide.
        pdf.Add(40 + static_cast<int>(i), LinkAnnotation(i));
        annots += std::to_string(40 + i) + " 0 R ";
    }
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [" + annots + "] /B [30 0 R] >>");
    pdf.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>");
    // The spread's right half links back to the first page, which pairs with no page.
    pdf.Add(5, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /B [32 0 R] /Annots [50 0 R] >>");
    pdf.Add(50, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + RectText(kBackLink) +
                    "] /Dest [3 0 R /XYZ 72 710 0] >>");
    pdf.Add(6, "<< /Type /Page /Parent 2 0 R /Contents 10 0 R /B [31 0 R] >>");
    // The rectangle operator takes a corner, a width and a height, while beads give two corners:
    // 50 600 250 120 reaches x 300 and y 720, exactly kArticleBead.
    pdf.AddStream(7, "", "0.9 0.9 0.2 rg 50 600 250 120 re f 0 0 0 rg BT /F1 24 Tf 72 700 Td (Plumbers) Tj ET\n");
    pdf.AddStream(8, "", "0.2 0.5 0.9 rg 100 100 300 300 re f\n");
    pdf.AddStream(9, "", "BT /F1 18 Tf 100 685 Td (Target) Tj ET\n");
    pdf.AddStream(10, "", "0.9 0.1 0.1 rg 300 300 200 200 re f\n");
    pdf.Add(20, "<< /Type /Thread /F 30 0 R /I << /Title (Plumbers) >> >>");
    pdf.Add(21, "<< /Type /Thread /F 31 0 R /I << /Title (** DISPLAY AD **) >> >>");
    // A thread's beads form a ring through /N and /V, so a single bead names itself as both next
    // and previous.
    pdf.Add(30, "<< /Type /Bead /T 20 0 R /P 3 0 R /R [" + RectText(kArticleBead) +
                    "] /N 30 0 R /V 30 0 R >>");
    pdf.Add(22, "<< /Type /Thread /F 32 0 R /I << /Title (Listings) >> >>");
    pdf.Add(32, "<< /Type /Bead /T 22 0 R /P 5 0 R /R [" + RectText(kListingBead) +
                    "] /N 32 0 R /V 32 0 R >>");
    // The rectangle is typed out here and must stay equal to kAdBead. It is also the area that the
    // red fill of object 10 covers.
    pdf.Add(31, "<< /Type /Bead /T 21 0 R /P 6 0 R /R [300 300 500 500] /N 31 0 R /V 31 0 R >>");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

void WriteTemplates(const fs::path& folder) {
    const std::string empty = "// the installation's include\n";
    // A grey pixel, GIF89a: the border pictures the skin scripts name.
    const std::string border("GIF89a\x01\x00\x01\x00\x80\x00\x00\x80\x80\x80\x00\x00\x00"
                             ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                             35);
    const char* const borders[] = {"tl.gif", "t.gif", "tr.gif", "l.gif",
                                   "r.gif",  "bl.gif", "b.gif", "br.gif"};
    for (const char* name : {"page_1x", "page_2x"}) {
        const fs::path page = folder / name;
        // In these two folders the Flash functions live in this file, and AC_RunActiveContent.js
        // holds just a comment; in code_2x and the site root, AC_RunActiveContent.js defines them.
        WriteText(page / "JavaScriptFlashGateway.js", kFlashScripts);
        WriteText(page / "AC_RunActiveContent.js", "// runs the Flash content\n");
        WriteText(page / "page.js", kPageScript);
        WriteText(page / "skin.js", kSkinScript);
        WriteText(page / "skin.css", "body { margin: 0; }\n");
        // The picture contains zero bytes, so its string was built with an explicit length of 35;
        // without it the text would stop at the first zero.
        for (const char* picture : borders) WriteText(page / picture, border);
        for (const char* include : {"head1.inc", "head2.inc", "body1.inc", "page1.inc", "page2.inc", "body2.inc"})
            WriteText(page / include, empty);
    }
    WriteText(folder / "code_1x" / "readme.txt", "code of the 1.x preview\n");
    const fs::path code2 = folder / "code_2x";
    WriteText(code2 / "skin" / "vars.js",
              std::string(kSkinScript) +
                  "var m_path_to_skin_from_page = \"code/skin\";\nvar m_path_to_lang_from_page = "
                  "\"code/lang\";\nvar m_preload_swf = \"preload.swf\";\n");
    WriteText(code2 / "skin" / "core" / "page.css", "body { margin: 0; }\n");
    for (const char* picture : borders) WriteText(code2 / "skin" / picture, border);
    WriteText(code2 / "lang" / "strings.js", "var m_strings = {};\n");
    WriteText(code2 / "AC_RunActiveContent.js", kFlashScripts);
    WriteText(code2 / "page.js", kPageScript);
    const fs::path page3 = folder / "page_3x";
    WriteText(page3 / "PageCtl.htm", kViewer);
    WriteText(page3 / "PageCtl.asp", std::string("<%@ language=VBScript %>\n") + kViewer);
    WriteText(page3 / "images" / "readme.txt", "the viewer's movie goes here\n");
    WriteText(folder / "code_3x" / "viewer.js", "var viewer = {};\n");
}

void WriteSiteRoot(const fs::path& root) {
    const std::string empty = "<!-- the site's include -->\n";
    WriteText(root / "page.js", kPageScript);
    WriteText(root / "AC_RunActiveContent.js", kFlashScripts);
    WriteText(root / "images" / "skin.js", kSkinScript);
    WriteText(root / "images" / "skin.css", "body { margin: 0; }\n");
    // This include carries its own script element, unlike vars.js in code_2x, and its paths climb
    // three folders instead of starting at code/.
    WriteText(root / "skin" / "vars.inc",
              std::string("<script language=javascript type=text/javascript>\n") + kSkinScript +
                  "var m_path_to_skin_from_page = \"../../../skin\";\n"
                  "var m_path_to_lang_from_page = \"../../../lang\";\n"
                  "var m_preload_swf = \"preload.swf\";\n</script>\n");
    WriteText(root / "skin" / "core" / "page.css", "body { margin: 0; }\n");
    WriteText(root / "lang" / "strings.js", "var m_strings = {};\n");
    for (const char* include : {"head1.inc", "head2.inc", "body1.inc", "page1.inc", "page2.inc", "body2.inc"})
        WriteText(root / include, empty);
}

// The folder that holds log must already exist, because the shell creates the log file but not its
// folder. Every item of padding needs an equals sign.
fs::path ConverterScript(const fs::path& folder, const fs::path& log, const std::string& padding) {
    const fs::path script = folder / "pdf2swf";
    // Each call's arguments go to the log and its input PDF beside it as callN.pdf.
    std::string text = "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log.string() + "'\n";
    // The call's line is already in the log when wc counts it, so the first copy is call1.pdf. The
    // input PDF has to be the fourth argument.
    text += "n=$(wc -l < '" + log.string() + "')\ncp \"$4\" '" + (log.parent_path() / "call").string() +
            "'$n.pdf\n";
    text += "pad=0\nfor a in \"$@\"; do case \"$a\" in\n";
    std::istringstream pairs(padding);
    for (std::string pair; std::getline(pairs, pair, ',');) {
        const std::size_t equals = pair.find('=');
        // A padding of "80=5000,60=0" gives the branches jpegquality=80) pad=5000 and
        // jpegquality=60) pad=0. An argument must match in full, and with no match pad stays 0.
        text += "  jpegquality=" + pair.substr(0, equals) + ") pad=" + pair.substr(equals + 1) + " ;;\n";
    }
    text += "esac; done\nexec '" + std::string(VAROLIS_SWF_STANDIN_SOURCE) + "' --pad-to \"$pad\" \"$@\"\n";
    WriteText(script, text);
    MakeExecutable(script);
    return script;
}

// The script reads its arguments as flag and value pairs, skips blank lines in the /in list, and
// needs Python 3 with Pillow. The /out folder must exist before the call.
fs::path WebshotScript(const fs::path& folder) {
    const fs::path script = folder / "webshotcmd";
    WriteText(script, R"(#!/usr/bin/python3
import hashlib, os, sys
from PIL import Image
args = dict(zip(sys.argv[1::2], sys.argv[2::2]))
for line in open(args["/in"], encoding="utf-8"):
    url = line.rstrip("\n")
    if url:
        Image.new("RGB", (int(args["/width"]), int(args["/height"])), (10, 200, 10)).save(
            os.path.join(args["/out"], hashlib.md5(url.encode()).hexdigest() + ".jpg"), "JPEG")
)");
    MakeExecutable(script);
    return script;
}

// The process id and a random number keep the logs of parallel tests apart. The log is read before
// it is removed.
Outcome Run(const std::vector<std::string>& argv) {
    const fs::path log = fs::temp_directory_path() /
                         ("export-test-" + std::to_string(::getpid()) + "-" +
                          std::to_string(std::random_device()()) + ".log");
    Outcome outcome;
    outcome.status = RunProgram(argv, log);
    outcome.output = ReadFile(log);
    fs::remove(log);
    return outcome;
}

// A file that cannot be opened gives an empty string, just as an empty file does, so a test that
// cares must check existence separately.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines,
// and a carriage return stays on its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole line must match, so "ab" is not found in a text whose only line is "abc".
bool HasLine(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = Lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Folders are left out, so an empty one leaves no trace. Sorting is needed because directory
// iteration has no set order.
std::vector<std::string> ListTree(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace varolis::testing::web
