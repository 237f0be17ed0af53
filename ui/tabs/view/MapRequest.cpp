/*
 * Turns a typed address and a link template into either a link to open or the message and focus
 * that ask for what is missing. Both country forms first check that the address suffices, then
 * that the template is a web address, and only then fill it in, by "%s" places or by named tokens.
 * A template that is not a web address leaves the request with neither link nor message.
 */
#include "ui/tabs/view/MapRequest.h"

#include <algorithm>

#include "support/core/StringUtils.h"
#include "ui/listings/LinkTemplate.h"

namespace Tabs::View {

namespace {

std::string Encoded(const std::string& value) { return LinkTemplate::Encode(value, true); }

// Without a zip or postal code, a city and a state are needed; the first missing one is asked
// for, the city when both are.
bool AskForMissing(const MapAddress& address, MapRequest& request) {
    if (!address.postal.empty()) return false;
    if (!address.region.empty() && !address.city.empty()) return false;
    // False when both are missing, so the city is asked for first and the state on the next try.
    const bool askState = address.region.empty() && !address.city.empty();
    request.message = askState ? MapRequest::kAskState : MapRequest::kAskCity;
    request.focus = askState ? MapRequest::kRegionBox : MapRequest::kCityBox;
    return true;
}

// Drops hyphens and blanks only: "A1B-2C3" and "A1B 2C3" both become "A1B2C3", while any other
// character stays and counts towards the length.
std::string CleanPostalCode(const std::string& postal) {
    std::string cleaned;
    for (char c : postal) {
        if (c != '-' && c != ' ') cleaned += c;
    }
    return cleaned;
}

std::string PlacesLink(const std::string& pattern, const MapAddress& a) {
    return LinkTemplate::FillPlaces(pattern, {a.address, a.city, a.region, a.postal}, true);
}

}  // namespace

bool MapRequest::IsWebTemplate(const std::string& pattern) {
    return v5r::StartsWithNoCase(pattern, "http://") || v5r::StartsWithNoCase(pattern, "https://");
}

MapRequest MapRequest::ForUs(const std::string& pattern, const MapAddress& a) {
    MapRequest request;
    if (AskForMissing(a, request) || !IsWebTemplate(pattern)) return request;
    if (pattern.find("%s") != std::string::npos) {
        request.link = PlacesLink(pattern, a);
        if (a.postal.empty()) return request;
        // The zip key comes again at the end, this time with the extension.
        request.link += "&zip=" + Encoded(a.postal);
        // Zip 12345 with extension 6789 ends the link in "&zip=12345-6789". The values are encoded
        // here because they are appended after the template is filled.
        if (!a.extension.empty()) request.link += "-" + Encoded(a.extension);
        return request;
    }
    // The hyphen travels with the value, so a template joining *ZIP* and *EXZIP* gives 12345-6789,
    // or plain 12345 when no extension was typed.
    const std::string extension = a.extension.empty() ? std::string() : "-" + a.extension;
    request.link = LinkTemplate::FillTokens(pattern, {{"*ADDRESS*", a.address},
                                                      {"*STATE*", a.region},
                                                      {"*PROVINCE*", a.region},
                                                      {"*CITY*", a.city},
                                                      {"*ZIP*", a.postal},
                                                      {"*EXZIP*", extension},
                                                      {"*POSTALCODE*", a.postal}});
    return request;
}

MapRequest MapRequest::ForCanada(const std::string& pattern, const MapAddress& a) {
    MapRequest request;
    if (AskForMissing(a, request) || !IsWebTemplate(pattern)) return request;
    const bool tokens = pattern.find("*ADDRESS*") != std::string::npos ||
                        pattern.find("*CITY*") != std::string::npos;
    // The "%s" form takes the postal code as typed; the cleaning and length check below serve the
    // tokens alone.
    if (!tokens) {
        request.link = PlacesLink(pattern, a);
        return request;
    }
    const std::string postal = CleanPostalCode(a.postal);
    if (!postal.empty() && postal.size() != 6) {
        request.postalRefused = true;
        request.focus = kPostalBox;
        return request;
    }
    const std::string first = postal.substr(0, std::min<std::size_t>(3, postal.size()));
    // "A1B2C3" splits into "A1B" and "2C3". Only an empty or six-character code gets here, and
    // substr(3) would throw on the empty one, hence the size test.
    const std::string last = postal.size() > 3 ? postal.substr(3) : std::string();
    request.link = LinkTemplate::FillTokens(pattern, {{"*ADDRESS*", a.address},
                                                      {"*STATE*", a.region},
                                                      {"*PROVINCE*", a.region},
                                                      {"*CITY*", a.city},
                                                      {"*ZIP*", postal},
                                                      {"*POSTALCODE*", postal},
                                                      {"*POSTAL1*", first},
                                                      {"*POSTAL2*", last}});
    return request;
}

}  // namespace Tabs::View
