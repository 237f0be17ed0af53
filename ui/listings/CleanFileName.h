#pragma once
// File and page names made from titles and typed names. CleanFileName replaces each of
// ? \ / : * " < > | by '-'; FileNameInFolder then makes sure the cleaned name is one path
// component that stays in its folder, so a title such as "../x" or "a\b" can never write
// outside the folder the user chose.

#include <filesystem>
#include <string>

void CleanFileName(std::string& text);

// Whether the cleaned name is one path component that names a file: not "", "." or "..".
bool IsFileName(std::string name);

// The cleaned name as a path inside the folder. Throws V5R_EXCEPTION "Not a file name: " with
// the name when nothing usable is left (see IsFileName); callers that take a typed name check
// it with IsFileName first and tell the user.
std::filesystem::path FileNameInFolder(const std::filesystem::path& folder, std::string name);
