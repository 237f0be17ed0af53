#include "tests/testing/ScratchDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace varolis::testing {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varolis-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("ScratchDir: mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // A file that vanishes under the walk (a cache trimming itself) ends it with an error: the
    // walk goes again over what is left. Nothing is thrown from here.
    for (int walk = 0; walk < 3; ++walk) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        if (!ec) return;
    }
}

std::filesystem::path ScratchDir::Write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("ScratchDir: cannot write " + file.string());
    return file;
}

std::string ScratchDir::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("ScratchDir: cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The environment overrides the folders the build found.
static std::filesystem::path FromEnv(const char* name, const char* builtIn) {
    const char* value = std::getenv(name);
    return std::filesystem::path(value && *value ? value : builtIn);
}

std::filesystem::path CorpusDir() {
    return FromEnv("VAROLIS_CORPUS_DIR", VAROLIS_BUILT_IN_CORPUS_DIR);
}
std::filesystem::path SourceDir() {
    return FromEnv("VAROLIS_SOURCE_DIR", VAROLIS_BUILT_IN_SOURCE_DIR);
}

}  // namespace varolis::testing
