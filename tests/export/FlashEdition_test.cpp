// A sample section published in the three Flash generations, as the published and the preview
// edition, through varolis-publish with the stand-in converter; what was written is checked
// with public tools (xmllint, node, identify, qpdf, Chromium) and a Flash file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/export/PublishFixture.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScratchDir;
using web::HasLine;
using web::Lines;

// The helper is run as a program of its own, with a command word as its first argument: scripts,
// aspless, anchors or links. A change to what one command prints must be matched where that output
// is parsed below.
const std::string kChecks = (varolis::testing::SourceDir() / "tests/export/web_checks.py").string();
const std::string kSwfCheck = (varolis::testing::SourceDir() / "tests/export/check_swf.py").string();

// The size check has to come first. For a text shorter than the ending, the unsigned subtraction
// would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ListTree yields paths relative to the folder, so each is joined to it again before being handed
// to a tool. The ending is matched against the whole relative path, so ".jpg" also finds
// "1-TH.jpg" and files in subfolders.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& end) {
    std::vector<fs::path> files;
    for (const std::string& file : web::ListTree(folder)) {
        if (EndsWith(file, end)) files.push_back(folder / file);
    }
    return files;
}

// A Chromium run over a page: the DOM after its scripts ran, and the script errors it logged.
struct BrowserRun {
    // Holds the complete captured output, the same text the errors are picked from, so log lines
    // can stand beside the markup.
    std::string dom;
    std::vector<std::string> errors;
};

// Failures are reported with EXPECT because googletest's ASSERT macros need a function returning
// void. After a failed start the caller still gets a BrowserRun, built from whatever was printed.
// The markup is printed only if the caller passes --dump-dom in extra.
BrowserRun OpenInBrowser(const fs::path& page, const fs::path& scratch,
                         const std::vector<std::string>& extra = {}) {
    // Logging goes to stderr so that console messages reach the captured output, and the browser
    // profile is kept in the scratch folder, away from the user's own.
    std::vector<std::string> argv = {"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                     "--allow-file-access-from-files", "--enable-logging=stderr",
                                     "--v=0", "--user-data-dir=" + (scratch / "chromium").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("file://" + fs::absolute(page).string());
    const web::Outcome outcome = web::Run(argv);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    BrowserRun run;
    run.dom = outcome.output;
    for (const std::string& line : Lines(outcome.output)) {
        // Chromium marks whatever a page writes to the console this way, so a plain console.log in
        // a page would count as an error here too.
        if (line.find(":CONSOLE") != std::string::npos) run.errors.push_back(line);
    }
    return run;
}

class FlashEditionTest : public web::PublishTest {
protected:
    // Every XML file passes xmllint, every script block node, every JPEG and GIF identify,
    // every Flash file the reader.
    void CheckFiles(const fs::path& html) {
        for (const fs::path& xml : FilesEndingIn(html, ".xml")) {
            const web::Outcome lint = web::Run({"xmllint", "--noout", xml.string()});
            EXPECT_EQ(lint.status, 0) << xml << lint.output;
        }
        // The extracted blocks go beside the edition, not into it, so they don't add files to the
        // tree being checked.
        const fs::path scripts = dir_ / "scripts";
        fs::create_directories(scripts);
        for (const char* end : {".asp", ".htm"}) {
            for (const fs::path& page : FilesEndingIn(html, end)) {
                const web::Outcome split = web::Run({kChecks, "scripts", page.string(), scripts.string()});
                // This ends CheckFiles only, not the test that called it. It also keeps std::stoi
                // from being given the message of a failed run, on which it could throw.
                ASSERT_EQ(split.status, 0) << split.output;
                // A 1.x or 2.x page has at least eight script blocks; a viewer page one.
                const int expected = page.stem() == "PageCtl" ? 1 : 8;
                // The command prints the number of blocks it split out of the page. The lower
                // bound matters because a page that yielded no blocks would otherwise pass the
                // syntax check below unnoticed.
                EXPECT_GE(std::stoi(split.output), expected) << page;
            }
        }
        // One node process parses every block as its own script, as node --check would.
        std::vector<std::string> node = {"node", "-e",
                                         "const vm = require('vm'), fs = require('fs');"
                                         "for (const f of process.argv.slice(1))"
                                         "  new vm.Script(fs.readFileSync(f, 'utf8'), {filename: f});",
                                         "--"};
        // Gathered after both page types are split, so a single node start covers them all. With
        // -e there is no script path in process.argv, which is why the file names start at index
        // 1. vm.Script only compiles a block and never runs it.
        const std::vector<fs::path> blocks = FilesEndingIn(scripts, ".js");
        for (const fs::path& script : blocks) node.push_back(script.string());
        const web::Outcome parsed = web::Run(node);
        EXPECT_EQ(parsed.status, 0) << parsed.output;
        for (const char* end : {".jpg", ".gif"}) {
            for (const fs::path& picture : FilesEndingIn(html, end)) {
                const web::Outcome identify = web::Run({"identify", picture.string()});
                EXPECT_EQ(identify.status, 0) << picture << identify.output;
            }
        }
        for (const fs::path& swf : FilesEndingIn(html, ".swf")) {
            const web::Outcome check = web::Run({kSwfCheck, swf.string()});
            EXPECT_EQ(check.status, 0) << swf << check.output;
        }
    }

};

// The frame's lines of a run: the start and end lines and the warnings with their counts.
void ExpectFrameLines(const web::Outcome& outcome) {
    const std::vector<std::string> lines = Lines(outcome.output);
    // Guards front and back, which are undefined on an empty vector, and makes sure the start line
    // and the end line are two different lines.
    ASSERT_GE(lines.size(), 2u) << outcome.output;
    // The outer parentheses belong to the raw string and the escaped ones to the line. regex_match
    // must cover the complete line, so only the text within the leading parentheses is free to
    // vary.
    EXPECT_TRUE(std::regex_match(lines.front(),
                                 std::regex(R"(\(.+\) Rendering HTML Pages for section: Plumbers & <Roofers>)")))
        << lines.front();
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(\(.+\) Done)"))) << lines.back();
    // Compares entire lines, not parts of them, so the wording, the page index and the count are
    // all pinned: a line with cnt=2 would not satisfy cnt=1.
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Warning: Adobe Page Index=1 : (cnt=1) : Link with no destination encountered"))
        << outcome.output;
    EXPECT_TRUE(has("Warning: Adobe Page Index=1 : (cnt=1) : Link to a script, data or file "
                    "address left out"))
        << outcome.output;
}

// The kinds used are 2, 3 and 6. Kinds 2 and 3 write one page file per label, while kind 6 writes
// one PageCtl page with data files per label. The preview flag selects .htm over .asp and the
// output folder.
struct Edition {
    int kind;
    bool preview;
};

class PublishedEdition : public FlashEditionTest, public ::testing::WithParamInterface<Edition> {};

TEST_P(PublishedEdition, WritesTheFolderLayoutWithValidFilesAndFrameLines) {
    const auto [kind, preview] = GetParam();
    const web::Outcome outcome = Publish(kind, preview);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ExpectFrameLines(outcome);
    const fs::path html = Html(preview);
    const std::string ext = preview ? ".htm" : ".asp";
    std::vector<std::string> expected;
    if (kind == 6) {
        // Four labels with three suffixes give twelve files, from 1.jpg, 1.swf and 1.xml up to
        // __x_4.xml.
        for (const char* label : {"1", "2", "3", "__x_4"}) {
            for (const char* suffix : {".jpg", ".swf", ".xml"}) expected.push_back(label + std::string(suffix));
        }
        // Pages 2 and 3 pair as a spread: one thumbnail under the left page's label.
        for (const char* thumb : {"1-TH.jpg", "2-TH.jpg", "__x_4-TH.jpg"}) expected.push_back(thumb);
        expected.push_back("section.xml");
        expected.push_back(preview ? "PageCtl.htm" : "PageCtl.asp");
        expected.push_back("images/readme.txt");
        if (preview) expected.push_back("code/viewer.js");
        // Page 3 is the right half of the spread, so its thumbnail is already covered by 2-TH.jpg
        // and a separate one would be an error.
        EXPECT_FALSE(fs::exists(html / "3-TH.jpg"));
        EXPECT_FALSE(fs::exists(html / (preview ? "PageCtl.asp" : "PageCtl.htm")));
        EXPECT_EQ(FilesEndingIn(html / "thumb", ".jpg").size(), 2u);
    } else {
        for (const char* label : {"1", "2", "3", "__x_4"}) {
            expected.push_back(label + ext);
            expected.push_back("images/" + std::string(label) + ".swf");
        }
        expected.push_back("2-DT" + ext);
        expected.push_back("blank.gif");
        expected.push_back("page.js");
        if (preview) expected.push_back(kind == 2 ? "code/readme.txt" : "code/skin/vars.js");
    }
    // The list is a minimum: a file missing from it does not fail here. Unwanted files are caught
    // by the separate checks around this loop.
    for (const std::string& file : expected) EXPECT_TRUE(fs::is_regular_file(html / file)) << file;
    EXPECT_EQ(fs::exists(html / "code"), preview);
    // Nothing outside the edition's own folder, and no work file left in the output folder.
    for (const std::string& file : web::ListTree(dir_ / "out")) {
        // rfind with position 0 tests for a prefix. The two folder names differ right after
        // "html", so neither prefix can accept a file of the other edition.
        EXPECT_EQ(file.rfind(preview ? "html preview pages/" : "html/", 0), 0u) << file;
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
    CheckFiles(html);
}

INSTANTIATE_TEST_SUITE_P(Generations, PublishedEdition,
                         ::testing::Values(Edition{2, false}, Edition{2, true}, Edition{3, false},
                                           Edition{3, true}, Edition{6, false}, Edition{6, true}),
                         [](const auto& info) {
                             // Yields names such as Kind2Preview. googletest needs them unique
                             // within the suite and made of letters, digits and underscores.
                             return "Kind" + std::to_string(info.param.kind) +
                                    (info.param.preview ? "Preview" : "Publish");
                         });

// The link elements of the 1.x and 2.x pages as the browser builds them: id to href and
// onclick, and the count of script elements that a link address managed to add.
struct LinkLayer {
    std::map<std::string, std::pair<std::string, std::string>> links;
    // Stays at -1 until the helper's count has been read, so a missing count fails the comparison
    // with 0 instead of passing as "none added".
    int injected = -1;
};

class LinkElements : public FlashEditionTest, public ::testing::WithParamInterface<Edition> {
protected:
    // A preview page as it is; a published page as the web site serves it, three folders
    // below the site's root.
    fs::path Served(const fs::path& page) {
        if (page.extension() != ".asp") return page;
        const fs::path root = dir_ / "site";
        // The depth matters: the published links climb with "../../../", which from books/b1/s1
        // lands exactly on the site root.
        const fs::path folder = root / "books" / "b1" / "s1";
        // The folder doubles as the mark that the site is already built, so a test opening five
        // pages copies the edition once. Publishing must therefore be finished before the first
        // call.
        if (!fs::exists(folder)) {
            web::WriteSiteRoot(root);
            fs::create_directories(folder);
            fs::copy(page.parent_path(), folder, fs::copy_options::recursive);
        }
        // 1.asp becomes 1-asp.htm in the same folder, so relative addresses such as images/1.swf
        // still resolve.
        const fs::path shown = folder / (page.stem().string() + "-asp.htm");
        EXPECT_EQ(web::Run({kChecks, "aspless", (folder / page.filename()).string(), shown.string()}).status, 0);
        return shown;
    }

    LinkLayer Read(const fs::path& page) {
        const BrowserRun run = OpenInBrowser(Served(page), dir_.path(), {"--dump-dom"});
        const fs::path dom = dir_.Write("dom.html", run.dom);
        const web::Outcome anchors = web::Run({kChecks, "anchors", dom.string()});
        EXPECT_EQ(anchors.status, 0) << anchors.output;
        LinkLayer layer;
        for (const std::string& line : Lines(anchors.output)) {
            std::vector<std::string> fields;
            std::istringstream in(line);
            // getline yields no field after a trailing tab, so an id and href followed by an empty
            // onclick give two fields, hence the fallback to an empty string below. An empty href
            // before an onclick still gives three.
            for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
            if (fields.size() == 2 && fields[0] == "injected") layer.injected = std::stoi(fields[1]);
            if (fields.size() >= 2 && fields[0].rfind("lnk", 0) == 0)
                layer.links[fields[0]] = {fields[1], fields.size() > 2 ? fields[2] : ""};
        }
        return layer;
    }
};

TEST_P(LinkElements, PointWhereThePdfLinksPointAndCarryNoMarkupFromTheData) {
    const auto [kind, preview] = GetParam();
    ASSERT_EQ(Publish(kind, preview).status, 0);
    const std::string ext = preview ? ".htm" : ".asp";
    const LinkLayer layer = Read(Html(preview) / ("1" + ext));
    EXPECT_EQ(layer.injected, 0);
    const std::string wrapper = "../../../url_logging.asp?bookcode=&sectionid=&pagelabel=&url=";
    // Links keep their number when others are left out, so the ids have gaps at 3 and 7 instead of
    // moving up.
    for (const char* id : {"lnk0", "lnk1", "lnk2", "lnk4", "lnk5", "lnk6", "lnk8"})
        EXPECT_TRUE(layer.links.count(id)) << id;
    // The javascript: address and the link without destination get no element.
    EXPECT_FALSE(layer.links.count("lnk3"));
    EXPECT_FALSE(layer.links.count("lnk7"));
    // A missing link gives an empty string, so the comparisons below report a mismatch where at()
    // would throw and end the test.
    const auto href = [&](const char* id) { return layer.links.count(id) ? layer.links.at(id).first : ""; };
    // In the published edition the target is the last parameter of the logging address. A bare &
    // in it would start a new parameter there, so x=1&y=2 is expected as x=1^y=2.
    EXPECT_EQ(href("lnk1"), preview ? "http://example.com/a?x=1&y=2" : wrapper + "http://example.com/a?x=1^y=2");
    EXPECT_EQ(href("lnk2"), "MAILTO:sales@example.com?subject=a&b");
    EXPECT_EQ(href("lnk8"), "tel:+15550102030");
    // The quote and the tags must come back as plain text of the href. Had the quote closed the
    // attribute, the address would be cut short at that point.
    EXPECT_EQ(href("lnk6"), std::string(preview ? "" : wrapper) +
                                "http://example.com/\"><script>alert(9)</script>");
    const std::string book = href("lnk4");
    if (preview) {
        EXPECT_EQ(book.rfind("3.htm?m_highlight_top=", 0), 0u) << book;
        EXPECT_NE(book.find("&m_highlight_left="), std::string::npos) << book;
        // The highlight values must be joined with &, as a second question mark would become part
        // of a value.
        EXPECT_EQ(std::count(book.begin(), book.end(), '?'), 1) << book;
    } else {
        EXPECT_EQ(book.rfind("../../../content.asp?from=mainframe&pagenav=3&top=", 0), 0u) << book;
    }
    // The search also covers the preview's m_highlight_top, since that name ends in "top".
    EXPECT_EQ(book.find("top=0.00"), std::string::npos) << "no word found at the target: " << book;
    const std::string onclick = layer.links.count("lnk5") ? layer.links.at("lnk5").second : "";
    EXPECT_EQ(onclick.rfind("open_display_ad('__x_4" + ext + "', ", 0), 0u) << onclick;
}

TEST_P(LinkElements, PagesRunWithoutScriptErrors) {
    const auto [kind, preview] = GetParam();
    ASSERT_EQ(Publish(kind, preview).status, 0);
    const std::string ext = preview ? ".htm" : ".asp";
    for (const std::string label : {"1", "2", "2-DT", "3", "__x_4"}) {
        const std::string page = label + ext;
        const BrowserRun run = OpenInBrowser(Served(Html(preview) / page), dir_.path(), {"--dump-dom"});
        // The streamed message is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(run.errors.empty()) << page << ": " << run.errors.front();
        // A page that never loaded would log no script errors either; finding the first link
        // element rules that out.
        EXPECT_NE(run.dom.find("id=\"lnk0\""), std::string::npos) << page;
    }
}

// Every link of every preview page that leads to a page of the edition opens a page the
// export wrote: links from a spread's pages to pages that pair with none open their own page.
class PreviewLinks : public FlashEditionTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewLinks, EveryLinkBetweenPagesOpensAPageTheExportWrote) {
    ASSERT_EQ(Publish(GetParam(), true).status, 0);
    const fs::path html = Html(true);
    std::map<std::string, std::vector<std::string>> opened;
    for (const char* label : {"1", "2", "2-DT", "3", "__x_4"}) {
        const std::string page = label + std::string(".htm");
        const BrowserRun run = OpenInBrowser(html / page, dir_.path(), {"--dump-dom"});
        const fs::path dom = dir_.Write("dom.html", run.dom);
        const web::Outcome links = web::Run({kChecks, "links", dom.string(), html.string()});
        ASSERT_EQ(links.status, 0) << links.output;
        for (const std::string& line : Lines(links.output)) {
            EXPECT_EQ(line.rfind("ok ", 0), 0u) << page << ": " << line;
            // Cuts off the first word, so "ok 3.htm" is stored as "3.htm". With no space in the
            // line, npos + 1 wraps to 0 and the line is kept whole.
            opened[page].push_back(line.substr(line.find(' ') + 1));
        }
    }
    // The pages' links into the edition, where they lead.
    EXPECT_EQ(opened["1.htm"], (std::vector<std::string>{"3.htm", "__x_4.htm"}));
    EXPECT_EQ(opened["3.htm"], std::vector<std::string>{"1.htm"});
    EXPECT_EQ(opened["2-DT.htm"], std::vector<std::string>{"1.htm"});
}

INSTANTIATE_TEST_SUITE_P(Generations, PreviewLinks, ::testing::Values(2, 3),
                         [](const auto& info) { return "Kind" + std::to_string(info.param); });

// Kind 6 is not among the values because these tests open one page file per label, which that
// layout's expected files do not include.
INSTANTIATE_TEST_SUITE_P(Generations, LinkElements,
                         ::testing::Values(Edition{2, false}, Edition{2, true}, Edition{3, false},
                                           Edition{3, true}),
                         [](const auto& info) {
                             return "Kind" + std::to_string(info.param.kind) +
                                    (info.param.preview ? "Preview" : "Publish");
                         });

}  // namespace
