// What the web editions make of each kind of link annotation, and what they log for the links
// they leave out.
#include "export/ExportedLink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>

#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/NullDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace with
// ExportedLink and not in the unnamed one below. The names are indexed by the enumerator's value:
// they must follow the enum's order, and a new kind needs an entry or the read runs past the
// array.
void PrintTo(ExportedLink::Kind kind, std::ostream* out) {
    static const char* const names[] = {"kNone", "kAddress", "kPage"};
    *out << names[static_cast<int>(kind)];
}

namespace {

// The test looks these texts up in the log, so they must match the logged wording. It also
// compares them by pointer, so a case must name the constant; a literal with the same text might
// not match.
const char* const kNotWeb = "Link to a script, data or file address left out";
const char* const kOtherScheme =
    "Link to an address other than http, https, mailto or tel left out";
const char* const kNoDestination = "Link with no destination encountered";

struct Case {
    const char* what;
    // Dictionary entries pasted into the annotation as they stand: an action under /A or a
    // destination under /Dest.
    const char* action;
    ExportedLink::Kind kind;
    // Page index from 0, compared only when the kind is kPage.
    std::int32_t target;
    // Null when nothing may be logged.
    const char* message;
};

// The scheme at the start decides, so the blob and mhtml cases are left out although a web address
// follows their scheme. Object 3 is the first page and object 5 the second, hence targets 0 and 1.
// The launch action is left out without a message.
const Case kCases[] = {
    {"an http address", "/A << /S /URI /URI (http://example.com/a?x=1&y=2) >>",
     ExportedLink::Kind::kAddress, 0, nullptr},
    {"an https address in capitals", "/A << /S /URI /URI (HTTPS://EXAMPLE.COM/) >>",
     ExportedLink::Kind::kAddress, 0, nullptr},
    {"a mail address", "/A << /S /URI /URI (mailto:sales@example.com) >>",
     ExportedLink::Kind::kAddress, 0, nullptr},
    {"a script address", "/A << /S /URI /URI (javascript:alert\\(1\\)) >>",
     ExportedLink::Kind::kNone, 0, kNotWeb},
    {"a data address", "/A << /S /URI /URI (data:text/html,<b>x</b>) >>",
     ExportedLink::Kind::kNone, 0, kNotWeb},
    {"a phone number", "/A << /S /URI /URI (tel:+1-555-010-2030) >>", ExportedLink::Kind::kAddress,
     0, nullptr},
    {"an ftp address", "/A << /S /URI /URI (ftp://example.com/f) >>", ExportedLink::Kind::kNone,
     0, kOtherScheme},
    {"a search of a share", "/A << /S /URI /URI (search-ms:query=x&crumb=location:\\\\h\\s) >>",
     ExportedLink::Kind::kNone, 0, kOtherScheme},
    {"a diagnostic tool", "/A << /S /URI /URI (ms-msdt:/id PCWDiagnostic) >>",
     ExportedLink::Kind::kNone, 0, kOtherScheme},
    {"an office command", "/A << /S /URI /URI (ms-officecmd:{}) >>", ExportedLink::Kind::kNone, 0,
     kOtherScheme},
    {"a blob", "/A << /S /URI /URI (blob:https://example.com/1) >>", ExportedLink::Kind::kNone, 0,
     kOtherScheme},
    {"a web archive", "/A << /S /URI /URI (mhtml:http://example.com/a.mht) >>",
     ExportedLink::Kind::kNone, 0, kOtherScheme},
    {"a page's source", "/A << /S /URI /URI (view-source:http://example.com) >>",
     ExportedLink::Kind::kNone, 0, kOtherScheme},
    {"a share", "/A << /S /URI /URI (smb://host/share/run.exe) >>", ExportedLink::Kind::kNone, 0,
     kOtherScheme},
    {"an address without a scheme", "/A << /S /URI /URI (page.htm) >>", ExportedLink::Kind::kNone,
     0, kOtherScheme},
    {"a page of the document", "/Dest [5 0 R /XYZ 100 700 0]", ExportedLink::Kind::kPage, 1,
     nullptr},
    {"the first page", "/Dest [3 0 R /Fit]", ExportedLink::Kind::kPage, 0, nullptr},
    {"a destination that names no page", "/Dest [(nowhere) /XYZ 0 0 0]", ExportedLink::Kind::kNone,
     0, kNoDestination},
    {"a program to launch", "/A << /S /Launch /F (run.exe) >>", ExportedLink::Kind::kNone, 0,
     nullptr},
};

// Two pages; the first carries one link annotation per case, in order.
std::string LinkedPages() {
    std::string annotations;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        // Each rectangle is 20 high and starts 30 below the last: case 0 spans 700 to 720, case 1
        // 670 to 690. The cast keeps the arithmetic signed; in size_t a 25th case (700 - 720)
        // would wrap to a huge number.
        const std::string bottom = std::to_string(700 - 30 * static_cast<int>(i));
        annotations += "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [72 " + bottom +
                       " 200 " + std::to_string(720 - 30 * static_cast<int>(i)) + "] " +
                       kCases[i].action + " >> ";
    }
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The /Dest cases point at the pages by these object numbers, 3 and 5, so renumbering them
    // means changing those cases too.
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" +
                   annotations + "] >>");
    pdf.AddStream(4, "", "");
    pdf.Add(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

TEST(ExportedLink, EachKindOfLinkIsClassifiedAndTheLeftOutOnesSayWhy) {
    varolis::testing::ScratchDir dir;
    PdfDocument document;
    ASSERT_TRUE(document.Init(dir.Write("links.pdf", LinkedPages()).string(), false, 2));
    PdfPageUse page(document, 0);
    // Links that the export leaves out still count as links of the page. The count must be exact
    // before index i can stand for case i.
    ASSERT_EQ(page.get()->GetLinkCount(), static_cast<std::int32_t>(std::size(kCases)));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        PdfLink* link = page.get()->GetLink(static_cast<std::int32_t>(i));
        ASSERT_NE(link, nullptr) << c.what;
        // A fresh log for each case keeps the counts from adding up across cases.
        varolis::testing::NullDevice log;
        const ExportedLink exported = ExportedLink::Classify(*link, document, log);
        EXPECT_EQ(exported.kind, c.kind) << c.what;
        if (c.kind == ExportedLink::Kind::kPage) EXPECT_EQ(exported.target, c.target) << c.what;
        EXPECT_EQ(log.GetMessageCount(kNotWeb), c.message == kNotWeb ? 1 : 0) << c.what;
        EXPECT_EQ(log.GetMessageCount(kOtherScheme), c.message == kOtherScheme ? 1 : 0) << c.what;
        EXPECT_EQ(log.GetMessageCount(kNoDestination), c.message == kNoDestination ? 1 : 0)
            << c.what;
        // Catches messages other than the three counted above: a case without a message must leave
        // the log empty.
        EXPECT_EQ(log.GetDistinctMessageCount(), c.message ? 1u : 0u) << c.what;
    }
}

}  // namespace
