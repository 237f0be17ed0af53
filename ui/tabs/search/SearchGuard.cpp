/*
 * Runs search callbacks and turns their exceptions into a false result. Run also resets the
 * results line and reports at once, while Look puts its message off until the event loop runs
 * again. Exceptions not derived from std::exception pass through both.
 */
#include "ui/tabs/search/SearchGuard.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <exception>
#include <string>

#include "support/core/V5R_Exception.h"
#include "ui/tabs/search/ResultsLine.h"
#include "ui/view/ViewFailureTexts.h"

namespace Tabs {

bool SearchGuard::Run(ResultsLine& results, const std::function<void()>& search) {
    std::string failure;
    {
        // The inner block ends the wait cursor before the message box opens.
        wxBusyCursor wait;
        try {
            search();
            return true;
        } catch (const v5r::V5R_INTERRUPT_EXCEPTION&) {
            results.Idle();
            return false;
        } catch (const std::exception&) {
            failure = FailureText(std::current_exception(), nullptr);
        }
    }
    results.Idle();
    ResultsLine::Tell(failure);
    return false;
}

bool SearchGuard::Look(const std::function<void()>& lookup) {
    try {
        lookup();
        return true;
    } catch (const v5r::V5R_INTERRUPT_EXCEPTION&) {
        return false;
    } catch (const std::exception&) {
        if (wxTheApp) {
            // The text is built now, while the exception is still current, and the callback keeps
            // its own copy.
            wxTheApp->CallAfter([text = FailureText(std::current_exception(), nullptr)] {
                ResultsLine::Tell(text);
            });
        }
        return false;
    }
}

}  // namespace Tabs
