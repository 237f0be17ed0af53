#pragma once
// What becomes of an assertion that fails inside the toolkit. Left to itself the toolkit shows
// a developer's dialog with a backtrace and a Stop button, which a user must never see: the
// program writes the assertion to its error output and goes on. A build made with the tests
// writes it and stops, so that a test running the program fails on it.

namespace ToolkitAssertions {

enum class Outcome { kLog, kStop };

// The outcome this build gives an assertion.
Outcome OfThisBuild();

// Makes every toolkit assertion from now on take the outcome.
void Install(Outcome outcome);

}  // namespace ToolkitAssertions
