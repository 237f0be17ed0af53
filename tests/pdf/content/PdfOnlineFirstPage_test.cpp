// The first page of a linearised file over http, counted by the tests' in-process server: the
// file's length, one read of its start (kind, linearisation data, first-page cross-reference
// section, hint stream) and one of the rest of the first page's section, which the opening
// reads; the page itself then asks for nothing, not even the page-tree node above it, since
// the first page of a linearised file carries its inheritable entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageRing.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::InProcessHttpServer;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

std::string LinearizedDirectory(const ScratchDir& scratch, int pages) {
    auto plain = scratch / "gs.pdf";
    auto linear = scratch / "linear.pdf";
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(plain.string()) + " -c " +
            ShellQuote("1 1 " + std::to_string(pages) +
                       " { /n exch def /Helvetica findfont 10 scalefont setfont 0 1 40 { 12 mul "
                       "40 add 40 exch moveto (JONES Mary 4 Elm Rd 555-0199) show } for 300 20 "
                       "moveto n 10 string cvs show showpage } for"));
    RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
            ShellQuote(linear.string()));
    return ScratchDir::Read(linear);
}

// Content bytes sent for the requests: HEADs none, a ranged GET its ranges, a plain GET all.
std::int64_t ContentBytes(const InProcessHttpServer& server, std::int64_t length) {
    std::int64_t total = 0;
    for (const auto& request : server.Requests()) {
        if (request.method != "GET") continue;
        auto range = request.Header("Range");
        if (!range) {
            total += length;
            continue;
        }
        for (const auto& part : varolis::testing::ParseRangeHeader(*range, length)) {
            total += part.last - part.first + 1;
        }
    }
    return total;
}

TEST(PdfOnlineFirstPage, CostsAFewRequestsNearTheFirstPagesBytes) {
    PdfPageRing::Install();
    ScratchDir scratch;
    const std::string bytes = LinearizedDirectory(scratch, 60);
    InProcessHttpServer server(varolis::testing::ServeContent(bytes));
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("/book.pdf"), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    PdfPage* page = document.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageIndex(), 0);

    auto& linearization = const_cast<PdfDirectObj&>(*document.GetLinearizationDict());
    PdfDirectObj& hints = linearization["/H"];
    const std::int64_t floor = std::max(linearization["/E"].GetInteger(),
                                        hints[0].GetInteger() + hints[1].GetInteger());
    std::string asked;
    for (const auto& request : server.Requests()) {
        asked += request.method + " " + request.Header("Range").value_or("-") + "; ";
    }
    EXPECT_LE(server.RequestCount(), 3u) << asked;
    // The opening looks a few bytes past /E to end the first page's last object.
    EXPECT_LE(ContentBytes(server, static_cast<std::int64_t>(bytes.size())), floor + 5)
        << asked << "floor " << floor;
}

}  // namespace
