/*
 * Builds keyed map files for tests. The records are written as tab-separated lines to a text file,
 * a Python tool turns that into the keyed file, and the result can be opened as an index. The text
 * file stays beside the target in the caller's folder.
 */
#include "tests/indexes/MapFileFixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "indexes/IndexKVMapFile.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

namespace {

// The interpreter behind "python3" on the path, asked once: a version manager's launcher
// costs seconds a start.
const std::string& Python() {
    static const std::string python = [] {
        const ScratchDir dir;
        const std::filesystem::path log = dir / "python.txt";
        // If the question fails or gives no path, the plain command name is used.
        if (RunProgram({"python3", "-c", "import sys; print(sys.executable)"}, log) != 0)
            return std::string("python3");
        std::string path = ScratchDir::Read(log);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        return path.empty() ? std::string("python3") : path;
    }();
    return python;
}

}  // namespace

std::filesystem::path MakeMapFile(const std::filesystem::path& folder, const std::string& name,
                                  const MapRecords& records, MapFileOptions options) {
    const std::filesystem::path input = folder / (name + ".txt");
    {
        // The inner block closes the stream, so all lines are on disk before the tool reads them.
        std::ofstream out(input, std::ios::binary);
        // One line per record, so neither key nor data may contain a line feed.
        for (const auto& [key, data] : records) out << key << '\t' << data << '\n';
    }
    const std::filesystem::path target = folder / name;
    const int status = RunProgram({Python(), (SourceDir() / "tools/make_keyed_file.py").string(),
                                   target.string(), "--version", std::to_string(options.version),
                                   "--flag", std::to_string(options.layout), "--block-size",
                                   std::to_string(options.blockSize), "--input", input.string()});
    // A fatal assertion cannot be used in a function that returns a value, so the path is returned
    // even when the tool failed.
    EXPECT_EQ(status, 0) << "make_keyed_file.py " << target;
    return target;
}

std::unique_ptr<Kv::IndexKVMapFile> MakeMapIndex(const std::filesystem::path& folder,
                                                 const std::string& name, const MapRecords& records,
                                                 std::int32_t roleId, std::int32_t sectionType,
                                                 bool aggregate, MapFileOptions options) {
    const std::filesystem::path file = MakeMapFile(folder, name, records, options);
    return std::make_unique<Kv::IndexKVMapFile>("Names", roleId, sectionType, "enu", file.string(),
                                                name, aggregate);
}

}  // namespace varolis::testing
