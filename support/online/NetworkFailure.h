#pragma once
// How the HTTP layer ends the program when the network or a server fails.
//
// The program has always ended on such failures rather than show pages with holes in them.
// The library does not end the process itself: it reports the failure to a handler that the
// application installs, which shows the message, saves the user's notes and settings and exits.
// Without a handler (tests, tools), or when the handler returns, the failure is thrown as
// V5R_EXCEPTION with the same message. A thread whose reads were abandoned (it holds a thrown
// platform::inet::CancelSwitch) throws its failures without handing them to the handler.

#include <functional>
#include <string>

namespace v5r {

enum class NetworkFailureKind {
    ServerError,              // an unexpected reply status; the message holds the reply headers
    TimedOut,                 // the server did not answer in time and the user chose not to retry
    TransferError,            // the connection failed or broke during a request
    AuthenticationCancelled,  // the server or proxy wanted credentials and none were given
    Cancelled,                // the window cancelled the reads under way
};

struct NetworkFailureHandler {
    // Shows the message and ends the program.
    std::function<void(NetworkFailureKind kind, const std::string& message)> end;
    // Asks the user whether to send a timed-out request again.
    std::function<bool(const std::string& message)> askRetry;
};

void SetNetworkFailureHandler(NetworkFailureHandler handler);

// Hands the failure to the application's handler, then throws it.
[[noreturn]] void EndOnNetworkFailure(NetworkFailureKind kind, const std::string& message);

// True when the user wants a timed-out request sent again; false without a handler and on a
// thread whose reads were abandoned.
bool AskRetryOnTimeOut(const std::string& message);

}  // namespace v5r
