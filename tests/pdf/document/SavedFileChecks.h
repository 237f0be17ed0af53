#pragma once
// Cross-checks of files the writers made, by qpdf and poppler.

#include <filesystem>
#include <string>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"

namespace varolis::testing {

inline bool QpdfChecks(const std::filesystem::path& file) {
    return RunProgram({"qpdf", "--check", file.string()}) == 0;
}

inline bool Renders(const std::filesystem::path& file, const std::filesystem::path& prefix) {
    return RunProgram({"pdftoppm", "-r", "18", "-png", file.string(), prefix.string()}) == 0;
}

inline int QpdfPageCount(const std::filesystem::path& file) {
    return std::stoi(RunTool("qpdf --show-npages " + ShellQuote(file.string())));
}

// The outline tree as qpdf reads it, one line: each item's title, then for an item with kids
// "+" (open) or "-" (closed) and its kids in brackets; items are separated by blanks.
inline std::string QpdfOutlines(const std::filesystem::path& file) {
    const std::string script =
        "import json,sys\n"
        "def f(items):\n"
        "    out=[]\n"
        "    for i in items:\n"
        "        s=i['title']\n"
        "        if i['kids']: s+=('+' if i['open'] else '-')+'['+f(i['kids'])+']'\n"
        "        out.append(s)\n"
        "    return ' '.join(out)\n"
        "print(f(json.load(sys.stdin)['outlines']),end='')\n";
    return RunTool("qpdf --json --json-key=outlines " + ShellQuote(file.string()) +
                   " | python3 -c " + ShellQuote(script));
}

}  // namespace varolis::testing
