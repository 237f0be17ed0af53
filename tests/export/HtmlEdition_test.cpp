// The sample section published as the HTML edition through varolis-publish, as the published
// and the preview edition: the files written, their scripts, the pieces of every page, and the
// preview pages opened in headless Chromium at every zoom size against pdftoppm's picture of
// the page, with the link areas probed where the PDF's links lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/export/HtmlEditionFixtures.h"
#include "tests/export/PublishFixture.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScratchDir;
using web::HasLine;
using web::Lines;

const std::string kChecks = (varolis::testing::SourceDir() / "tests/export/web_checks.py").string();
// Page sizes of at least the browser's first window, so that no page changes its centring
// (and reloads) when the window takes its size.
const std::vector<int> kWidths = {800, 1000, 1200};
constexpr int kWindowWidth = 780;
constexpr int kWindowHeight = 580;
const char* const kLabels[] = {"1", "2", "3", "4", "2-DT"};

class HtmlEditionTest : public ::testing::Test {
protected:
    HtmlEditionTest() { dir_.Write("book/s01.pdf", web::HtmlSectionPdf()); }

    web::Outcome Publish(bool preview, const std::string& out = "") {
        std::vector<std::string> argv = {VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(),
                                         "--out", out.empty() ? (dir_ / "out").string() : out,
                                         "--kind", "7", "--section-name", "Plumbers & <Roofers>"};
        for (int width : kWidths) {
            argv.push_back("--zoom");
            argv.push_back("0:" + std::to_string(width));
        }
        if (preview) argv.push_back("--preview");
        return web::Run(argv);
    }

    fs::path Html(bool preview) const { return dir_ / "out" / (preview ? "html preview pages" : "html"); }

    ScratchDir dir_;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class HtmlEdition : public HtmlEditionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HtmlEdition, WritesItsPagesPiecesAndSkinFilesAndNothingElse) {
    const bool preview = GetParam();
    const web::Outcome outcome = Publish(preview);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::vector<std::string> lines = Lines(outcome.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines.front(), std::regex(R"(\(.+\) Rendering HTML Pages for section: Plumbers & <Roofers>)")));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(\(.+\) Done)")));
    for (const char* warning : {"Warning: Adobe Page Index=1 : (cnt=1) : Link with no destination encountered",
                                "Warning: Adobe Page Index=1 : (cnt=1) : Link to a script, data or file address left out",
                                "Warning: Adobe Page Index=4 : (cnt=1) : Nested bead encountered on page 4"})
        EXPECT_TRUE(HasLine(outcome.output, warning)) << warning << "\n" << outcome.output;
    const fs::path html = Html(preview);
    const std::string ext = preview ? ".htm" : ".asp";
    for (const char* label : kLabels) EXPECT_TRUE(fs::is_regular_file(html / (label + ext))) << label;
    for (const char* file : {"skin.css", "skin.js", "page.js", "blank.gif", "bkg.gif"})
        EXPECT_TRUE(fs::is_regular_file(html / file)) << file;
    const std::regex allowed("(1|2|3|4|2-DT)\\" + ext + "|skin\\.css|skin\\.js|page\\.js|blank\\.gif|bkg\\.gif|"
                             "images[0-2]/(blank\\.gif|[0-9A-Z]{8}\\.(gif|jpg|" + ext.substr(1) + "))");
    std::map<std::string, std::set<std::string>> folders;
    for (const std::string& file : web::ListTree(dir_ / "out")) {
        const std::string prefix = preview ? "html preview pages/" : "html/";
        ASSERT_EQ(file.rfind(prefix, 0), 0u) << file;
        const std::string inside = file.substr(prefix.size());
        EXPECT_TRUE(std::regex_match(inside, allowed)) << inside;
        if (inside.rfind("images", 0) == 0) folders[inside.substr(0, 7)].insert(inside.substr(8));
    }
    // Every zoom has the same pieces: two pop-up pages of display ads, one JPEG (the full page).
    ASSERT_EQ(folders.size(), 3u);
    for (const auto& [folder, files] : folders) {
        EXPECT_EQ(files, folders.begin()->second) << folder;
        EXPECT_EQ(std::count_if(files.begin(), files.end(), [&](const std::string& f) { return EndsWith(f, ext); }), 2)
            << folder;
        EXPECT_GE(std::count_if(files.begin(), files.end(), [](const std::string& f) { return EndsWith(f, ".jpg"); }), 1)
            << folder;
    }
    // The three zoom blocks with ratios to the middle size.
    const std::string page = web::ReadFile(html / ("1" + ext));
    for (const char* ratio : {"\tif (zoom == 0)\n\t\tscale *= 0.8000;\n", "\tif (zoom == 1)\n\t\tscale *= 1.0000;\n",
                              "\tif (zoom == 2)\n\t\tscale *= 1.2000;\n"})
        EXPECT_NE(page.find(ratio), std::string::npos) << ratio;
    EXPECT_EQ(page.rfind(preview ? "<!-- saved from url=(0014)about:internet -->\n<html>\n<head>\n" : "<%@ language=VBScript %>\n", 0), 0u);
    EXPECT_EQ(page.find("eval("), std::string::npos);
    EXPECT_EQ(web::ReadFile(html / "page.js").find("eval("), std::string::npos);
    EXPECT_EQ(fs::file_size(html / "blank.gif"), 58u);
    // Each page file is titled by its page's label; the spread by its left page's.
    const std::pair<const char*, const char*> titles[] = {
        {"1", "Page 1"}, {"2", "Page 2"}, {"3", "Page 3"}, {"4", "Page 4"}, {"2-DT", "Page 2"}};
    for (const auto& [label, title] : titles) {
        EXPECT_NE(web::ReadFile(html / (label + ext)).find(std::string("<title>") + title + "</title>"),
                  std::string::npos)
            << label;
    }
}

TEST_P(HtmlEdition, ScriptsParseAndPiecesCoverEveryPageAtEveryZoom) {
    const bool preview = GetParam();
    ASSERT_EQ(Publish(preview).status, 0);
    const fs::path html = Html(preview);
    const std::string ext = preview ? ".htm" : ".asp";
    const fs::path scripts = dir_ / "scripts";
    fs::create_directories(scripts);
    std::vector<std::string> node = {"node", "-e",
                                     "const vm = require('vm'), fs = require('fs');"
                                     "for (const f of process.argv.slice(1))"
                                     "  new vm.Script(fs.readFileSync(f, 'utf8'), {filename: f});",
                                     "--", (html / "page.js").string(), (html / "skin.js").string()};
    std::vector<fs::path> pages;
    for (const char* label : kLabels) pages.push_back(html / (label + ext));
    for (const std::string& file : web::ListTree(html)) {
        if (file.rfind("images", 0) == 0 && EndsWith(file, ext)) pages.push_back(html / file);
    }
    for (const fs::path& page : pages) {
        const web::Outcome split = web::Run({kChecks, "scripts", page.string(), scripts.string()});
        ASSERT_EQ(split.status, 0) << split.output;
        EXPECT_GE(std::stoi(split.output), 2) << page;
    }
    for (const std::string& file : web::ListTree(scripts)) node.push_back((scripts / file).string());
    const web::Outcome parsed = web::Run(node);
    EXPECT_EQ(parsed.status, 0) << parsed.output;
    for (const char* label : kLabels) {
        const web::Outcome check = web::Run({kChecks, "pieces", (html / (label + ext)).string()});
        EXPECT_EQ(check.output, "uncovered 0 missing 0 badsize 0\n") << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HtmlEdition, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Preview" : "Publish"; });

// A Chromium run over a page: its console lines and status.
web::Outcome Browse(const fs::path& page, const std::string& query, const fs::path& scratch,
                    const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                     "--allow-file-access-from-files", "--enable-logging=stderr", "--v=0",
                                     "--hide-scrollbars",
                                     "--window-size=" + std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight),
                                     "--user-data-dir=" + (scratch / "chromium").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("file://" + page.string() + query);
    return web::Run(argv);
}

std::vector<std::string> ConsoleLines(const std::string& output) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(output)) {
        if (line.find(":CONSOLE") != std::string::npos) found.push_back(line);
    }
    return found;
}

TEST_F(HtmlEditionTest, PreviewPagesShowThePrintedPageAtEveryZoom) {
    ASSERT_EQ(Publish(true).status, 0);
    const fs::path html = Html(true);
    const fs::path pdf = dir_ / "book/s01.pdf";
    for (std::size_t zoom = 0; zoom < kWidths.size(); ++zoom) {
        const int width = kWidths[zoom];
        const int height = width * 792 / 612;
        for (int page = 1; page <= 4; ++page) {
            const std::string stem = (dir_ / ("peer" + std::to_string(zoom) + "-" + std::to_string(page))).string();
            const web::Outcome peer = web::Run({"pdftoppm", "-png", "-singlefile", "-f", std::to_string(page), "-l",
                                                std::to_string(page), "-scale-to-x", std::to_string(width),
                                                "-scale-to-y", std::to_string(height), pdf.string(), stem});
            ASSERT_EQ(peer.status, 0) << peer.output;
        }
        const std::string z = std::to_string(zoom);
        ASSERT_EQ(web::Run({kChecks, "side", (dir_ / ("peer" + z + "-2.png")).string(),
                            (dir_ / ("peer" + z + "-3.png")).string(), (dir_ / ("peer" + z + "-2-DT.png")).string()})
                      .status,
                  0);
        for (const char* label : kLabels) {
            const fs::path shot = dir_ / ("shot" + z + "-" + label + ".png");
            // The picture is taken of a copy of the page that differs only by a style element
            // without the skin's marks under the links, which the printed page does not have.
            const fs::path page = html / (label + std::string(".htm"));
            const fs::path copy = html / "unmarked.htm";
            ASSERT_EQ(web::Run({kChecks, "unmarked", page.string(), copy.string()}).status, 0);
            const web::Outcome run = Browse(copy, "?zoom=" + z, dir_.path(), {"--screenshot=" + shot.string()});
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_TRUE(ConsoleLines(run.output).empty()) << label << " " << run.output;
            // The page frame's border takes the first pixel column and row.
            const web::Outcome agree = web::Run({kChecks, "agree", shot.string(),
                                                 (dir_ / ("peer" + z + "-" + label + ".png")).string(), "1", "1",
                                                 std::to_string(kWindowWidth - 1), std::to_string(kWindowHeight - 1)});
            ASSERT_EQ(agree.status, 0) << agree.output;
            std::istringstream in(agree.output);
            double mean = 99, share = 1;
            in >> mean >> share;
            EXPECT_LE(mean, 4) << label << " zoom " << zoom;
            EXPECT_LE(share, 0.01) << label << " zoom " << zoom;
        }
    }
}

// The link under the centre of each PDF link, as the browser finds it on the preview page.
std::map<std::string, std::string> Probe(const fs::path& page, const std::vector<std::pair<double, double>>& points,
                                         const fs::path& scratch) {
    std::vector<std::string> argv = {kChecks, "probe", page.string(), (page.parent_path() / "probe.htm").string()};
    for (const auto& [x, y] : points) argv.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)));
    EXPECT_EQ(web::Run(argv).status, 0);
    const web::Outcome run = Browse(page.parent_path() / "probe.htm", "", scratch, {"--dump-dom"});
    EXPECT_EQ(run.status, 0) << run.output;
    std::map<std::string, std::string> found;
    const std::regex line("\"probe ([0-9]+,[0-9]+) (.*)\", source");
    for (const std::string& text : ConsoleLines(run.output)) {
        std::smatch match;
        if (std::regex_search(text, match, line)) found[match[1]] = match[2];
    }
    return found;
}

// A published page as the web site serves it: its script engine's values left empty, its
// includes made, and the site's own files three folders up.
fs::path Served(const fs::path& html, const std::string& label) {
    const fs::path site = html / "../../..";
    fs::create_directories(site / "images");
    fs::copy_file(html / "page.js", site / "page.js", fs::copy_options::overwrite_existing);
    fs::copy_file(html / "skin.css", site / "images/skin.css", fs::copy_options::overwrite_existing);
    const fs::path served = html / (label + "-served.htm");
    EXPECT_EQ(web::Run({kChecks, "aspless", (html / (label + ".asp")).string(), served.string()}).status, 0);
    return served;
}

TEST_P(HtmlEdition, ClickingALinkAreaLeadsWhereThePdfLinkLeads) {
    const bool preview = GetParam();
    const std::string ext = preview ? ".htm" : ".asp";
    // Published pages link outside through the site's logging page and inside through its
    // content frame.
    const std::string logged = preview ? "" : "../../../url_logging.asp?bookcode=&sectionid=&pagelabel=&url=";
    const auto inside = [&](const char* label) {
        return preview ? label + ext + "?m_highlight_top="
                       : "../../../content.asp?from=mainframe&pagenav=" + std::string(label) + "&top=";
    };
    const fs::path out = preview ? dir_ / "out" : dir_ / "site/book/section/out";
    ASSERT_EQ(Publish(preview, out.string()).status, 0);
    const fs::path html = out / (preview ? "html preview pages" : "html");
    const auto page = [&](const std::string& label) {
        return preview ? html / (label + ".htm") : Served(html, label);
    };
    // The preview opens at zoom 1, 1000 pixels for 612 units; a published page asked for no
    // zoom shows zoom 0, 800 pixels. The frame's border adds one pixel.
    const int zoom = preview ? 1 : 0;
    const double scale = kWidths[static_cast<std::size_t>(zoom)] / 612.0;
    std::vector<std::pair<double, double>> points;
    for (const web::HtmlLink& link : web::kHtmlLinks) {
        points.emplace_back(1 + (link.rect[0] + link.rect[2]) / 2 * scale,
                            1 + (792 - (link.rect[1] + link.rect[3]) / 2) * scale);
    }
    const auto key = [&](std::size_t i) {
        return std::to_string(int(points[i].first)) + "," + std::to_string(int(points[i].second));
    };
    const std::map<std::string, std::string> hrefs = Probe(page("1"), points, dir_.path());
    const auto href = [&](std::size_t i) { return hrefs.count(key(i)) ? hrefs.at(key(i)) : "(no probe)"; };
    // The published address keeps its query whole for the logging page's own query.
    EXPECT_EQ(href(0), logged + (preview ? "http://example.com/a?x=1&y=2" : "http://example.com/a?x=1^y=2"));
    EXPECT_EQ(href(1), "MAILTO:sales@example.com?subject=a&b");
    EXPECT_EQ(href(2), "none");
    EXPECT_EQ(href(3).rfind(inside("3"), 0), 0u) << href(3);
    EXPECT_EQ(href(3).find(preview ? "m_highlight_top=0.00" : "top=0.00"), std::string::npos)
        << "no word at the target: " << href(3);
    // The display ad of page 4 opens its pop-up page in the images folder of the zoom shown.
    const std::string ad = href(4);
    ASSERT_TRUE(std::regex_match(ad, std::regex("images" + std::to_string(zoom) + "/[0-9A-Z]{8}\\" + ext)))
        << ad;
    EXPECT_TRUE(fs::is_regular_file(html / ad)) << ad;
    EXPECT_NE(web::ReadFile(html / ad).find("<img src="), std::string::npos);
    EXPECT_EQ(href(5), logged + "http://example.com/\"><script>alert(9)</script>");
    EXPECT_EQ(href(6), "none");
    EXPECT_EQ(href(7), logged + "https://example.org/b");
    EXPECT_EQ(href(8).rfind(inside("2"), 0), 0u) << href(8);
    EXPECT_EQ(href(9), "tel:+15550102030");
    // On the spread the right half's link lies right of the left page.
    const double x = 1 + kWidths[static_cast<std::size_t>(zoom)] +
                     (web::kRightHalfLink[0] + web::kRightHalfLink[2]) / 2 * scale;
    const double y = 1 + (792 - (web::kRightHalfLink[1] + web::kRightHalfLink[3]) / 2) * scale;
    const std::map<std::string, std::string> spread = Probe(page("2-DT"), {{x, y}}, dir_.path());
    ASSERT_EQ(spread.size(), 1u);
    EXPECT_EQ(spread.begin()->second, logged + web::kRightHalfUri);
}

// Every link of the preview pages and their pop-up pages that leads into the edition opens a
// file the export wrote; from the spread's pages a page that pairs with none opens its own page.
TEST_F(HtmlEditionTest, EveryLinkBetweenPagesOpensAFileTheExportWrote) {
    ASSERT_EQ(Publish(true).status, 0);
    const fs::path html = Html(true);
    std::vector<fs::path> pages;
    for (const char* label : kLabels) pages.push_back(html / (label + std::string(".htm")));
    for (const std::string& file : web::ListTree(html)) {
        if (file.rfind("images", 0) == 0 && EndsWith(file, ".htm")) pages.push_back(html / file);
    }
    std::map<std::string, std::vector<std::string>> opened;
    for (const fs::path& page : pages) {
        const web::Outcome run = Browse(page, "", dir_.path(), {"--dump-dom"});
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path dom = dir_.Write("dom.html", run.output);
        const web::Outcome links = web::Run({kChecks, "links", dom.string(), page.parent_path().string()});
        ASSERT_EQ(links.status, 0) << links.output;
        for (const std::string& line : Lines(links.output)) {
            EXPECT_EQ(line.rfind("ok ", 0), 0u) << page << ": " << line;
            opened[page.filename().string()].push_back(line.substr(line.find(' ') + 1));
        }
    }
    ASSERT_EQ(opened["1.htm"].size(), 3u);
    EXPECT_EQ(opened["1.htm"][0], "3.htm");
    EXPECT_TRUE(std::regex_match(opened["1.htm"][1], std::regex("images1/[0-9A-Z]{8}\\.htm"))) << opened["1.htm"][1];
    EXPECT_EQ(opened["1.htm"][2], "2.htm");
    EXPECT_EQ(opened["2.htm"], std::vector<std::string>{"4.htm"});
    EXPECT_EQ(opened["2-DT.htm"], std::vector<std::string>{"4.htm"});
}

// A published page takes the highlight and the zoom from the server variables that the site's
// include sets: asked for zoom 2, it shows the pieces of the third size.
TEST_F(HtmlEditionTest, APublishedPageShowsTheZoomTheSiteSets) {
    const fs::path out = dir_ / "site/book/section/out";
    ASSERT_EQ(Publish(false, out.string()).status, 0);
    const fs::path html = out / "html";
    // The site's root, three folders above the pages.
    const fs::path site = html / "../../..";
    dir_.Write("site/book/page_inc1.inc", "<%\n\tintZoom = 2\n\tintTop = 40\n\tintLeft = 10\n%>\n");
    fs::create_directories(site / "images");
    fs::copy_file(html / "page.js", site / "page.js");
    fs::copy_file(html / "skin.css", site / "images/skin.css");
    const fs::path served = html / "1-served.htm";
    ASSERT_EQ(web::Run({kChecks, "aspless", (html / "1.asp").string(), served.string()}).status, 0);
    const web::Outcome run = Browse(served, "", dir_.path(), {"--dump-dom"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::regex source(R"re(<img src="(images[0-9]+)/[0-9A-Z]{8}\.(gif|jpg)")re");
    std::set<std::string> folders;
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), source); it != std::sregex_iterator(); ++it)
        folders.insert((*it)[1]);
    EXPECT_EQ(folders, std::set<std::string>{"images2"}) << run.output;
}

// The book's colour for web links: the text under a web link is drawn in it in the pieces,
// and without it keeps its own colour.
TEST_F(HtmlEditionTest, TheBooksLinkColourColoursTheTextOnWebLinks) {
    const auto redPixels = [&](const std::vector<std::string>& extra) {
        fs::remove_all(dir_ / "out");
        std::vector<std::string> argv = {VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(),
                                         "--out", (dir_ / "out").string(), "--kind", "7", "--preview",
                                         "--zoom", "0:612"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const web::Outcome outcome = web::Run(argv);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        // The whole-page piece of page index 2 (ids 004... and 005...), one pixel a point, in
        // the link's area.
        const web::Outcome count = web::Run(
            {"/usr/bin/python3", "-c",
             "import glob, os, sys; from PIL import Image\n"
             "red = 0\n"
             "for f in glob.glob(os.path.join(sys.argv[1], 'images0', '00[45]*.jpg')):\n"
             "    i = Image.open(f).convert('RGB')\n"
             "    if i.size == (612, 792):\n"
             "        red += sum(1 for x in range(100, 200) for y in range(642, 692)\n"
             "                   if i.getpixel((x, y))[0] > 180 and max(i.getpixel((x, y))[1:]) < 90)\n"
             "print(red)\n",
             Html(true).string()});
        EXPECT_EQ(count.status, 0) << count.output;
        return std::stoi(count.output);
    };
    EXPECT_EQ(redPixels({}), 0);
    EXPECT_GE(redPixels({"--link-colour", "255,0,0"}), 20);
}

TEST_F(HtmlEditionTest, AReExportLeavesNoStalePieceOfItsPages) {
    ASSERT_EQ(Publish(true).status, 0);
    const fs::path html = Html(true);
    // Piece files of pages 1 and 4 (ids 000... and 006...) that this run does not make, in a
    // folder of its zooms and one of an earlier run with more zooms; page 9 is not exported.
    const std::vector<std::string> stale = {"images0/0000ZZZZ.gif", "images2/0000ZZZZ.jpg", "images1/0010ZZZZ.htm",
                                            "images3/0060ZZZZ.gif"};
    for (const std::string& file : stale) dir_.Write("out/html preview pages/" + file, "stale");
    const fs::path other = dir_.Write("out/html preview pages/images0/0120ZZZZ.gif", "page 9");
    const std::vector<std::string> before = web::ListTree(html);
    ASSERT_EQ(Publish(true).status, 0);
    for (const std::string& file : stale) EXPECT_FALSE(fs::exists(html / file)) << file;
    EXPECT_TRUE(fs::exists(other));
    std::vector<std::string> after = web::ListTree(html);
    after.erase(std::remove(after.begin(), after.end(), "images3"), after.end());
    std::vector<std::string> expected;
    for (const std::string& file : before) {
        if (std::find(stale.begin(), stale.end(), file) == stale.end()) expected.push_back(file);
    }
    EXPECT_EQ(after, expected);
}

// A re-export that runs out of room (a file-size limit standing in for a full disk) fails and
// leaves every file of the published edition as it was.
TEST_F(HtmlEditionTest, AReExportThatRunsOutOfRoomFailsAndKeepsTheEdition) {
    ASSERT_EQ(Publish(false).status, 0);
    const fs::path html = Html(false);
    std::map<std::string, std::string> before;
    for (const std::string& file : web::ListTree(html)) {
        if (fs::is_regular_file(html / file)) before[file] = web::ReadFile(html / file);
    }
    web::Outcome again;
    {
        const varolis::testing::FileSizeLimit limit(2048);
        again = Publish(false);
    }
    EXPECT_NE(again.status, 0) << again.output;
    std::map<std::string, std::string> after;
    for (const std::string& file : web::ListTree(html)) {
        if (fs::is_regular_file(html / file)) after[file] = web::ReadFile(html / file);
    }
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [file, bytes] : before) {
        const auto now = after.find(file);
        ASSERT_NE(now, after.end()) << file;
        EXPECT_EQ(now->second, bytes) << file;
    }
}

TEST_F(HtmlEditionTest, APerPageBackgroundReplacesTheSharedOneOnEveryPage) {
    dir_.Write("book/s01.pdf", web::HtmlSectionPdf(true));
    const web::Outcome outcome = Publish(true);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const fs::path html = Html(true);
    EXPECT_TRUE(fs::is_regular_file(html / "bkg.gif"));
    // Each half of a spread has its own page's background; the spread shows its left page's.
    const std::pair<const char*, int> pages[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"2-DT", 1}};
    for (const auto& [label, index] : pages) {
        const std::string name = "bkg" + std::to_string(index) + ".gif";
        const std::string page = web::ReadFile(html / (std::string(label) + ".htm"));
        EXPECT_NE(page.find("<img src=" + name + " "), std::string::npos) << label;
        EXPECT_EQ(page.find("bkg.gif"), std::string::npos) << label;
        // The header corner, 20 points square, at 72 dots per inch.
        const std::string gif = web::ReadFile(html / name);
        ASSERT_GE(gif.size(), 10u) << name;
        EXPECT_EQ(gif.substr(0, 4), "GIF8") << name;
        EXPECT_EQ(static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8, 20) << name;
        EXPECT_EQ(static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8, 20) << name;
    }
    // The display ads' pop-up pages take the colour of the header strip, not the white of the
    // shared background.
    int popups = 0;
    const std::regex headerColour(R"(bgcolor=rgb\((25|26),(25|26),(127|128)\))");
    for (const std::string& file : web::ListTree(html)) {
        if (file.rfind("images", 0) != 0 || !EndsWith(file, ".htm")) continue;
        ++popups;
        EXPECT_TRUE(std::regex_search(web::ReadFile(html / file), headerColour)) << file;
    }
    EXPECT_EQ(popups, 6);
}

// The HTML edition draws its pages through an image device: what that device cannot draw (a
// picture the page names but does not have) is a warning of the page, once for every zoom
// size the page is drawn at, for kind 7 and for kind 1 alike.
TEST_F(HtmlEditionTest, WhatAPageCannotDrawIsAWarningOfThatPage) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    const std::string resources = "/Resources << /Font << /F1 7 0 R >> >>";
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + resources + " /Contents 4 0 R >>");
    pdf.AddStream(4, "", "BT /F1 24 Tf 72 700 Td (Plumbers) Tj ET q 100 0 0 100 72 500 cm /Im9 Do Q");
    pdf.Add(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + resources + " /Contents 6 0 R >>");
    pdf.AddStream(6, "", "BT /F1 24 Tf 72 700 Td (Roofers) Tj ET");
    pdf.Add(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.SetTrailer("/Root 1 0 R");
    dir_.Write("book/s01.pdf", pdf.Build());
    for (const char* kind : {"7", "1"}) {
        const web::Outcome outcome =
            web::Run({VAROLIS_PUBLISH_PROGRAM, "--pdf", (dir_ / "book/s01.pdf").string(), "--out",
                      (dir_ / "out").string(), "--kind", kind, "--zoom", "0:800", "--zoom", "0:1000"});
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_TRUE(HasLine(outcome.output,
                            "Warning: Adobe Page Index=1 : (cnt=2) : PdfCmd_Do::Render() - Missing xobject: /Im9"))
            << kind << "\n" << outcome.output;
        const std::vector<std::string> lines = Lines(outcome.output);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("Missing xobject") != std::string::npos; }),
                  1)
            << outcome.output;
    }
}

// A relative output folder is taken from the current folder, also by the Flash converter that
// runs in a work folder of its own.
class RelativeOutput : public web::PublishTest, public ::testing::WithParamInterface<int> {};

TEST_P(RelativeOutput, PublishesEveryPageIntoTheFolderBelowTheCurrentOne) {
    const int kind = GetParam();
    std::vector<std::string> argv = {"env", "-C", dir_.path().string(), VAROLIS_PUBLISH_PROGRAM,
                                     "--pdf", "book/s01.pdf", "--out", "rel/out", "--kind", std::to_string(kind),
                                     "--templates", (dir_ / "Templates").string(), "--converter", converter_.string(),
                                     "--webshot", webshot_.string(), "--zoom", "0:800"};
    const web::Outcome outcome = web::Run(argv);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("BAD RENDER"), std::string::npos) << outcome.output;
    for (const char* page : {"1.asp", "2.asp", "3.asp"})
        EXPECT_TRUE(fs::is_regular_file(dir_ / "rel/out/html" / page)) << page;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelativeOutput, ::testing::Values(2, 7),
                         [](const auto& info) { return "Kind" + std::to_string(info.param); });

}  // namespace
