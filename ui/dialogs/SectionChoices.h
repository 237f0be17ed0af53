#pragma once
// The sections of a book as the options and welcome dialogs offer them: one item per
// top-level child of the book, a group written with its levels (">" opens a level, ";"
// separates its children, "<" closes it), so the group Yellow Pages with the sections A-L and
// M-Z reads "Yellow Pages>A-L;M-Z<". The dialogs' section cascade holds the leaves of these
// items, and the rule that picks the leaf to preselect works on those.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace MFC_Controls {
class KvCascadeCB;
}
namespace Kv {
class Archive;
class Book;
class Preferences;
class SectionGroup;
}  // namespace Kv

class SectionChoices {
public:
    // The items of the book's top-level children, in order (the book is loaded).
    static std::vector<std::string> ItemsOf(Kv::Book& book);
    // Appends the group's levels to the path.
    static void AppendGroupPath(Kv::SectionGroup& group, std::string& path);

    // The leaves of the items in order, as the section cascade lists them.
    static std::vector<std::string> LeavesOf(const std::vector<std::string>& items);
    // Empties the cascade and adds the items.
    static void FillCascade(MFC_Controls::KvCascadeCB& cascade,
                            const std::vector<std::string>& items);
    // The entry to preselect for a default section: the first entry beginning with the section
    // when it is not empty, else the first beginning with "Yellow Pages", else the first
    // beginning with "Business", else entry 0.
    static std::size_t Choose(const std::vector<std::string>& entries, const std::string& section);
    // The first item beginning with the prefix (letter case ignored when asked).
    static std::optional<std::size_t> FirstBeginningWith(const std::vector<std::string>& items,
                                                         const std::string& prefix,
                                                         bool ignoreCase = false);
    // The books' names in catalogue order.
    static std::vector<std::string> BookNames(Kv::Archive& catalogue);
    // The chosen book (by its index in the catalogue; none below 0) and section leaf become
    // the preferences' default book code, year, section and section index.
    static void StoreChoice(Kv::Preferences& preferences, Kv::Archive& catalogue, int bookIndex,
                            const std::vector<std::string>& leaves, int leafIndex);
};
