#pragma once
// A small section for the web-edition tests, written object by object so every label, link
// and bead is known, the templates of the three generations with stand-in scripts, stand-in
// outside programs, and the public tools that check what an export wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace varolis::testing::web {

// Four pages of 612 by 792 points labelled "1", "2", "3" and "../<x>4" (a label that is no
// file name). Page 0 shows "Plumbers" with the article "Plumbers" (bead kArticleBead) and the
// links kLinks in order; page 2 shows the word "Target" at (100, 685) in the article "Listings" (bead kListingBead); page 3 carries the
// "** DISPLAY AD **" bead kAdBead.
std::string SectionPdf();
inline constexpr double kArticleBead[4] = {50, 600, 300, 720};
inline constexpr double kAdBead[4] = {300, 300, 500, 500};
// The link on page 2 (the right half of the spread of pages 1 and 2) to page 0.
inline constexpr double kBackLink[4] = {400, 100, 500, 150};
// The article "Listings" on page 2 around "Target".
inline constexpr double kListingBead[4] = {90, 670, 300, 720};
struct FixtureLink {
    double rect[4];
    const char* what;
};
// The links of page 0 in /Annots order.
inline constexpr FixtureLink kLinks[] = {
    {{72, 680, 200, 700}, "http://example.com/a?x=1&y=2"},
    {{72, 650, 200, 670}, "MAILTO:sales@example.com?subject=a&b"},
    {{72, 620, 200, 640}, "javascript:alert(1)"},
    {{72, 590, 200, 610}, "go to page 2, /XYZ 100 700"},
    {{72, 560, 200, 580}, "go to page 3 at the display ad"},
    {{72, 530, 200, 550}, "http://example.com/\"><script>alert(9)</script>"},
    {{72, 500, 200, 520}, "a destination that names no page"},
    {{72, 470, 200, 490}, "tel:+15550102030"},
};

// Writes template folders page_1x, code_1x, page_2x, code_2x, page_3x and code_3x under folder:
// the scripts and include files the page files call, as stand-ins that define what is called,
// and a 3.x viewer that shows a page's preview where its XML puts it.
void WriteTemplates(const std::filesystem::path& folder);

// The web site's own files that published pages name three folders up ("../../../"): the
// scripts, the skin and the include files.
void WriteSiteRoot(const std::filesystem::path& root);

// A converter script in folder that writes each call's arguments to log, keeps a copy of its
// input as callN.pdf beside the log (N from 1), and runs the stand-in converter with the given
// padding per JPEG quality (quality=bytes pairs; empty: none).
std::filesystem::path ConverterScript(const std::filesystem::path& folder,
                                      const std::filesystem::path& log,
                                      const std::string& padding = "");
// A web-page thumbnail tool that writes a small JPEG named by the MD5 of every URL listed.
std::filesystem::path WebshotScript(const std::filesystem::path& folder);

struct Outcome {
    int status = -1;
    std::string output;
};
// Runs a program (no shell) and answers its status and its standard output and error.
Outcome Run(const std::vector<std::string>& argv);

std::string ReadFile(const std::filesystem::path& file);
std::vector<std::string> Lines(const std::string& text);
bool HasLine(const std::string& text, const std::string& line);
// Every file under the folder, relative, sorted.
std::vector<std::string> ListTree(const std::filesystem::path& folder);

}  // namespace varolis::testing::web
