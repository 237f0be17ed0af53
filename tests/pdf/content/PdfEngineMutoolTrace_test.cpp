// A second opinion on paths and clips: the same page through `mutool trace` (MuPDF), whose
// fill, stroke and clip elements must match the recording device's calls in order, point for
// point, once both are brought to page space.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/PdfMatrix.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/Peers.h"

namespace {

using varolis::testing::ContentPage;


std::string Number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return buffer;
}

// mutool's elements as "fill nonzero M x y L x y Z": points through the element's transform
// and back from MuPDF's top-down device space to the page's bottom-up one.
std::vector<std::string> MutoolCalls(const std::string& trace, double pageHeight) {
    std::vector<std::string> calls;
    const std::regex element(R"(<(fill|stroke|clip)_path([^>]*)>([\s\S]*?)</\1_path>)");
    const std::regex attribute(R"re((\w+)="([^"]*)")re");
    const std::regex point(R"re(<(moveto|lineto|curveto|closepath)([^>]*)/>)re");
    for (std::sregex_iterator it(trace.begin(), trace.end(), element), end; it != end; ++it) {
        std::string kind = (*it)[1];
        std::string winding;
        std::vector<double> t{1, 0, 0, 1, 0, 0};
        const std::string attributes = (*it)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a) {
            if ((*a)[1] == "winding") winding = (*a)[2] == "eofill" ? "evenodd" : "nonzero";
            if ((*a)[1] == "transform") {
                std::istringstream in((*a)[2].str());
                for (double& v : t) in >> v;
            }
        }
        const PdfMatrix m = PdfMatrix(t[0], t[1], t[2], t[3], t[4], t[5]).Multiply(PdfMatrix(1, 0, 0, -1, 0, pageHeight));
        std::string line = kind + (kind == "stroke" ? "" : " " + winding);
        const std::string body = (*it)[3];
        for (std::sregex_iterator p(body.begin(), body.end(), point); p != end; ++p) {
            const std::string op = (*p)[1];
            if (op == "closepath") {
                line += " Z";
                continue;
            }
            std::vector<double> values;
            const std::string coordinates = (*p)[2];
            for (std::sregex_iterator a(coordinates.begin(), coordinates.end(), attribute); a != end; ++a) {
                values.push_back(std::stod((*a)[2]));
            }
            line += op == "moveto" ? " M" : op == "lineto" ? " L" : " C";
            for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
                const v5r::Point q = m.TransformPoint({values[i], values[i + 1]});
                line += " " + Number(q.x) + " " + Number(q.y);
            }
        }
        calls.push_back(line);
    }
    return calls;
}

// The recording device's lines without colours and widths, and without the segment that
// closing a subpath adds back to its start.
std::vector<std::string> RecordedCalls(const std::string& text) {
    std::vector<std::string> calls;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = std::regex_replace(line, std::regex(R"( (rgb|bytes) \d+ \d+ \d+)"), "");
        line = std::regex_replace(line, std::regex(R"( width \S+)"), "");
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        std::string start;
        std::string out;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i] == "M") start = tokens[i + 1] + " " + tokens[i + 2];
            const bool closing = tokens[i] == "L" && i + 3 < tokens.size() && tokens[i + 3] == "Z" &&
                                 tokens[i + 1] + " " + tokens[i + 2] == start;
            if (closing) {
                i += 2;
                continue;
            }
            out += (out.empty() ? "" : " ") + tokens[i];
        }
        calls.push_back(out);
    }
    return calls;
}

TEST(PdfEngineMutoolTrace, PathsAndClipsAgreeWithMuPDF) {
    VAROLIS_REQUIRE_PROGRAMS("mutool");
    const char* contents[] = {
        "q 2 0 0 2 0 0 cm 1 0 0 rg 10 10 20 20 re f Q 0 0 1 RG 3 w 0 0 m 50 60 l S",
        "5 5 40 40 re W* n 0.5 g 0 0 m 10 0 l 10 10 l h f*",
        "1 0 0 1 20 30 cm 0 0 m 10 20 30 40 50 60 c 70 80 90 100 v 110 120 130 140 y B",
        "q 0.5 0 0 0.5 10 10 cm 0 0 100 100 re W n 20 20 m 80 20 l 50 80 l b* Q 0 0 m 5 5 l s",
    };
    for (const char* content : contents) {
        ContentPage page(content);
        ASSERT_TRUE(page.Open());
        const std::vector<std::string> ours = RecordedCalls(page.Render());
        const std::string trace = varolis::testing::RunTool("mutool trace " + varolis::testing::ShellQuote(page.path()));
        EXPECT_EQ(ours, MutoolCalls(trace, 200)) << content;
    }
}

}  // namespace
