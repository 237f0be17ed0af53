// The program's command line on arbitrary bytes, split at NUL into arguments: every switch
// value and framework argument comes from an argument given, and a catalogue path always
// names a catalogue file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/app/CommandLine.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool EndsWithCatalogue(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".kva";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end = text.find('\0'); end != std::string::npos;
         end = text.find('\0', start)) {
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    arguments.push_back(text.substr(start));
    const KvCommandLine line = KvCommandLine::Parse(arguments);
    if (line.path) Require(EndsWithCatalogue(*line.path));
    Require(line.framework.size() <= arguments.size());
    for (const std::string& argument : arguments) {
        Require(EndsWithCatalogue(KvCommandLine::CataloguePathOf(argument)));
    }
    return 0;
}
