#pragma once
// Where a chosen hit takes the main view: the page view is reported first, then the view
// moves to the hit's page inside one view change, and the hit's rectangles (or those of a
// whole group of locations) are outlined on the page in the colour of string 201 once it
// shows.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KvView;

namespace Kv {
class PageLocation;
}

namespace Tabs {

struct PageViewReport {
    // Log types of the panes' hits.
    static constexpr std::int32_t kName = 3;
    static constexpr std::int32_t kFrontMatter = 4;
    static constexpr std::int32_t kCategory = 5;
    static constexpr std::int32_t kPhoneNumber = 11;

    std::int32_t type = kName;
    std::string heading;
    std::string business;
    std::int32_t count = 0;
};

class HitNavigation {
public:
    static constexpr int kOutlineColour = 201;

    // Reports the page view of the location's page.
    static void Report(KvView& view, const Kv::PageLocation& location,
                       const PageViewReport& report);
    // Reports, then moves and outlines the location.
    static void GoTo(KvView& view, const Kv::PageLocation& location, const PageViewReport& report);
    // Moves to the first location of the group, clears the page's outlines, puts the text caret
    // again on its word and outlines every location of the group, inside one view change (no
    // report); then runs shown. A page still to be read is outlined once it shows.
    static void GoToGroup(KvView& view, const std::vector<Kv::PageLocation>& group,
                          std::function<void()> shown = {});
    // Outlines more locations on the shown page, as a facing page's group.
    static void Outline(KvView& view, const std::vector<Kv::PageLocation>& group);
};

}  // namespace Tabs
