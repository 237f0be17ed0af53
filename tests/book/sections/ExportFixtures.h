#pragma once
// Files for the section export tests: PDF files whose pages each draw their own pattern of
// coloured bars (so a page can be told from the others by its content and by its picture), and
// what qpdf says of a written file.

#include <string>
#include <vector>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"

namespace varolis::testing::exports {

struct PageSize {
    int width = 300;
    int height = 400;
};

// The content of page n: a bar whose place and colour tell the page.
inline std::string PageDrawing(int n) {
    const int r = (n * 97) % 256, g = (n * 53 + 80) % 256, b = (n * 29 + 160) % 256;
    return std::to_string(r / 255.0) + " " + std::to_string(g / 255.0) + " " +
           std::to_string(b / 255.0) + " rg " + std::to_string(10 + (n * 17) % 200) + " " +
           std::to_string(20 + (n * 31) % 250) + " 80 60 re f 0 0 0 rg 5 5 " +
           std::to_string(10 + n * 2) + " 8 re f\n";
}

// One page of the given size for each entry; page i draws PageDrawing(first + i).
inline std::string PatternPdf(const std::vector<PageSize>& sizes, int first = 0) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int page = 10 + 2 * static_cast<int>(i);
        kids += std::to_string(page) + " 0 R ";
        f.Add(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                        std::to_string(sizes[i].width) + " " + std::to_string(sizes[i].height) +
                        "] /Contents " + std::to_string(page + 1) + " 0 R >>");
        f.AddStream(page + 1, "", PageDrawing(first + static_cast<int>(i)));
    }
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.size()) + " >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

inline std::string PatternPdf(int pages, int first = 0) {
    return PatternPdf(std::vector<PageSize>(static_cast<std::size_t>(pages)), first);
}

inline bool QpdfChecks(const std::string& file) {
    return RunProgram({"qpdf", "--check", file}) == 0;
}

inline int QpdfPageCount(const std::string& file) {
    return std::stoi(RunTool("qpdf --show-npages " + ShellQuote(file)));
}

// Each page's content stream as qpdf reads it from the file, in page order.
inline std::vector<std::string> QpdfPageContents(const std::string& file) {
    const std::string script =
        "import json,sys,base64\n"
        "j=json.load(sys.stdin)\n"
        "objs=j['qpdf'][1]\n"
        "for p in j['pages']:\n"
        "    s=b''.join(base64.b64decode(objs['obj:'+c]['stream']['data']) for c in "
        "p['contents'])\n"
        "    print(s.decode('latin-1').replace('\\n', ' ').strip())\n";
    const std::string out =
        RunTool("qpdf --json --json-stream-data=inline --json-key=pages --json-key=qpdf " +
                ShellQuote(file) + " | python3 -c " + ShellQuote(script));
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        pages.push_back(out.substr(start, end - start));
    }
    return pages;
}

// PageDrawing(n) as QpdfPageContents shows it.
inline std::string DrawingAsRead(int n) {
    std::string text = PageDrawing(n);
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace varolis::testing::exports
