#pragma once
// What becomes of an assertion that fails inside the toolkit. Left to itself the toolkit shows
// a developer's dialog with a backtrace and a Stop button, which a user must never see: the
// program writes the assertion to its error output and goes on, in every build. The tests
// that run the program stop it there instead, so that the test fails: they ask for it with
// VAROLIS_STOP_ON_TOOLKIT_ASSERTIONS=1 in its environment.

namespace ToolkitAssertions {

enum class Outcome { kLog, kStop };

// The outcome the environment asks for: kStop when VAROLIS_STOP_ON_TOOLKIT_ASSERTIONS is "1",
// else kLog.
Outcome Asked();

// Makes every toolkit assertion from now on take the outcome.
void Install(Outcome outcome);

}  // namespace ToolkitAssertions
