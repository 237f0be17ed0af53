#pragma once
// The results line every search pane shows under its Search button, written through the
// string table: "Results:" while idle and as a search starts, the number of matches, the
// single exact match, the alternate suggestions, "n of m" while a long list fills, and the
// searching text. The two messages a search can end with (too many results, a query too
// short) go through the program's message box.
//
// The string table's texts come from the resource module beside the program, so their
// conversions (%ld, %d, %s) are filled in one by one from the given values; a text is never
// used as a printf format.

#include <initializer_list>
#include <string>

class wxWindow;

namespace Tabs {

class ResultsLine {
public:
    // String ids of the results line and of the messages.
    static constexpr int kIdle = 101;
    static constexpr int kNoMatch = 102;
    static constexpr int kExactMatch = 103;
    static constexpr int kExactMatches = 104;
    static constexpr int kAlternate = 105;
    static constexpr int kTooMany = 114;
    static constexpr int kFilling = 209;
    static constexpr int kCount = 210;
    static constexpr int kSingleMatch = 211;
    static constexpr int kSearching = 334;
    static constexpr int kTooShort = 338;

    // The label is the pane's static text; null makes every call do nothing.
    explicit ResultsLine(wxWindow* label) : label_(label) {}

    void Idle() { ShowString(kIdle); }
    // String 101, a blank and string 334.
    void Searching() { AfterIdle(kSearching); }
    // String 101, a blank and the string.
    void AfterIdle(int id);
    void Count(long matches);
    void SingleMatch() { ShowString(kSingleMatch); }
    void Alternate() { ShowString(kAlternate); }
    // String 102, 103 or 104 by the index's exact-match flag and the number of hits.
    void MatchFlag(bool exact, long hits);
    void Filling(long done, long total);
    void Show(const std::string& text);
    std::string GetText() const;

    // The string with its conversions replaced in order by the values; "%%" is one '%'.
    // A conversion without a value is left out.
    static std::string Format(int stringId, std::initializer_list<std::string> values);
    static std::string FormatText(const std::string& text, std::initializer_list<std::string> values);

    // The message box with string 114 or string 338.
    static void TellTooMany();
    static void TellTooShort();
    static void Tell(const std::string& text);

private:
    void ShowString(int id);

    wxWindow* label_;
};

}  // namespace Tabs
