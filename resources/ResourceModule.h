#pragma once
// The program's resource module: the string table, bitmaps, cursors, dialog descriptions (XRC)
// and menus by number. The built-in copy is compiled into the program and is enough to run; a
// folder "extres" beside the program overrides it entry by entry:
//   extres/strings.txt        number<TAB>text lines, UTF-8 (\n, \t and \\ escaped)
//   extres/bitmaps/<n>.png    bitmaps
//   extres/cursors/<n>.png    cursors (numbered apart from the bitmaps)
//   extres/dialogs/IDD_<n>.xrc, extres/menus/IDR_<n>.xrc
// An override entry that is missing falls back to the built-in one; one that is damaged (a
// malformed string line, text that is not UTF-8, a bitmap that is not a PNG file) falls back
// too, with a line in the support log.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Kv {

class ResourceModule {
public:
    // The built-in copy alone.
    ResourceModule();
    // The built-in copy under the overrides of the folder (absent: none).
    explicit ResourceModule(const std::filesystem::path& overrideFolder);

    bool HasOverrides() const { return !overrideFolder_.empty(); }
    const std::filesystem::path& OverrideFolder() const { return overrideFolder_; }

    std::optional<std::string> GetString(int id) const;
    // PNG file bytes.
    std::optional<std::string> GetBitmap(int id) const;
    // PNG file bytes of a cursor's picture.
    std::optional<std::string> GetCursor(int id) const;
    // XRC text of dialog IDD_<id>, from the override folder unless builtinOnly.
    std::optional<std::string> GetDialog(int id, bool builtinOnly = false) const;
    // XRC text of menu IDR_<id>, from the override folder unless builtinOnly.
    std::optional<std::string> GetMenu(int id, bool builtinOnly = false) const;

    // Parses a string table; damaged lines are logged with the source's name and skipped.
    static std::map<int, std::string> ParseStringTable(std::string_view text,
                                                       std::string_view sourceName);

private:
    std::optional<std::string> GetFile(const std::string& name, bool builtinOnly,
                                       bool (*valid)(std::string_view)) const;

    std::filesystem::path overrideFolder_;
    std::map<int, std::string> builtinStrings_;
    std::map<int, std::string> overrideStrings_;
};

}  // namespace Kv
