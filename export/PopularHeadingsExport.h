#pragma once
// The section's popular headings for the web site: its popular-heading file (an HTML fragment
// of table cells, each a link with an icon) becomes the page "topcat.htm" with the icons copied
// beside it, and the list "<G>top_cat.out" of heading, text and icon per cell.
//
// The fragment is outside input: only icon paths (URL paths, their escapes decoded) that lead
// to an image file inside the book's folder are copied, under their plain file name; every
// other icon is left out with a warning line. Headings, texts and icon names are escaped for
// the page, and list values cannot split their record (SectionTextExport).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace v5r {
class TaskProgress;
}

namespace Kv {

class SectionPDF;

class PopularHeadingsExport {
public:
    struct Cell {
        std::string heading;
        std::string icon;
        std::string text;
    };

    explicit PopularHeadingsExport(SectionPDF& section) : section_(section) {}

    // Writes the page, its icons and the list whole before they replace the earlier ones; a
    // failure throws PublishFailure and leaves the earlier output as it was. Waits for the turns
    // of the root and of the folders it writes into (FolderReplacement).
    void Export(const std::string& root, bool force,
                const std::shared_ptr<v5r::TaskProgress>& progress);

    // The cells of a fragment, each part kept from the cell before when a cell lacks it.
    static std::vector<Cell> ReadCells(const std::string& fragment);
    // True for a relative path without drive, scheme, query, escape, backslash or control
    // character whose name ends in an image type (GIF, JPEG, PNG, BMP, ICO).
    static bool IsIconPath(const std::string& path);
    // The icon file a path of the fragment names, resolved (links followed) from the fragment's
    // folder: none when it is no icon path, no file, or lies outside the book's folder (outside
    // the fragment's own folder when the fragment lies outside the book's).
    static std::optional<std::filesystem::path> IconFile(
        const std::filesystem::path& fragmentFolder, const std::filesystem::path& bookFolder,
        const std::string& path);
    // Text of the fragment for the page: markup characters escaped, character references kept.
    static std::string PageText(const std::string& text);

private:
    // True when the path lies inside the folder; both without links or "." and ".." steps.
    static bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder);

    SectionPDF& section_;
};

}  // namespace Kv
