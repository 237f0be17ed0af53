/*
 * Sends failed toolkit assertions to the program's error output and, on request, ends the process
 * there. Asked turns the environment into an outcome, and Install gives the toolkit the matching
 * handler. Both handlers write the same line first and differ only in whether the program goes on.
 */
#include "ui/app/ToolkitAssertions.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ToolkitAssertions {

namespace {

void Write(const wxString& file, int line, const wxString& function, const wxString& condition,
           const wxString& message) {
    std::fprintf(stderr, "Toolkit assertion failed in %s (%s:%d): %s %s\n",
                 function.utf8_string().c_str(), file.utf8_string().c_str(), line,
                 condition.utf8_string().c_str(), message.utf8_string().c_str());
    std::fflush(stderr);
}

void Log(const wxString& file, int line, const wxString& function, const wxString& condition,
         const wxString& message) {
    Write(file, line, function, condition, message);
}

void Stop(const wxString& file, int line, const wxString& function, const wxString& condition,
          const wxString& message) {
    // The line is written and flushed before the abort, which does not promise to flush open
    // streams.
    Write(file, line, function, condition, message);
    std::abort();
}

}  // namespace

Outcome Asked() {
    const char* stop = std::getenv("VAROLIS_STOP_ON_TOOLKIT_ASSERTIONS");
    return stop && std::string_view(stop) == "1" ? Outcome::kStop : Outcome::kLog;
}

void Install(Outcome outcome) { wxSetAssertHandler(outcome == Outcome::kStop ? Stop : Log); }

}  // namespace ToolkitAssertions
