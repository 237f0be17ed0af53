/*
 * Runs qpdf, pdftoppm and pdftotext on a PDF and turns their exit codes, output or files into
 * values a test can compare. Page pictures from PdftoppmPage go into MeanGreyDifference, where a
 * page that could not be drawn counts as the largest difference. Page numbers start at 0 here and
 * are raised by one for the tools.
 */
#include "tests/ui/tearpages/ExportCheck.h"

#include <cmath>
#include <regex>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

namespace fs = std::filesystem;

bool QpdfChecks(const fs::path& pdf) { return RunProgram({"qpdf", "--check", pdf.string()}) == 0; }

int QpdfPageCount(const fs::path& pdf) {
    return std::stoi(RunTool("qpdf --show-npages " + ShellQuote(pdf.string())));
}

wxImage PdftoppmPage(const fs::path& pdf, int page, int dpi) {
    ScratchDir scratch;
    const fs::path prefix = scratch / "page";
    // With -singlefile the tool adds no page number to the name, so the picture is exactly
    // page.png.
    if (RunProgram({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", std::to_string(page + 1),
                    "-l", std::to_string(page + 1), "-singlefile", pdf.string(),
                    prefix.string()}) != 0) {
        return {};
    }
    return wxImage(wxString::FromUTF8(prefix.string() + ".png"), wxBITMAP_TYPE_PNG);
}

double MeanGreyDifference(const wxImage& a, wxImage b) {
    // A missing picture gives 255, the worst value, so a check for a small difference fails
    // instead of passing.
    if (!a.IsOk() || !b.IsOk()) return 255;
    b.Rescale(a.GetWidth(), a.GetHeight(), wxIMAGE_QUALITY_HIGH);
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const std::size_t pixels =
        static_cast<std::size_t>(a.GetWidth()) * static_cast<std::size_t>(a.GetHeight());
    double total = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Each pixel is three bytes, so pixel 2 starts at byte 6; bytes 30, 60 and 90 give grey
        // 60.
        const double greyA = (p[3 * i] + p[3 * i + 1] + p[3 * i + 2]) / 3.0;
        const double greyB = (q[3 * i] + q[3 * i + 1] + q[3 * i + 2]) / 3.0;
        total += std::abs(greyA - greyB);
    }
    return pixels ? total / static_cast<double>(pixels) : 255;
}

std::vector<PageWord> PdftotextWords(const fs::path& pdf, int page) {
    ScratchDir scratch;
    const fs::path out = scratch / "words.html";
    const std::string number = std::to_string(page + 1);
    if (RunProgram({"pdftotext", "-bbox", "-f", number, "-l", number, pdf.string(),
                    out.string()}) != 0) {
        return {};
    }
    const std::string text = ScratchDir::Read(out);
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PageWord> words;
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
        // Group 5, the text, goes first to match PageWord; groups 1 to 4 follow as x0, y0, x1, y1.
        words.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                         std::stod((*it)[3].str()), std::stod((*it)[4].str())});
    }
    return words;
}

}  // namespace varolis::testing
