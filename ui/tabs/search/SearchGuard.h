#pragma once
// Runs a pane's search under the wait cursor and restores the pane when the search ends by
// an exception: Escape held during an index search (v5r::V5R_INTERRUPT_EXCEPTION) puts the
// results line back to "Results:" and says nothing more; any other failure does the same and
// tells it in the message box, a file's fault by its own text, anything else in the program's
// words (FailureText), never an exception's text. Either way the pane stays usable for the next
// search.
// Lookups in an index that the user did not send as a search go through Look.

#include <functional>

namespace Tabs {

class ResultsLine;

class SearchGuard {
public:
    // True when the search ran to its end.
    static bool Run(ResultsLine& results, const std::function<void()>& search);
    // Runs a lookup in an index that is no search of the user's: a pane filling its list, a
    // click on an entry, a bookmark finding its page. An index that fails is told in the
    // message box once the work under way is done (the lookup may run while its pane is being
    // made), and what the lookup made so far stays; false then.
    static bool Look(const std::function<void()>& lookup);
};

}  // namespace Tabs
