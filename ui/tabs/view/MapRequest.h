#pragma once
// The web-map link of an address typed into a map pane, composed from the map link template
// (string 208), and what to tell the user when the address is not enough. Every value goes
// into the link percent-encoded (a blank as '+'), never as part of a format; a template that is
// not an http or https address makes no link.

#include <string>

namespace Tabs::View {

struct MapAddress {
    std::string address;
    std::string city;
    // State (US) or province (Canada).
    std::string region;
    // Zip code (US) or postal code (Canada).
    std::string postal;
    // The four-digit zip extension (US only).
    std::string extension;
};

struct MapRequest {
    // Empty when nothing is to be opened.
    std::string link;
    // The message line's string (109 or 110), 0 for none.
    int message = 0;
    // The control to give the focus to, 0 for none.
    int focus = 0;
    // A Canadian postal code that is not six characters once cleaned (string 330).
    bool postalRefused = false;

    static constexpr int kAskState = 109;
    static constexpr int kAskCity = 110;
    static constexpr int kPostalRefused = 330;
    // The boxes the focus goes to.
    static constexpr int kCityBox = 1051;
    static constexpr int kRegionBox = 1050;
    static constexpr int kPostalBox = 1018;

    // The US form: "%s" places when the template has them, else the "*TOKEN*" places.
    static MapRequest ForUs(const std::string& pattern, const MapAddress& address);
    // The Canadian form: "*TOKEN*" places when the template has "*ADDRESS*" or "*CITY*", else
    // the "%s" places.
    static MapRequest ForCanada(const std::string& pattern, const MapAddress& address);
    // An http:// or https:// template (scheme in any case).
    static bool IsWebTemplate(const std::string& pattern);
};

}  // namespace Tabs::View
