#pragma once
// Messages the program tells, caught as a user would answer them.

#include <string>
#include <vector>

namespace varolis::testing {

// The next message, a toolkit message box or the program's, answered with OK; its text kept in
// told. A dialog of another kind is kept by its title, so a dialog that should not have opened
// is seen.
void CatchMessage(std::vector<std::string>& told);

}  // namespace varolis::testing
