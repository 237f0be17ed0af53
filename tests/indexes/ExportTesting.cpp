/*
 * Compares what an index export wrote with a checked-in file, byte for byte, or rewrites that file
 * when the environment asks for it. The folder of expected files is found from the source tree, so
 * tests do not depend on the working directory.
 */
#include "tests/indexes/ExportTesting.h"

#include <cstdlib>
#include <fstream>

#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

namespace {

std::filesystem::path ExpectedFolder() { return SourceDir() / "tests" / "indexes" / "expected"; }

}  // namespace

std::string ExpectedExport(const std::string& name) {
    return ScratchDir::Read(ExpectedFolder() / name);
}

void ExpectExportAsExpected(const std::filesystem::path& file, const std::string& expected) {
    // A failed assertion leaves this helper but not the calling test, which runs on.
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string written = ScratchDir::Read(file);
    // Being set is enough, even to an empty value; the comparison is then skipped.
    if (std::getenv("VAROLIS_UPDATE_EXPECTED")) {
        std::ofstream(ExpectedFolder() / expected, std::ios::binary) << written;
        return;
    }
    EXPECT_EQ(written, ExpectedExport(expected)) << file << " against " << expected;
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace varolis::testing
