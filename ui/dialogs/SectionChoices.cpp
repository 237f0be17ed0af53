/*
 * Turns a book's tree of groups and sections into one string per top-level child, flattens those
 * strings into leaves, and writes the user's pick back to the preferences. A leaf index counts
 * through the flattened list, so it only has meaning together with the leaves it was chosen from.
 */
#include "ui/dialogs/SectionChoices.h"

#include "book/Archive.h"
#include "book/Book.h"
#include "book/Preferences.h"
#include "support/core/StringUtils.h"
#include "ui/controls/lists/CascadePath.h"
#include "ui/controls/lists/KvCascadeCB.h"

std::vector<std::string> SectionChoices::ItemsOf(Kv::Book& book) {
    // Called for its effect, not its result: the book has to be loaded before its children are
    // counted.
    book.FirstChild();
    std::vector<std::string> items;
    for (std::size_t i = 0; i < book.GetChildCount(); ++i) {
        Kv::SectionGroup& child = *book.GetChild(i);
        std::string item = child.GetName();
        if (child.GetChildCount() > 0) AppendGroupPath(child, item);
        items.push_back(std::move(item));
    }
    return items;
}

// Each leaf adds a ';' and each nested group ends in its own '<', so the last character tells how
// to close the level. Leaves B and C under A give "A>B;C;" and then "A>B;C<"; when the last child
// is a group, a second '<' follows, as in "A>B>C<<".
void SectionChoices::AppendGroupPath(Kv::SectionGroup& group, std::string& path) {
    path += '>';
    for (std::size_t i = 0; i < group.GetChildCount(); ++i) {
        Kv::SectionGroup& child = *group.GetChild(i);
        path += child.GetName();
        if (child.GetChildCount() > 0) {
            AppendGroupPath(child, path);
        } else {
            path += ';';
        }
    }
    if (path.back() == ';') {
        path.back() = '<';
    } else {
        path += '<';
    }
}

// An empty prefix matches the first item, which is why Choose tests the section before searching
// for it.
std::optional<std::size_t> SectionChoices::FirstBeginningWith(const std::vector<std::string>& items,
                                                              const std::string& prefix,
                                                              bool ignoreCase) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ignoreCase ? v5r::StartsWithNoCase(items[i], prefix) : items[i].starts_with(prefix)) {
            return i;
        }
    }
    return std::nullopt;
}

std::vector<std::string> SectionChoices::LeavesOf(const std::vector<std::string>& items) {
    std::vector<std::string> leaves;
    for (const std::string& item : items) {
        const std::vector<std::string> below = CascadePath::Leaves(item);
        leaves.insert(leaves.end(), below.begin(), below.end());
    }
    return leaves;
}

void SectionChoices::FillCascade(MFC_Controls::KvCascadeCB& cascade,
                                 const std::vector<std::string>& items) {
    cascade.ResetContent();
    for (const std::string& item : items) cascade.AddString(item);
}

std::size_t SectionChoices::Choose(const std::vector<std::string>& entries,
                                   const std::string& section) {
    if (!section.empty()) {
        if (auto index = FirstBeginningWith(entries, section)) return *index;
    }
    for (const char* prefix : {"Yellow Pages", "Business"}) {
        if (auto index = FirstBeginningWith(entries, prefix)) return *index;
    }
    // An empty list also gives 0, so the caller has to check the size before using the index.
    return 0;
}

// No book is skipped, so a position in this list is also the book's catalogue index.
std::vector<std::string> SectionChoices::BookNames(Kv::Archive& catalogue) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        Kv::Book& book = *catalogue.GetBook(i);
        names.push_back(book.GetTitle().empty() ? book.GetName() : book.GetTitle());
    }
    return names;
}

void SectionChoices::StoreChoice(Kv::Preferences& preferences, Kv::Archive& catalogue,
                                 int bookIndex, const std::vector<std::string>& leaves,
                                 int leafIndex) {
    // A negative index keeps the stored book code and year, while the section below is still
    // overwritten.
    if (bookIndex >= 0) {
        Kv::Book& book = *catalogue.GetBook(static_cast<std::size_t>(bookIndex));
        preferences.SetBookCode(book.GetCode());
        preferences.SetBookYear(book.GetYear());
    }
    // An index outside the leaves, such as -1, stores an empty section and index 0.
    const bool chosen = leafIndex >= 0 && static_cast<std::size_t>(leafIndex) < leaves.size();
    preferences.SetSection(chosen ? leaves[static_cast<std::size_t>(leafIndex)] : "");
    preferences.SetSectionListIndex(chosen ? leafIndex : 0);
}
