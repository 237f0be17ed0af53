/*
 * Builds the address that leads an outside link through the redirector. Wrap escapes the link's
 * blanks, returns mail and "app:" links at that point, and for the others gathers what the current
 * view place tells about book, section and catalogue. The values are collected as name and value
 * pairs and go through QueryValue only when the query is joined, so a value added to the list is
 * encoded without further care.
 */
#include "book/sections/LinkWrapper.h"

#include <utility>
#include <vector>

#include "book/Archive.h"
#include "book/sections/Section.h"
#include "book/sections/ViewPlace.h"
#include "support/core/Ascii.h"

namespace Kv {

namespace {

std::string ReplaceAll(std::string text, char from, const char* to) {
    std::string out;
    for (char c : text) {
        if (c == from) {
            out += to;
        } else {
            out += c;
        }
    }
    return out;
}

// Blanks as '_' and every character that could end the query, split it, or not belong in a
// URL as a percent escape; '%' stays, so the link's own escapes pass through.
std::string QueryValue(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        // A plain char may be signed. Without this step a byte such as 0xE9 could be negative,
        // slip past the range test and index kHex below zero; as an unsigned value it becomes
        // "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            out += '_';
            continue;
        }
        const bool unsafe = byte < 0x20 || byte >= 0x7F || c == '"' || c == '#' || c == '&' ||
                            c == '+' || c == '<' || c == '>' || c == '\\' || c == '`' || c == '{' ||
                            c == '}' || c == '|';
        if (!unsafe) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

bool IsWebUrl(const std::string& text) {
    const std::string upper = v5r::AsciiUpperCopy(text.substr(0, 8));
    return upper.starts_with("HTTP://") || upper.starts_with("HTTPS://");
}

}  // namespace

std::string LinkWrapper::EscapeBlanks(const std::string& link) {
    return ReplaceAll(link, ' ', "%20");
}

std::string LinkWrapper::Wrap(const std::string& link, bool banner, bool logo) {
    const std::string escaped = EscapeBlanks(link);
    if (escaped.starts_with("mailto:") || escaped.starts_with("app:")) return escaped;
    const ViewPlace place = ViewPlace::Current();
    std::string sectionName = "no_sections";
    // The placeholder name stays when there is no book, the book has no sections or no section is
    // current.
    if (place.book && place.book->GetSectionCount() > 0 && place.section) {
        sectionName = place.section->GetName();
    }
    const char* const truth[] = {"false", "true"};
    const std::vector<std::pair<const char*, std::string>> values = {
        {"?url=", ReplaceAll(escaped, '&', "^")},
        {"&company=", place.book ? place.book->GetCompanyCode() : std::string()},
        {"&bookid=", place.book ? place.book->GetCode() : std::string()},
        {"&section=", sectionName},
        {"&isbanner=", truth[banner]},
        {"&islogo=", truth[logo]},
        {"&deliverym=", place.catalogue ? place.catalogue->GetDeliveryMethod() : std::string()},
        {"&product=", Archive::IsMainArchiveOfficial() ? "online" : "cdrom"},
        {"&isonlinebook=", truth[place.catalogue && place.catalogue->IsOfficial()]},
        {"&uhash=", ViewPlace::MachineHash()},
    };
    std::string query;
    // The names carry their own '?' and '&', so the list order is the query order and the "?url="
    // pair has to stay first.
    for (const auto& [name, value] : values) query += name + QueryValue(value);
    const std::string base = place.catalogue ? place.catalogue->GetUrlWrapperBase() : "";
    return (IsWebUrl(base) ? base : std::string(kBuiltInRedirector)) + query;
}

}  // namespace Kv
