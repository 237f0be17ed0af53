/*
 * Collects the answers the pane questions work from in two steps: one reads a section, the other
 * the program-wide settings. Until the second has run on the same object, the switches stay false.
 */
#include "ui/tabs/view/ViewSectionFacts.h"

#include <algorithm>
#include <cctype>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/app/KvApp.h"
#include "ui/controls/UiResources.h"

namespace Tabs::View {

namespace {

constexpr int kCombinedSwitch = 256;
constexpr int kNotesSwitch = 303;
constexpr int kHighlightsSwitch = 351;
constexpr int kMapTemplate = 208;
constexpr int kCountry = 205;

std::string Cased(std::string text, int (*change)(int)) {
    // The character goes through unsigned char because toupper and tolower are undefined for
    // negative values, which accented letters can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [change](unsigned char c) { return static_cast<char>(change(c)); });
    return text;
}

// The whole string must match: "Yes" turns the switch on, "Yes " with a trailing space does not.
bool SwitchOn(int id) { return Cased(UiResources::LoadString(id), std::toupper) == "YES"; }

}  // namespace

ViewSectionFacts ViewSectionFacts::Of(Kv::Section& section) {
    ViewSectionFacts facts;
    facts.type = section.GetSectionType();
    // Indexes sharing a role leave one entry in the set.
    for (Kv::Index* index = section.FirstIndex(); index; index = section.NextIndex()) {
        facts.roles.insert(index->GetRoleId());
    }
    facts.popularHeadingFile = section.GetPopularHeadingFile();
    return facts;
}

void ViewSectionFacts::ReadSwitches() {
    combinedSearch = SwitchOn(kCombinedSwitch);
    notes = SwitchOn(kNotesSwitch);
    highlights = SwitchOn(kHighlightsSwitch);
    mapTemplate = UiResources::LoadString(kMapTemplate);
    // MapCanada compares with "canada", so "Canada" must be lower-cased here; any other country
    // gets MapUs.
    country = Cased(UiResources::LoadString(kCountry), std::tolower);
    ProductionModes& modes = KvApp::Get().Production();
    production = modes.IsDisplayAdLinkingMode();
}

}  // namespace Tabs::View
