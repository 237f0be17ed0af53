// varolis-publish on a section of the sample catalogue's yellow pages, published through its
// book so that the book's settings and the section's indexes reach the exports: the HTML
// edition opened in headless Chromium, the section text with its index exports, the popular
// headings under the book's code, and the command line's own answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "book/sections/kvf/SectionKVF.h"
#include "support/core/V5R_Exception.h"
#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace web = varolis::testing::web;
using varolis::testing::ScratchDir;
using web::Lines;

const std::string kBookChecks =
    (varolis::testing::SourceDir() / "tests/export/web_checks.py").string();
const fs::path kCatalogue = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "_bksinst.kva";
const char* const kBook = "Harbour City Yellow Pages";
constexpr int kBookWidth = 800;
constexpr int kBookWindowWidth = 780;
constexpr int kBookWindowHeight = 580;

class PublishThroughBook : public ::testing::Test {
protected:
    web::Outcome Publish(const std::string& section, const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {VAROLIS_PUBLISH_PROGRAM,
                                         "--catalogue",
                                         kCatalogue.string(),
                                         "--book",
                                         kBook,
                                         "--section",
                                         section};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return web::Run(argv);
    }

    web::Outcome Browse(const fs::path& page, const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {"chromium",
                                         "--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--allow-file-access-from-files",
                                         "--enable-logging=stderr",
                                         "--v=0",
                                         "--hide-scrollbars",
                                         "--window-size=" + std::to_string(kBookWindowWidth) + "," +
                                             std::to_string(kBookWindowHeight),
                                         "--user-data-dir=" + (dir_ / "chromium").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The page as a reader opens it: at the zoom the page chooses itself.
        argv.push_back("file://" + page.string());
        return web::Run(argv);
    }

    ScratchDir dir_;
};

bool HasSuffix(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The HTML edition of the whole section (kind 1, the HTML edition for a section of this group
// type) at the tool's one size: every link between its pages
// opens a page it wrote at the zoom the reader is at, every picture a page shows was written,
// and every single page shows in the browser what pdftoppm draws of the printed page (its
// pieces, the running header and the paper behind them).
TEST_F(PublishThroughBook, TheHtmlEditionOpensWithEveryLinkAndEveryPagesPieces) {
    ASSERT_TRUE(fs::exists(kCatalogue)) << "the build makes the sample";
    const fs::path out = dir_ / "out";
    const web::Outcome outcome =
        Publish("Linearised Listings",
                {"--out", out.string(), "--kind", "1", "--preview", "--zoom", "0:800"});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const fs::path html = out / "html preview pages";
    // The first six pages of the printed book, and the spreads among them: the roman labels of
    // the front matter have no number, so "iii" is a left-hand page and faces "Y-1".
    const std::vector<std::pair<int, std::string>> printed = {
        {1, "i.htm"},   {2, "ii.htm"},  {3, "iii.htm"},    {4, "Y-1.htm"},
        {5, "Y-2.htm"}, {6, "Y-3.htm"}, {0, "iii-DT.htm"}, {0, "Y-2-DT.htm"}};
    const fs::path pdf =
        fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26" / "yellow" / "yellow_lin.pdf";
    int internal = 0;
    int zoomed = 0;
    for (const auto& [number, file] : printed) {
        const fs::path page = html / file;
        ASSERT_TRUE(fs::is_regular_file(page)) << file;
        const web::Outcome dom = Browse(page, {"--dump-dom"});
        ASSERT_EQ(dom.status, 0) << dom.output;
        EXPECT_EQ(dom.output.find(":CONSOLE"), std::string::npos) << file << dom.output;
        const fs::path dump = dir_.Write("dom.html", dom.output);
        const web::Outcome links = web::Run({kBookChecks, "links", dump.string(), html.string()});
        ASSERT_EQ(links.status, 0) << links.output;
        for (const std::string& line : Lines(links.output)) {
            EXPECT_EQ(line.rfind("ok ", 0), 0u) << file << ": " << line;
            ++internal;
        }
        EXPECT_NE(dom.output.find("<img src=\"images0/"), std::string::npos)
            << file << " shows no piece";
        const web::Outcome pictures =
            web::Run({kBookChecks, "pictures", dump.string(), html.string()});
        ASSERT_EQ(pictures.status, 0) << pictures.output;
        for (const std::string& line : Lines(pictures.output))
            EXPECT_EQ(line.rfind("ok ", 0), 0u) << file << ": " << line;
        const web::Outcome anchors = web::Run({kBookChecks, "anchors", dump.string()});
        ASSERT_EQ(anchors.status, 0) << anchors.output;
        for (const std::string& line : Lines(anchors.output)) {
            // id, href and onclick: a link to another page of the edition keeps the zoom.
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            const std::string href = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
            if (href.find(".htm?") == std::string::npos) continue;
            EXPECT_TRUE(HasSuffix(href, "&zoom=0")) << file << ": " << line;
            ++zoomed;
        }
        if (number == 0) continue;
        // The browser's picture of the page against pdftoppm's of the printed page.
        const std::string stem = (dir_ / ("peer" + std::to_string(number))).string();
        const web::Outcome peer =
            web::Run({"pdftoppm", "-png", "-singlefile", "-f", std::to_string(number), "-l",
                      std::to_string(number), "-scale-to-x", std::to_string(kBookWidth),
                      "-scale-to-y", std::to_string(kBookWidth * 792 / 612), pdf.string(), stem});
        ASSERT_EQ(peer.status, 0) << peer.output;
        const fs::path copy = html / "unmarked.htm";
        ASSERT_EQ(web::Run({kBookChecks, "unmarked", page.string(), copy.string()}).status, 0)
            << file;
        const fs::path shot = dir_ / ("shot" + std::to_string(number) + ".png");
        ASSERT_EQ(Browse(copy, {"--screenshot=" + shot.string()}).status, 0) << file;
        const web::Outcome blocks =
            web::Run({kBookChecks, "blocks", shot.string(), stem + ".png", "1", "1",
                      std::to_string(kBookWindowWidth - 2), std::to_string(kBookWindowHeight - 2)});
        ASSERT_EQ(blocks.status, 0) << blocks.output;
        EXPECT_LE(std::stoi(blocks.output), 60) << file;
    }
    // The contents page links to every heading's page.
    EXPECT_GE(internal, 20);
    EXPECT_GE(zoomed, 20);
}

// Every page file at the top of the edition's folder.
std::vector<fs::path> EditionPageFiles(const fs::path& html) {
    std::vector<fs::path> pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(html)) {
        if (entry.path().extension() == ".htm") pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The Flash kinds one edition folder is published in, one after another, and whether the last
// makes the 3.x viewer.
struct FlashEdition {
    const char* name;
    std::vector<int> kinds;
    bool viewer;
};

class PublishThroughBookFlash : public PublishThroughBook,
                                public ::testing::WithParamInterface<FlashEdition> {};

// The whole section published in every Flash kind (through the stand-in converter and the
// templates' stand-in scripts; the HTML kinds are the test above) opens in Chromium with every
// picture and every link between its pages present: the front matter and first spreads of the
// 1.x and 2.x editions, each of which has a page file for every printed page, and the 3.x
// viewer, whose section lists every page with its description and preview. Kinds 3, 5 and 6
// run over the edition kind 4 made, as a publisher's runs would, reusing its Flash files.
TEST_P(PublishThroughBookFlash, TheWholeSectionOpensWithEveryPictureAndLink) {
    ASSERT_TRUE(fs::exists(kCatalogue)) << "the build makes the sample";
    web::WriteTemplates(dir_ / "Templates");
    const fs::path converter = web::ConverterScript(dir_.path(), dir_ / "converter.log");
    const fs::path webshot = web::WebshotScript(dir_.path());
    constexpr int kPrintedPages = 18;
    const FlashEdition& c = GetParam();
    const fs::path out = dir_ / ("out" + std::to_string(c.kinds.back()));
    for (int kind : c.kinds) {
        const web::Outcome outcome =
            Publish("Linearised Listings",
                    {"--out", out.string(), "--kind", std::to_string(kind), "--preview", "--zoom",
                     "0:800", "--templates", (dir_ / "Templates").string(), "--converter",
                     converter.string(), "--webshot", webshot.string()});
        ASSERT_EQ(outcome.status, 0) << "kind " << kind << "\n" << outcome.output;
    }
    const fs::path html = out / "html preview pages";
    std::vector<fs::path> pages;
    for (const char* file : {"i.htm", "iii-DT.htm", "Y-1.htm", "Y-2-DT.htm"})
        pages.push_back(html / file);
    EXPECT_GE(EditionPageFiles(html).size(), static_cast<std::size_t>(kPrintedPages))
        << ::testing::PrintToString(web::ListTree(html));
    if (c.viewer) {
        pages.push_back(html / "PageCtl.htm");
        const std::string section = web::ReadFile(html / "section.xml");
        const std::regex page(R"re(<p [^>]*l="([^"]+)")re");
        int listed = 0;
        for (auto it = std::sregex_iterator(section.begin(), section.end(), page);
             it != std::sregex_iterator(); ++it, ++listed) {
            for (const char* end : {".xml", ".jpg"})
                EXPECT_TRUE(fs::is_regular_file(html / ((*it)[1].str() + end))) << (*it)[1] << end;
        }
        EXPECT_EQ(listed, kPrintedPages) << section;
    }
    for (const fs::path& page : pages) {
        const web::Outcome dom = Browse(page, {"--dump-dom"});
        ASSERT_EQ(dom.status, 0) << dom.output;
        const fs::path dump = dir_.Write("dom.html", dom.output);
        int pictures = 0;
        for (const char* check : {"pictures", "links"}) {
            const web::Outcome found = web::Run({kBookChecks, check, dump.string(), html.string()});
            ASSERT_EQ(found.status, 0) << found.output;
            for (const std::string& line : Lines(found.output)) {
                EXPECT_EQ(line.rfind("ok ", 0), 0u)
                    << "kind " << c.kinds.back() << " " << page.filename() << ": " << line;
                if (check == std::string("pictures")) ++pictures;
            }
        }
        EXPECT_GE(pictures, 1) << "kind " << c.kinds.back() << " " << page.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PublishThroughBookFlash,
                         ::testing::Values(FlashEdition{"Flash2x", {2}, false},
                                           FlashEdition{"Viewer3x", {4, 3, 5, 6}, true}),
                         [](const ::testing::TestParamInfo<FlashEdition>& info) {
                             return std::string(info.param.name);
                         });

std::vector<std::string> RecordFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
    return fields;
}

// The section text of a section with indexes: its record from the book's settings, one line
// per index, and each index's own export.
TEST_F(PublishThroughBook, TheSectionTextListsTheBooksIndexesAndExportsEach) {
    ASSERT_TRUE(fs::exists(kCatalogue)) << "the build makes the sample";
    const fs::path root = dir_ / "text";
    for (const auto& [layout, code] :
         std::vector<std::pair<std::string, std::string>>{{"", "2"}, {"5", "5"}}) {
        std::vector<std::string> argv = {"--section-text", root.string(), "--key1",
                                         "BOOK",           "--key2",      "2026",
                                         "--kind",         "3",           "--force"};
        if (!layout.empty()) argv.insert(argv.end(), {"--page-layout", layout});
        const web::Outcome outcome = Publish("Quick Reference", argv);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const std::vector<std::string> section = Lines(web::ReadFile(root / "002section.out"));
        ASSERT_EQ(section.size(), 1u);
        const std::vector<std::string> fields = RecordFields(section[0]);
        ASSERT_EQ(fields.size(), 14u) << section[0];
        EXPECT_EQ(fields[3], "Quick Reference");
        EXPECT_EQ(fields[4], "4") << "the section's type";
        EXPECT_EQ(fields[9], "0") << "interactivity off";
        EXPECT_EQ(fields[12], "0") << "facing pages not allowed";
        EXPECT_EQ(fields[13], code) << "the book's page layout";
    }
    EXPECT_EQ(Lines(web::ReadFile(root / "002section_index.out")),
              (std::vector<std::string>{"BOOK|2026|002|2", "BOOK|2026|002|5", "BOOK|2026|002|3"}));
    // The two article indexes export their headings; the outline index has no text export.
    std::vector<std::string> exports;
    for (const std::string& file : web::ListTree(root)) {
        if (file.rfind("002index", 0) == 0) exports.push_back(file);
    }
    EXPECT_EQ(exports, (std::vector<std::string>{"002index2.out", "002index5.out"}));
    for (const std::string& file : exports)
        EXPECT_GT(Lines(web::ReadFile(root / file)).size(), 10u) << file;
}

// The popular-headings page lies in the export folder named by the book's code and year, with
// the icons its fragment takes from inside the book's folder, which the page shows in the
// browser and the list names.
TEST_F(PublishThroughBook, ThePopularHeadingsGoUnderTheBooksCode) {
    ASSERT_TRUE(fs::exists(kCatalogue)) << "the build makes the sample";
    const fs::path root = dir_ / "site";
    const web::Outcome outcome = Publish("Quick Reference", {"--popular-headings", root.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    std::vector<std::string> pages;
    for (const std::string& file : web::ListTree(root)) {
        if (HasSuffix(file, "topcat.htm")) pages.push_back(file);
    }
    EXPECT_EQ(pages, std::vector<std::string>{"yel26htm/002/topcat/topcat.htm"})
        << ::testing::PrintToString(web::ListTree(root));
    const fs::path topcat = root / "yel26htm/002/topcat";
    EXPECT_EQ(web::ListTree(topcat),
              (std::vector<std::string>{"bakers.gif", "plumbers.gif", "topcat.htm"}));
    const fs::path icons = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26" / "yellow" / "icons";
    for (const char* icon : {"bakers.gif", "plumbers.gif"})
        EXPECT_EQ(web::ReadFile(topcat / icon), web::ReadFile(icons / icon)) << icon;
    const web::Outcome dom = Browse(topcat / "topcat.htm", {"--dump-dom"});
    ASSERT_EQ(dom.status, 0) << dom.output;
    const fs::path dump = dir_.Write("dom.html", dom.output);
    const web::Outcome pictures =
        web::Run({kBookChecks, "pictures", dump.string(), topcat.string()});
    ASSERT_EQ(pictures.status, 0) << pictures.output;
    EXPECT_EQ(Lines(pictures.output),
              (std::vector<std::string>{"ok plumbers.gif", "ok bakers.gif"}));
    std::vector<std::string> listed;
    for (const std::string& line : Lines(web::ReadFile(root / "yel26_db/002top_cat.out")))
        listed.push_back(RecordFields(line).back());
    EXPECT_EQ(listed, (std::vector<std::string>{"plumbers.gif", "bakers.gif"}));
}

mode_t ExportMode(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// The section text's index exports and the popular-headings folder, new, take the umask's
// modes and, replaced, keep theirs; the temporaries of a killed earlier run go.
TEST_F(PublishThroughBook, ExportsTakeTheUmasksModesAndSweepWhatAKilledRunLeft) {
    ASSERT_TRUE(fs::exists(kCatalogue)) << "the build makes the sample";
    const fs::path root = dir_ / "site";
    const std::vector<std::string> extra = {
        "--section-text",     root.string(), "--key1", "BOOK", "--key2", "2026", "--kind", "3",
        "--popular-headings", root.string(), "--force"};
    const fs::path replaced = dir_.Write("site/002index2.out", "an earlier export\n");
    fs::permissions(replaced, fs::perms(0604));
    const fs::path stale = dir_.Write("site/.002section.out.K1lled.tmp", "left by a killed run");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const mode_t saved = ::umask(027);
    const web::Outcome outcome = Publish("Quick Reference", extra);
    ::umask(saved);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(web::ReadFile(replaced), "an earlier export\n");
    EXPECT_EQ(ExportMode(replaced), 0604u);
    EXPECT_EQ(ExportMode(root / "002index5.out"), 0640u);
    EXPECT_EQ(ExportMode(root / "002section.out"), 0640u);
    EXPECT_EQ(ExportMode(root / "yel26htm/002/topcat"), 0750u);
    EXPECT_EQ(ExportMode(root / "yel26htm/002/topcat/topcat.htm"), 0640u);
    EXPECT_FALSE(fs::exists(stale));
    for (const std::string& file : web::ListTree(root))
        EXPECT_TRUE(file.front() != '.' && file.find("/.") == std::string::npos) << file;
}

TEST_F(PublishThroughBook, TheCommandLineAnswersHelpAndNamesWhatIsMissing) {
    const web::Outcome help = web::Run({VAROLIS_PUBLISH_PROGRAM, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: varolis-publish", 0), 0u) << help.output;
    const web::Outcome book =
        Publish("No Such Section", {"--out", (dir_ / "out").string(), "--kind", "7"});
    EXPECT_EQ(book.status, 2);
    EXPECT_NE(
        book.output.find("varolis-publish: no section No Such Section in " + std::string(kBook)),
        std::string::npos)
        << book.output;
    const web::Outcome both =
        web::Run({VAROLIS_PUBLISH_PROGRAM, "--pdf", "a.pdf", "--catalogue", kCatalogue.string(),
                  "--book", kBook, "--section", "x", "--out", "o", "--kind", "7"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.output.find("either --pdf or --catalogue, --book and --section"),
              std::string::npos)
        << both.output;
}

// What ends a run is told in the program's words, never by a function's name: a section
// without PDF pages says so, and a catalogue that names a book folder outside itself is told as
// a damaged file.
TEST_F(PublishThroughBook, WhatEndsARunIsToldInTheProgramsWords) {
    const fs::path hostile = dir_.Write("books/_bksinst.kva",
                                        "4.2.0\r\n\r\n4.2.0\r\n\r\n\r\n** Books **\r\n"
                                        "Elsewhere\r\n..\\outside\r\n");
    const struct {
        const char* what;
        std::string catalogue;
        const char* book;
        const char* section;
        std::string told;
    } runs[] = {
        {"a section without PDF pages", kCatalogue.string(), "Harbour City Residence Pages",
         "Residence", "varolis-publish: the section Residence has no PDF pages to publish\n"},
        {"a catalogue naming a folder outside it", hostile.string(), "Elsewhere", "Listings",
         "varolis-publish: Unable to access data at:\n\n" + hostile.string() +
             "\n\nThe file is damaged.\n"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const web::Outcome outcome =
            web::Run({VAROLIS_PUBLISH_PROGRAM, "--catalogue", run.catalogue, "--book", run.book,
                      "--section", run.section, "--out", (dir_ / "out").string(), "--kind", "7"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, run.told);
        EXPECT_FALSE(fs::exists(dir_ / "out"));
    }
}

// A section whose pages are no PDF pages has none of the production exports, and says so.
TEST(SectionExports, ASectionWithoutPdfPagesRefusesThem) {
    Kv::SectionKVF section("Residence", "", 5, 0, 0, nullptr, "", "", {});
    EXPECT_THROW(section.ExportWebEdition("out", 7, {{0, 800}}, 0, -1, nullptr), V5R_EXCEPTION);
    EXPECT_THROW(section.ExportSectionText("root/", "a", "b", true, 7, nullptr), V5R_EXCEPTION);
    EXPECT_THROW(section.ExportPopularHeadings("root/", true, nullptr), V5R_EXCEPTION);
}

}  // namespace
