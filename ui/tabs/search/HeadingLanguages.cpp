/*
 * Reads the titles of a section's heading indexes into two language flags, which the hint test
 * then combines with the reader's language and the book's company code.
 */
#include "ui/tabs/search/HeadingLanguages.h"

#include "book/Book.h"
#include "book/sections/Index.h"
#include "book/sections/Section.h"

namespace Tabs {

namespace {

constexpr int kHeadingsRole = 2;

}  // namespace

bool HeadingLanguages::IsEnglish(const Kv::Index& index) {
    const std::string title = index.GetTitle();
    return title == "ENU" || title == "enu";
}

bool HeadingLanguages::IsSpanish(const Kv::Index& index) {
    const std::string title = index.GetTitle();
    return title == "ESN" || title == "esn";
}

HeadingLanguages HeadingLanguages::Of(Kv::Section& section, bool stopEarly) {
    HeadingLanguages seen;
    for (Kv::Index* index = section.FirstIndex(); index; index = section.NextIndex()) {
        if (index->GetRoleId() != kHeadingsRole) continue;
        seen.english = seen.english || IsEnglish(*index);
        seen.spanish = seen.spanish || IsSpanish(*index);
        // Later indexes cannot change the result once both flags are set, because a flag never
        // goes back to false.
        if (stopEarly && seen.Bilingual()) break;
    }
    return seen;
}

const char* const HeadingLanguages::kHintPublisher = VAROLIS_HINT_PUBLISHER;

bool HeadingLanguages::EnglishHint(const std::string& language, Kv::Book* book) const {
    // The empty test keeps a build without a publisher from matching a book whose company code is
    // empty too; a null book gives false.
    const std::string publisher = kHintPublisher;
    return language == "ESN" && book && !publisher.empty() && book->GetCompanyCode() == publisher &&
           spanish && !english;
}

}  // namespace Tabs
