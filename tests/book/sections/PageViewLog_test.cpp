// The page-view log and link wrapping over the sample catalogue: the records that reach a real
// web server, the wrapped links, and the values that must not change the request.
#include "book/sections/PageViewLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/StateItem.h"
#include "book/sections/Banner.h"
#include "book/sections/Document.h"
#include "book/sections/LinkWrapper.h"
#include "book/sections/Section.h"
#include "book/sections/ViewPlace.h"
#include "support/online/Factory.h"
#include "tests/testing/CatalogueFixture.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Kv::LinkWrapper;
using Kv::PageViewLog;

// Tests that send a record or wrap a link first make a Kv::StateItem current, because neither
// PageViewLog::Send nor LinkWrapper::Wrap is given the catalogue, book or section. Records are
// caught in three ways: by a sender that passes them on to nginx, by one that stores them in a
// vector, and by an in-process server that the log's own sender reaches. The link tests compare
// the returned text directly, and the parsing of the log host is tested without any state.
const fs::path kCatalogue = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "_bksinst.kva";

// The sample catalogue on screen at a book and section, current for the test's lifetime.
class OnScreen : public ::testing::Test {
protected:
    // The section index goes in unchecked, which lets the wrapping test show section 9 of a book
    // that has fewer sections.
    void Show(const std::string& bookCode, std::int32_t section, std::int32_t page) {
        bool found = false;
        state_.catalogue = &catalogue_;
        state_.bookIndex =
            static_cast<std::int32_t>(catalogue_.FindBookByCode(bookCode, 26, found));
        ASSERT_TRUE(found) << bookCode;
        state_.sectionIndex = section;
        state_.pageIndex = page;
        Kv::StateItem::SetCurrent(&state_);
    }

    // Members are built in this order and destroyed in reverse, so the platform factory is there
    // before the catalogue opens its file and until after the catalogue is gone.
    v5r::Factory_for_Windows platform_;
    Kv::Archive catalogue_{kCatalogue.string(), false};
    Kv::StateItem state_;
};

// One record as the sender was handed it: the host and port it was meant for and the request text
// taken from its pairs.
struct Sent {
    std::string host;
    std::int32_t port = 0;
    std::string request;
};

// A log whose records are captured instead of sent.
PageViewLog Capturing(std::vector<Sent>& sent) {
    // The sender keeps a reference to the vector, so the vector must outlive the returned log.
    // Each call appends one entry, so an empty vector means the sender was not called.
    return PageViewLog(
        [&sent](v5r::WebLogParams& pairs, const std::string& host, std::int32_t port) {
            sent.push_back({host, port, pairs.TakeRequest()});
        });
}

TEST_F(OnScreen, PageViewRecordsReachTheLogHost) {
    Show("yel", 0, 0);
    varolis::testing::NginxServer server;
    std::vector<std::string> hosts;
    PageViewLog log([&](v5r::WebLogParams& pairs, const std::string& host, std::int32_t port) {
        hosts.push_back(host + ":" + std::to_string(port));
        // The request the detached thread would send, sent here so the test can wait for it.
        v5r::SendWebLogRequest({"127.0.0.1", server.Port(), pairs.TakeRequest()});
    });
    std::string label;
    auto* section = dynamic_cast<Kv::Section*>(
        catalogue_.GetBook(static_cast<std::size_t>(state_.bookIndex))->GetSection(0));
    ASSERT_NE(section, nullptr);
    // The expected label is read from the section's document, so the test does not depend on how
    // the sample file numbers its pages.
    section->GetDocument(false)->GetPageLabel(0, label);
    const std::string hash = Kv::ViewPlace::MachineHash();

    // The three calls give three shapes of record. Type 0 sends the label of page 0,
    // kPageIndexType sends page=3 for the 3 passed in, and kWithoutPlaceType leaves out book,
    // section and page. Heading, bns and count appear only where the call gave them a value: the
    // count of 2 is sent, a count of 0 is not.
    log.Send(0, 0, "", "", 0);
    log.Send(3, PageViewLog::kPageIndexType, "Plumbers & Heating", "", 2);
    log.Send(0, PageViewLog::kWithoutPlaceType, "", "b n s", 0);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(hosts, std::vector<std::string>(3, "127.0.0.1:80"));
    const std::string place = "book=yel26&bookid=yel&section=Listings&section_type=" +
                              std::to_string(section->GetSectionType());
    EXPECT_EQ(requests[0].target,
              "/get_page_info.asp?" + place + "&page=" + label + "&type=0&uhash=" + hash);
    // The first '&' of a pair is the log host's '@'; the rest is percent-encoded.
    EXPECT_EQ(requests[1].target, "/get_page_info.asp?" + place + "&page=3&type=9&uhash=" + hash +
                                      "&heading=Plumbers%20%40%20Heating&count=2");
    EXPECT_EQ(requests[2].target, "/get_page_info.asp?type=10&uhash=" + hash + "&bns=b%20n%20s");
}

// The shown section's file changed while it was open so that it no longer reads: the record
// of a page shown goes without the page's label, and the report never throws.
TEST(PageViewLog, ASectionFileThatNoLongerReadsLeavesTheLabelOutAndNeverThrows) {
    v5r::Factory_for_Windows platform;
    varolis::testing::ScratchDir dir;
    // The test resizes a PDF, so it works on a copy and leaves the sample files as the other tests
    // expect them.
    fs::copy(fs::path(VAROLIS_SAMPLE_DIR) / "books", dir / "books", fs::copy_options::recursive);
    Kv::Archive catalogue((dir / "books" / "_BKSINST.KVA").string(), false);
    Kv::StateItem state;
    bool found = false;
    state.catalogue = &catalogue;
    state.bookIndex = static_cast<std::int32_t>(catalogue.FindBookByCode("yel", 26, found));
    ASSERT_TRUE(found);
    state.sectionIndex = 0;
    Kv::StateItem::SetCurrent(&state);
    auto* section = dynamic_cast<Kv::Section*>(
        catalogue.GetBook(static_cast<std::size_t>(state.bookIndex))->GetSection(0));
    ASSERT_NE(section, nullptr);
    // Page 3 must exist, or the empty label below could come from an index out of range. The call
    // also opens the document before its file changes.
    ASSERT_GT(section->GetDocument(false)->GetPageCount(), 3);
    // Grown with zeros: its cross-reference table is no longer at its end.
    fs::resize_file(dir / "books" / "yel26" / "yellow" / "yellow.pdf", 700000);
    std::vector<Sent> sent;
    EXPECT_NO_THROW(Capturing(sent).Send(3, 0, "", "", 0));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].request.find("&section=Listings&"), std::string::npos) << sent[0].request;
    // The page pair stays in the request with nothing after the equals sign; it is emptied, not
    // dropped.
    EXPECT_NE(sent[0].request.find("&page=&type=0&"), std::string::npos) << sent[0].request;
}

TEST_F(OnScreen, NothingIsSentWhenLoggingIsOff) {
    // Built from a title and a version, without the Detail lines that switch logging on in the
    // catalogue of the stalled-host test.
    Kv::Archive quiet("Quiet", v5r::Version("4.0.0"));
    state_.catalogue = &quiet;
    Kv::StateItem::SetCurrent(&state_);
    std::vector<Sent> sent;
    // A heading and a count are passed, so there would be something to report if logging were on.
    Capturing(sent).Send(0, 0, "heading", "", 1);
    EXPECT_TRUE(sent.empty());
}

TEST(PageViewLog, AStalledLogHostNeverHoldsUpTheReader) {
    std::promise<std::string> arrived;
    std::promise<void> release;
    // The handler captures its own copy of this future, and a plain std::future cannot be copied.
    std::shared_future<void> released = release.get_future().share();
    varolis::testing::InProcessHttpServer server(
        [&arrived, released](const varolis::testing::HttpRequest& request,
                             varolis::testing::HttpConnection& connection) {
            // A promise takes a value once and throws on a second, so this handler is good for a
            // single request.
            arrived.set_value(request.target);
            released.wait();
            connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            connection.Close();
        });
    varolis::testing::ScratchDir dir;
    // The Detail lines turn logging on and name this test's server as the log host. Its port is
    // known only once the server exists, so the server is made before the catalogue file.
    dir.Write("_bksinst.kva", varolis::testing::CatalogueOf(0) + "** Detail **\r\nON\r\n" +
                                  "127.0.0.1:" + std::to_string(server.Port()) + "\r\n");
    Kv::Archive catalogue((dir / "_bksinst.kva").string(), false);
    Kv::StateItem state;
    state.catalogue = &catalogue;
    Kv::StateItem::SetCurrent(&state);
    // Sent on its own thread: Send comes back while the host holds the request unanswered.
    PageViewLog().Send(0, PageViewLog::kWithoutPlaceType, "h", "", 0);
    // Waits for the request to arrive. Send has already returned here although the answer is still
    // held back; had it waited for the answer, the test would hang, since release is set only
    // afterwards.
    EXPECT_EQ(arrived.get_future().get(),
              "/get_page_info.asp?type=10&uhash=" + Kv::ViewPlace::MachineHash() + "&heading=h");
    // Lets the handler answer and close. The server is destroyed before the promise, so without
    // this step the handler would still be waiting while its server goes away.
    release.set_value();
}

TEST(PageViewLog, OnlyAPlainHostOrAWebUrlNamesTheLogHost) {
    struct Case {
        const char* text;
        bool used;
        const char* host;
        std::int32_t port;
    };
    // Without a port the answer is 80, the scheme may be in capitals, and a lone slash at the end
    // is dropped. Other schemes, a path with a query, a name before an @ and an empty text are
    // refused, as are ports outside 1 to 65535, here 0 and 99999.
    const Case cases[] = {
        {"logs.example.com", true, "logs.example.com", 80},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"http://logs.example.com/", true, "logs.example.com", 80},
        {"HTTPS://logs.example.com:8443", true, "logs.example.com", 8443},
        {"file://logs.example.com", false, "", 0},
        {"ftp://logs.example.com", false, "", 0},
        {"logs.example.com/evil?x=", false, "", 0},
        {"evil.com@logs.example.com", false, "", 0},
        {"logs.example.com:0", false, "", 0},
        {"logs.example.com:99999", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        std::int32_t port = 0;
        EXPECT_EQ(PageViewLog::ParseLogHost(c.text, host, port), c.used) << c.text;
        // Host and port are compared only for accepted texts.
        if (!c.used) continue;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST_F(OnScreen, WrappedLinksCarryTheLinkAndThePlace) {
    Show("yel", 0, 0);
    const std::string tail =
        "&islogo=false&deliverym=DOWNLOAD&product=cdrom&isonlinebook=false"
        "&uhash=" +
        Kv::ViewPlace::MachineHash();
    // Inside the wrapped link the blank becomes %20, the & becomes ^ and the # becomes %23, so
    // x=1&y=2#top arrives as x=1^y=2%23top. A plain & would end the url value and start a new pair
    // of the redirector's own query, and a plain # would cut off the pairs after it.
    EXPECT_EQ(LinkWrapper::Wrap("http://example.com/a b?x=1&y=2#top", true, false),
              "http://127.0.0.1/redirect??url=http://example.com/a%20b?x=1^y=2%23top"
              "&company=MORVANT&bookid=yel&section=Listings&isbanner=true" +
                  tail);
}

TEST_F(OnScreen, BannerAndLogoImagesLeadThroughTheRedirector) {
    Show("yel", 0, 0);
    const std::string link = "http://example.com/ferry?day=mon&time=9";
    auto banner = std::make_shared<Kv::Image>("f.gif", "f.gif", link,
                                              std::array<std::uint8_t, 3>{0, 0, 0}, true);
    auto logo = std::make_shared<Kv::Image>("l.gif", "l.gif", link,
                                            std::array<std::uint8_t, 3>{0, 0, 0}, true);
    // The two images differ only in file name until this banner of kind "logo" is built around the
    // second. It has to exist before MakeHtmlPage is called, because the page of that image is
    // expected to say islogo=true.
    Kv::Banner logoBanner("logo", logo, link, 0, "", 0);
    const std::string wrapped =
        "<a href=\"http://127.0.0.1/redirect??url=http://example.com/ferry?day=mon^time=9"
        "&company=MORVANT&bookid=yel&section=Listings&isbanner=true&islogo=";
    EXPECT_NE(banner->MakeHtmlPage("f.gif").find(wrapped + "false&"), std::string::npos)
        << banner->MakeHtmlPage("f.gif");
    EXPECT_NE(logo->MakeHtmlPage("l.gif").find(wrapped + "true&"), std::string::npos);
}

TEST_F(OnScreen, WrappingKeepsMailAndAppLinksAndNamesTheSection) {
    struct Case {
        const char* book;
        std::int32_t section;
        const char* link;
        const char* expected;  // the whole answer, or a part of it
        bool whole;
    };
    // Mail and app links come back whole, with only their blanks escaped and no redirector in
    // front. Web links are searched for one part. In the last case the quote and angle brackets
    // must be escaped, since a bare quote would end the href attribute that such a link is placed
    // in.
    const Case cases[] = {
        {"yel", 0, "mailto:a b@example.com", "mailto:a%20b@example.com", true},
        {"yel", 0, "app:open 3", "app:open%203", true},
        {"yel", 2, "http://example.com/", "&section=Front_Matter&", false},
        {"COM", 2, "http://example.com/", "&section=Guide_Chapters&", false},
        // A place past the book's sections names none.
        {"COM", 9, "http://example.com/", "&bookid=COM&section=no_sections&", false},
        {"yel", 0, "http://example.com/\"><script>+",
         "?url=http://example.com/%22%3E%3Cscript%3E%2B&", false},
    };
    for (const Case& c : cases) {
        // The cases switch between books and sections, so the place is set anew before each link
        // is wrapped.
        Show(c.book, c.section, 0);
        const std::string wrapped = LinkWrapper::Wrap(c.link, false, false);
        if (c.whole) {
            EXPECT_EQ(wrapped, c.expected) << c.link;
        } else {
            EXPECT_NE(wrapped.find(c.expected), std::string::npos) << c.link << " -> " << wrapped;
        }
    }
    EXPECT_EQ(LinkWrapper::EscapeBlanks("a b c"), "a%20b%20c");
}

}  // namespace
