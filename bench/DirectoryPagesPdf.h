#pragma once
// The benchmarks' directory pages: Letter pages of 61 lines of Helvetica listings, one red box
// and the page number each, made by ghostscript and written by qpdf with classic
// cross-reference sections only, as the reader expects.

#include <filesystem>
#include <string>

#include "tests/testing/PdfFixture.h"

namespace varolis::bench {

inline void MakeDirectoryPagesPdf(const std::filesystem::path& target, int pages) {
    using varolis::testing::RunTool;
    using varolis::testing::ShellQuote;
    const std::filesystem::path made = target.string() + ".gs.pdf";
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sPAPERSIZE=letter -o " +
            ShellQuote(made.string()) + " -c " +
            ShellQuote("1 1 " + std::to_string(pages) +
                       " { /n exch def /Helvetica findfont 9 scalefont setfont "
                       "0 1 60 { /r exch def 40 740 r 12 mul sub moveto "
                       "(SMITH John 12 Main St ........ 555-0100) show } for "
                       "0.8 0.1 0.1 setrgbcolor 330 40 240 120 rectfill "
                       "0 setgray 300 20 moveto n 10 string cvs show showpage } for"));
    RunTool("qpdf --object-streams=disable " + ShellQuote(made.string()) + " " +
            ShellQuote(target.string()));
    std::filesystem::remove(made);
}

}  // namespace varolis::bench
