#pragma once
// Runs a pane's search under the wait cursor and restores the pane when the search ends by
// an exception: Escape held during an index search (v5r::V5R_INTERRUPT_EXCEPTION) puts the
// results line back to "Results:" and says nothing more; any other failure does the same and
// shows its text in the message box. Either way the pane stays usable for the next search.

#include <functional>

namespace Tabs {

class ResultsLine;

class SearchGuard {
public:
    // True when the search ran to its end.
    static bool Run(ResultsLine& results, const std::function<void()>& search);
};

}  // namespace Tabs
