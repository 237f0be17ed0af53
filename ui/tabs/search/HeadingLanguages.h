#pragma once
// The languages of a section's heading indexes (role 2): an index is English when its title
// is exactly "ENU" or "enu", Spanish when it is exactly "ESN" or "esn". The English-yellow-pages
// hint is shown to Spanish readers of a publisher's book whose section has Spanish headings
// only.

#include <string>

namespace Kv {
class Book;
class Index;
class Section;
}

namespace Tabs {

struct HeadingLanguages {
    // The publisher whose Spanish readers get the hint: a company code set by the build
    // (VAROLIS_HINT_PUBLISHER); empty for none.
    static const char* const kHintPublisher;

    bool english = false;
    bool spanish = false;

    static bool IsEnglish(const Kv::Index& index);
    static bool IsSpanish(const Kv::Index& index);
    // Walks the section's heading indexes; stopEarly ends the walk once both were seen.
    static HeadingLanguages Of(Kv::Section& section, bool stopEarly);
    bool Bilingual() const { return english && spanish; }
    // The preferred language is exactly "ESN", the book is the hint publisher's, and the
    // section has Spanish headings but no English ones.
    bool EnglishHint(const std::string& language, Kv::Book* book) const;
};

}  // namespace Tabs
