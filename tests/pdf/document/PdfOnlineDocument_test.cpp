// Documents opened from a real nginx over http: a linearised file opens from its first bytes,
// first-page section and hint stream alone; a plain file from its tail and its cross-reference
// chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "platform/inet/Inet.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::InProcessHttpServer;
using varolis::testing::NginxServer;
using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

std::string MakeDirectory(const ScratchDir& scratch, int pages, bool linearize) {
    auto plain = scratch / "gs.pdf";
    auto linear = scratch / "linear.pdf";
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(plain.string()) + " -c " +
            ShellQuote("1 1 " + std::to_string(pages) +
                       " { /n exch def /Helvetica findfont 10 scalefont setfont 0 1 40 { 12 mul "
                       "40 add 40 exch moveto (JONES Mary 4 Elm Rd 555-0199) show } for 300 20 "
                       "moveto n 10 string cvs show showpage } for"));
    if (!linearize) return ScratchDir::Read(plain);
    RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
            ShellQuote(linear.string()));
    return ScratchDir::Read(linear);
}

std::int64_t BodyBytes(const NginxServer& server) {
    std::int64_t total = 0;
    for (const auto& request : server.Requests()) total += request.bodyBytes;
    return total;
}

TEST(PdfOnlineDocument, ALinearizedFileOpensFromItsFirstPageSectionAndHints) {
    ScratchDir scratch;
    std::string bytes = MakeDirectory(scratch, 60, true);
    NginxServer server;
    server.Put("book.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("book.pdf"), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    EXPECT_EQ(document.GetPageCount(), 60);

    const PdfDirectObj& linearization = *document.GetLinearizationDict();
    std::int64_t e = const_cast<PdfDirectObj&>(linearization)["/E"].GetInteger();
    PdfDirectObj& hints = const_cast<PdfDirectObj&>(linearization)["/H"];
    std::int64_t hintEnd = hints[0].GetInteger() + hints[1].GetInteger();
    std::int64_t firstPart = std::max<std::int64_t>(e, hintEnd) + 1024;
    // Nothing behind the first page and the hint stream was fetched: no main section, no
    // other page.
    EXPECT_LE(BodyBytes(server), firstPart);
    EXPECT_LT(BodyBytes(server), static_cast<std::int64_t>(bytes.size()) / 4);
    for (const auto& request : server.Requests()) {
        EXPECT_TRUE(request.method == "HEAD" || request.method == "GET") << request.method;
        EXPECT_LE(request.bodyBytes, firstPart) << request.range;
    }

    // The walk to the last page reads the page objects before it in batches of neighbours,
    // each batch one range request of a few kilobytes.
    server.ClearRequests();
    auto last = document.GetPageObj(59);
    PdfDirectObj* contents = (*last)["/Contents"].GetRefObject(0);
    ASSERT_NE(contents, nullptr);
    EXPECT_NE(contents->GetStream().find("Tj"), std::string::npos);
    int batches = 0;
    for (const auto& request : server.Requests()) {
        if (request.range.empty() || request.range == "bytes=0-7") continue;
        ++batches;
        EXPECT_LE(request.bodyBytes, 8192 + 4096) << request.range;
    }
    EXPECT_GT(batches, 0);
    EXPECT_LT(batches, 60 / 4);
}

// Content bytes a server sent for the requests it was asked: HEADs none, a ranged GET its
// ranges, a plain GET the whole entity.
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

// Opening a linearised file costs its length, one read of the file's start and one of the
// rest of the first page's section (the start holds the first-page cross-reference section and
// the hint stream): the file's kind is learnt from the first read's bytes, not from a request
// of its own, and no byte is fetched twice.
TEST(PdfOnlineDocument, OpeningALinearizedFileReadsItsStartOnce) {
    ScratchDir scratch;
    std::string bytes = MakeDirectory(scratch, 60, true);
    InProcessHttpServer server(varolis::testing::ServeContent(bytes));
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("/book.pdf"), false, 4));
    ASSERT_TRUE(document.IsLinearRoad());
    EXPECT_EQ(document.GetPageCount(), 60);

    PdfDirectObj& linearization = const_cast<PdfDirectObj&>(*document.GetLinearizationDict());
    PdfDirectObj& hints = linearization["/H"];
    const std::int64_t floor = std::max(linearization["/E"].GetInteger(),
                                        hints[0].GetInteger() + hints[1].GetInteger());
    std::string asked;
    for (const auto& request : server.Requests()) {
        asked += request.method + " " + request.Header("Range").value_or("-") + "; ";
    }
    EXPECT_EQ(server.RequestCount(), 3u) << asked;
    // The reader looks a few bytes past /E to end the first page's last object.
    EXPECT_LE(ContentBytes(server, static_cast<std::int64_t>(bytes.size())), floor + 5) << asked;
}

TEST(PdfOnlineDocument, APlainFileOpensOverHttpToo) {
    ScratchDir scratch;
    std::string bytes = MakeDirectory(scratch, 5, false);
    NginxServer server;
    server.Put("plain.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("plain.pdf"), false, 4));
    EXPECT_FALSE(document.IsLinearized());
    EXPECT_EQ(document.GetPageCount(), 5);
    EXPECT_EQ((*document.GetPageObj(4))["/Type"].GetText(), "/Page");
}

// Each object of a plain file is read as the bounded range from its offset to the next one,
// and the kids of a page-tree node arrive together: walking every page costs a fraction of a
// request per page and about the file's size in bytes, not an open-ended reply per object.
TEST(PdfOnlineDocument, WalkingAPlainFileReadsBoundedRangesTogether) {
    constexpr int kPages = 300;
    ScratchDir scratch;
    std::string bytes = MakeDirectory(scratch, kPages, false);
    NginxServer server;
    server.Put("plain.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("plain.pdf"), false, 4));
    ASSERT_FALSE(document.IsLinearized());
    ASSERT_EQ(document.GetPageCount(), kPages);
    server.ClearRequests();
    for (std::int32_t i = 0; i < kPages; ++i) {
        ASSERT_EQ((*document.GetPageObj(i))["/Type"].GetText(), "/Page") << i;
    }
    auto requests = server.Requests();
    EXPECT_LE(requests.size(), static_cast<std::size_t>(kPages / 8)) << "requests";
    EXPECT_LE(BodyBytes(server), static_cast<std::int64_t>(bytes.size())) << "bytes";
    int unbounded = 0;
    for (const auto& request : requests) {
        if (request.method == "GET" && (request.range.empty() || request.range.back() == '-')) {
            ++unbounded;
        }
    }
    EXPECT_EQ(unbounded, 0) << "GETs without a bounded range";
}

// The document's stream is opened for each access after Init; only the first open asks for the
// URL's length (HEAD) and kind (its first bytes).
TEST(PdfOnlineDocument, APageOfAPlainFileAsksForTheUrlsLengthAndKindOnce) {
    ScratchDir scratch;
    std::string bytes = MakeDirectory(scratch, 5, false);
    NginxServer server;
    server.Put("plain.pdf", bytes);
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("plain.pdf"), false, 4));
    for (std::int32_t index : {1, 3}) {
        auto page = document.GetPageObj(index);
        PdfDirectObj* contents = (*page)["/Contents"].GetRefObject(0);
        ASSERT_NE(contents, nullptr);
        EXPECT_NE(contents->GetStream().find("Tj"), std::string::npos);
    }
    int heads = 0;
    int kindReads = 0;
    for (const auto& request : server.Requests()) {
        heads += request.method == "HEAD";
        kindReads += request.range.rfind("bytes=0-", 0) == 0;
    }
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(kindReads, 1);
}

// A value as text, streams with their data, for comparing two reads of one object.
std::string Describe(const PdfDirectObj& value) {
    std::string text = std::to_string(value.GetKind()) + ":" + value.GetText();
    for (const auto& element : value.GetElements()) text += " [" + Describe(*element) + "]";
    for (const auto& [key, entry] : value.GetEntries()) {
        text += " " + key + "=" + (entry ? Describe(*entry) : std::string("-"));
    }
    return text + (value.GetKind() == PdfDirectObj::kStream ? "|" + value.GetStreamData() : "");
}

// Every object and page of a file, or the text each is refused with.
std::vector<std::string> ReadEverything(const std::string& path) {
    std::vector<std::string> answers;
    PdfDocument document;
    try {
        if (!document.Init(path, false, 4)) return {"cannot be opened"};
        for (std::int32_t i = 0; i < document.GetPageCount(); ++i) {
            try {
                answers.push_back(Describe(*document.GetPageObj(i)));
            } catch (const V5R_EXCEPTION& e) {
                answers.push_back(e.what());
            }
        }
        PdfXrefTable& table = document.GetXrefTable();
        std::int32_t size = document.GetTrailer()["/Size"].GetInteger();
        for (std::int32_t n = 1; n < size; ++n) {
            try {
                PdfDirectObj* object = table.FetchObject(n, 0);
                answers.push_back(object ? Describe(*object) : "none");
            } catch (const V5R_EXCEPTION& e) {
                answers.push_back(e.what());
            }
        }
    } catch (const V5R_EXCEPTION& e) {
        answers.push_back(e.what());
    }
    return answers;
}

PdfFixture TwoPages() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    f.AddStream(5, "", "BT ET");
    f.Add(6, "<< /Length 7 0 R >>\nstream\nq Q\nendstream");
    f.Add(7, "4");
    f.SetTrailer("/Root 1 0 R");
    return f;
}

// The file with the cross-reference line of one object pointing elsewhere.
std::string WithOffset(PdfFixture& fixture, int number, std::int64_t offset) {
    std::string bytes = fixture.Build();
    std::size_t line = bytes.find('\n', static_cast<std::size_t>(fixture.XrefOffset()) + 5) + 1;
    char text[11];
    std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(offset));
    bytes.replace(line + 20 * static_cast<std::size_t>(number), 10, text);
    return bytes;
}

// Objects read over http as bounded ranges answer as read from the file, damaged ones too.
TEST(PdfOnlineDocument, EveryObjectReadsOverHttpAsFromTheFile) {
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const std::vector<Case> cases = {
        {"whole", [] { return TwoPages().Build(); }},
        {"self length",
         [] {
             PdfFixture f = TwoPages();
             f.Add(6, "<< /Length 6 0 R >>\nstream\nq Q\nendstream");
             return f.Build();
         }},
        {"long length",
         [] {
             PdfFixture f = TwoPages();
             f.Add(6, "<< /Length 400 >>\nstream\nq Q\nendstream");
             return f.Build();
         }},
        {"another object's offset",
         [] {
             PdfFixture f = TwoPages();
             f.Build();
             return WithOffset(f, 4, f.OffsetOf(3));
         }},
        {"offset inside an object",
         [] {
             PdfFixture f = TwoPages();
             f.Build();
             return WithOffset(f, 3, f.OffsetOf(3) + 4);
         }},
        {"offset past the end",
         [] {
             PdfFixture f = TwoPages();
             f.Build();
             return WithOffset(f, 7, 999999);
         }},
        {"update",
         [] {
             PdfFixture base = TwoPages();
             std::string original = base.Build();
             PdfFixture update;
             update.Add(4, "<< /Type /Page /Parent 2 0 R /Label (changed) >>");
             update.Add(9, "(new)");
             update.SetTrailer("/Root 1 0 R");
             return update.BuildUpdate(original, base.XrefOffset(), 10);
         }},
    };
    ScratchDir scratch;
    NginxServer server;
    for (const Case& c : cases) {
        std::string bytes = c.bytes();
        auto path = scratch.Write("file.pdf", bytes);
        server.Put("file.pdf", bytes);
        std::vector<std::string> local = ReadEverything(path.string());
        EXPECT_EQ(ReadEverything(server.Url("file.pdf")), local) << c.name;
        EXPECT_GT(local.size(), 2u) << c.name;
    }
}

TEST(PdfOnlineDocument, ALinearizedFileOpensOverHttps) {
    ScratchDir scratch;
    std::string bytes = MakeDirectory(scratch, 6, true);
    NginxServer server(NginxServer::Options{.https = true});
    server.Put("book.pdf", bytes);
    platform::inet::SetCaBundle(server.CaFile());
    PdfDocument document;
    bool opened = document.Init(server.Url("book.pdf"), false, 4);
    platform::inet::SetCaBundle({});
    ASSERT_TRUE(opened);
    EXPECT_TRUE(document.IsLinearRoad());
    EXPECT_EQ(document.GetPageCount(), 6);
}

TEST(PdfOnlineDocument, AMissingUrlDoesNotOpen) {
    NginxServer server;
    PdfDocument document;
    EXPECT_FALSE(document.Init(server.Url("missing.pdf"), false, 4));
    EXPECT_FALSE(document.IsInitialized());
}

}  // namespace
