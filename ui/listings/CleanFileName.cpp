/*
 * Makes one path component out of free text by swapping characters one for one, then rejects what
 * is still no file name.
 */
#include "ui/listings/CleanFileName.h"

#include <algorithm>
#include <string_view>

#include "support/core/V5R_Exception.h"

void CleanFileName(std::string& text) {
    constexpr std::string_view kRefused = "?\\/:*\"<>|";
    std::replace_if(
        text.begin(), text.end(),
        [kRefused](char c) { return kRefused.find(c) != std::string_view::npos; }, '-');
}

bool IsFileName(std::string name) {
    CleanFileName(name);
    const std::filesystem::path component(name);
    return !name.empty() && name != "." && name != ".." && !component.has_parent_path() &&
           component.filename() == component;
}

std::filesystem::path FileNameInFolder(const std::filesystem::path& folder, std::string name) {
    CleanFileName(name);
    // Cleaning leaves ".." unchanged, so the swap alone would not keep the path inside the folder.
    if (!IsFileName(name)) throw V5R_EXCEPTION("Not a file name: \"" + name + "\"");
    return folder / name;
}
