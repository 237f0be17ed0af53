// The popular-headings fragment reader on arbitrary bytes: the cells read, the icon paths it
// would copy, and the page text it writes, which never holds markup of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "export/PopularHeadingsExport.h"

namespace {

using Kv::PopularHeadingsExport;

void Require(bool condition) {
    if (!condition) std::abort();
}

// An icon path is a plain relative path (where it leads, IconFile settles against the book's
// folder on disk).
void CheckIconPath(const std::string& path) {
    if (!PopularHeadingsExport::IsIconPath(path)) return;
    Require(!path.empty() && path.front() != '/');
    Require(path.find_first_of("\\:?#%") == std::string::npos);
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '/');) Require(!step.empty());
}

void CheckPageText(const std::string& text) {
    const std::string page = PopularHeadingsExport::PageText(text);
    Require(page.find_first_of("<>\"'") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fragment(reinterpret_cast<const char*>(data), size);
    const std::vector<PopularHeadingsExport::Cell> cells =
        PopularHeadingsExport::ReadCells(fragment);
    Require(cells.size() <= size / 4);
    for (const PopularHeadingsExport::Cell& cell : cells) {
        CheckIconPath(cell.icon);
        CheckPageText(cell.text);
    }
    CheckIconPath(fragment);
    CheckPageText(fragment);
    return 0;
}
