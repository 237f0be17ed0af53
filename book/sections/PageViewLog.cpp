/*
 * Builds a record of name and value pairs about what the reader is looking at and passes it to a
 * sender. Send asks the current view place for the catalogue, checks that logging is on and that
 * the host line parses, then fills pairs_ with the place, the type and the optional values.
 * ParseLogHost stands apart from this state and can be used without an object.
 */
#include "book/sections/PageViewLog.h"

#include <charconv>
#include <memory>

#include "book/Archive.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "book/sections/ViewPlace.h"
#include "support/core/Ascii.h"

namespace Kv {

namespace {

constexpr std::int32_t kLogPort = 80;

bool IsHostName(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host) {
        // A slash fails here, which is how a host line with a path is refused.
        if (!v5r::IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace

PageViewLog::PageViewLog()
    : sender_([](v5r::WebLogParams& pairs, const std::string& host, std::int32_t port) {
          pairs.Send(host, port);
      }) {}

PageViewLog::PageViewLog(Sender sender) : sender_(std::move(sender)) {}

// Both outputs may be written before the text is refused, so they count only when the answer is
// true.
bool PageViewLog::ParseLogHost(const std::string& text, std::string& host, std::int32_t& port) {
    std::string rest = text;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string name = v5r::AsciiUpperCopy(rest.substr(0, scheme));
        if (name != "HTTP" && name != "HTTPS") return false;
        rest = rest.substr(scheme + 3);
        if (!rest.empty() && rest.back() == '/') rest.pop_back();
    }
    port = kLogPort;
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        const char* first = rest.data() + colon + 1;
        const char* last = rest.data() + rest.size();
        const auto parsed = std::from_chars(first, last, port);
        // The number must reach the end of the text and be a valid port: "log:8080" passes, while
        // "log:", "log:80x" and "log:70000" fail.
        if (parsed.ec != std::errc() || parsed.ptr != last || port <= 0 || port > 65535) {
            return false;
        }
        rest.resize(colon);
    }
    host = rest;
    return IsHostName(host);
}

void PageViewLog::AddNumber(const std::string& name, std::int32_t number) {
    pairs_.Add(name, std::to_string(number));
}

// The label of the section's page. A report never stops what the user did: a section file
// that cannot be read (again) leaves the label empty, and the view that shows the section tells
// what is wrong with the file.
std::string PageViewLog::PageLabel(Section& section, std::int32_t pageIndex) {
    std::string label;
    try {
        if (const std::shared_ptr<Document> document = section.GetDocument(false)) {
            document->GetPageLabel(pageIndex, label);
        }
    } catch (const std::exception&) {
        // Drops anything the call wrote before it threw, so no partial label is sent.
        label.clear();
    }
    return label;
}

// Adds as much of the place as is known: nothing without a book, and only the book's pairs without
// a section.
void PageViewLog::AddPlace(std::int32_t pageIndex, bool pageAsIndex) {
    const ViewPlace place = ViewPlace::Current();
    if (!place.book) return;
    pairs_.Add("book", place.book->GetName());
    pairs_.Add("bookid", place.book->GetCode());
    if (!place.section) return;
    pairs_.Add("section", place.section->GetName());
    AddNumber("section_type", place.section->GetSectionType());
    if (pageAsIndex) return AddNumber("page", pageIndex);
    pairs_.Add("page", PageLabel(*place.section, pageIndex));
}

void PageViewLog::Send(std::int32_t pageIndex, std::int32_t typeCode, const std::string& heading,
                       const std::string& bns, std::int32_t count) {
    Archive* catalogue = ViewPlace::Current().catalogue;
    if (!catalogue || !catalogue->IsPageViewLogOn()) return;
    std::string host;
    std::int32_t port = 0;
    if (!ParseLogHost(catalogue->GetPageViewLogHost(), host, port)) return;
    // Each record starts empty, so no pair of an earlier one is sent again.
    pairs_ = v5r::WebLogParams();
    // Type 10 leaves the place out, type 9 gives the page as its index, and other types give its
    // label.
    if (typeCode != kWithoutPlaceType) AddPlace(pageIndex, typeCode == kPageIndexType);
    AddNumber("type", typeCode);
    pairs_.Add("uhash", ViewPlace::MachineHash());
    // An empty heading, an empty bns and a zero count are left out of the record, not sent as
    // empty values.
    if (!heading.empty()) pairs_.Add("heading", heading);
    if (!bns.empty()) pairs_.Add("bns", bns);
    if (count != 0) AddNumber("count", count);
    sender_(pairs_, host, port);
}

}  // namespace Kv
