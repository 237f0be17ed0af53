#pragma once
// What decides which panes the View tab stacks for a section: the section's type, the roles
// of its indexes, its popular-headings file, the string-table switches, the country and the
// production state. Each pane of the View tab's table is made when its question answers true.

#include <cstdint>
#include <set>
#include <string>

namespace Kv {
class Section;
}

namespace Tabs::View {

struct ViewSectionFacts {
    // The index roles that count.
    static constexpr int kNames = 1;
    static constexpr int kHeadings = 2;
    static constexpr int kFrontMatter = 3;
    static constexpr int kKeyword = 8;
    static constexpr int kPhone = 9;

    std::int32_t type = 0;
    std::set<std::int32_t> roles;
    std::string popularHeadingFile;
    bool combinedSearch = false;
    bool notes = false;
    bool highlights = false;
    std::string mapTemplate;
    std::string country;
    bool production = false;

    // The section's own facts; the switches, country, map template and production state are
    // the caller's (ReadSwitches).
    static ViewSectionFacts Of(Kv::Section& section);
    // Strings 256, 303, 351 (upper-cased against "YES"), 208 and 205 (lower-cased).
    void ReadSwitches();

    bool Has(int role) const { return roles.count(role) != 0; }
    // For the rows of tab pages whose panes do not depend on the section.
    bool Always() const { return true; }
    bool BusinessListings() const { return type == 4; }
    bool ResidentialListings() const { return type >= 5 && type <= 7; }

    bool PopularHeadings() const { return !popularHeadingFile.empty(); }
    bool HeadingSearch() const {
        return Has(kHeadings) && !Has(kKeyword) && !combinedSearch && BusinessListings();
    }
    bool BusinessNameSearch() const {
        return Has(kNames) && !Has(kKeyword) && !combinedSearch && BusinessListings();
    }
    bool NameSearch() const { return Has(kNames) && !Has(kKeyword) && ResidentialListings(); }
    bool FrontMatter() const { return type == 1 || Has(kFrontMatter); }
    bool PhoneNumberSearch() const { return Has(kPhone); }
    bool KeywordSearchWhite() const {
        return Has(kKeyword) && !combinedSearch && ResidentialListings();
    }
    bool KeywordSearch() const { return Has(kKeyword) && !combinedSearch && !ResidentialListings(); }
    bool MultipleSearch() const {
        return combinedSearch && (Has(kKeyword) || Has(kNames) || Has(kHeadings));
    }
    // The catalog tab's name pane does not give way to a keyword index.
    bool CatalogNameSearch() const { return Has(kNames) && ResidentialListings(); }
    bool KeywordIndex() const { return Has(kKeyword); }
    bool Notes() const { return notes || highlights; }
    bool Map() const { return mapTemplate.find("http://") != std::string::npos; }
    bool MapUs() const { return Map() && country != "canada"; }
    bool MapCanada() const { return Map() && country == "canada"; }
    bool Production() const { return production; }
};

}  // namespace Tabs::View
