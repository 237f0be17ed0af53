#pragma once
// A private folder for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace varolis::testing {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes bytes to a file under the folder and answers its full path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
    // Reads a whole file as bytes.
    static std::string Read(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
};

// Folder of the shared real-world corpus (VAROLIS_CORPUS_DIR), empty when unknown.
std::filesystem::path CorpusDir();
// Folder of the project's sources (VAROLIS_SOURCE_DIR).
std::filesystem::path SourceDir();

}  // namespace varolis::testing
