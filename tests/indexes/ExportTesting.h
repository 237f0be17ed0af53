#pragma once
// Helpers of the index export tests: the expected files under tests/indexes/expected and the
// files an export left in its folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace varolis::testing {

// The checked-in expected export file.
std::string ExpectedExport(const std::string& name);

// Compares an export file with its expected file. With VAROLIS_UPDATE_EXPECTED set in the
// environment the expected file is written from the export instead (to refresh it after a
// deliberate change of the format; review the difference before committing it).
void ExpectExportAsExpected(const std::filesystem::path& file, const std::string& expected);

// The names of the files in a folder.
std::set<std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace varolis::testing
