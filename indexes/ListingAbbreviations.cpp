/*
 * Rewrites directory texts through chains of small in-place passes. Number spelling, name and
 * street normalising and the given-name helper first reduce the text to capitals, digits and
 * blanks, because the later table lookups expect that alphabet. The bool-returning operations
 * build their result apart from the caller's text, compare the two, and store and report only a
 * real difference. The tables are static and read-only, so the passes share no changing state, but
 * their order matters: several rely on what the one before left behind.
 */
#include "indexes/ListingAbbreviations.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <sstream>
#include <vector>

#include "book/sections/StrReplace.h"
#include "support/core/Ascii.h"

namespace Kv {

namespace {

// The blank ending each key keeps STONE from matching ST. No value begins with another row's key,
// so a text is rewritten by one row at most.
constexpr std::array<ListingAbbreviations::Row, 8> kPrefixRows = {{
    {"ST ", "SAINT "},
    {"MR ", "MISTER "},
    {"MT ", "MOUNT "},
    {"DR ", "DOCTOR "},
    {"FT ", "FORT "},
    {"CINTI ", "CINCINNATI "},
    {"GREATER CINTI ", "GREATER CINCINNATI "},
    {"KY ", "KENTUCKY "},
}};

// Rows need exactly one blank on each side of key and value, since ExpandSuffix cuts off the first
// and last character unseen.
constexpr ListingAbbreviations::Row kSuffixRows[] = {
#include "indexes/StreetSuffixTable.inc"
};

constexpr std::array<ListingAbbreviations::Row, 9> kFirstNameRows = {{
    {"CHAS", "CHARLES"},
    {"EDW", "EDWARD"},
    {"GEO", "GEORGE"},
    {"JAS", "JAMES"},
    {"JOS", "JOSEPH"},
    {"ROBT", "ROBERT"},
    {"SAML", "SAMUEL"},
    {"THOS", "THOMAS"},
    {"WM", "WILLIAM"},
}};

constexpr std::array<std::string_view, 5> kOrdinals = {"1ST", "2ND", "3RD", "4TH", "5TH"};
constexpr std::array<std::string_view, 5> kOrdinalWords = {"FIRST ", "SECOND ", "THIRD ",
                                                           "FOURTH ", "FIFTH "};
constexpr std::array<std::string_view, 10> kTeens = {
    "TEN ",     "ELEVEN ",  "TWELVE ",    "THIRTEEN ", "FOURTEEN ",
    "FIFTEEN ", "SIXTEEN ", "SEVENTEEN ", "EIGHTEEN ", "NINETEEN "};
constexpr std::array<std::string_view, 8> kTens = {"TWENTY ", "THIRTY ",  "FORTY ",  "FIFTY ",
                                                   "SIXTY ",  "SEVENTY ", "EIGHTY ", "NINETY "};
constexpr std::array<std::string_view, 10> kDigits = {"ZERO ", "ONE ", "TWO ",   "THREE ",
                                                      "FOUR ", "FIVE ", "SIX ",  "SEVEN ",
                                                      "EIGHT ", "NINE "};

// Drops ' \ : ( ) /, then makes every byte but A-Z and 0-9 a blank.
void StripPunctuation(std::string& text) {
    // Erasing joins the neighbours and blanking parts them: O'NEIL becomes ONEIL, but A-B becomes
    // A B. The erasing has to come first, or the loop below would turn these marks into blanks
    // too.
    std::erase_if(text, [](char c) { return std::string_view("'\\:()/").find(c) != std::string_view::npos; });
    for (char& c : text)
        if (!v5r::IsAsciiUpper(c) && !v5r::IsAsciiDigit(c)) c = ' ';
}

// Leading blanks dropped, runs of blanks made one, one blank at the end dropped.
void CollapseBlanks(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    // Runs are already down to one blank, so a single pop is enough.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    text = std::move(out);
}

// " NO " before a digit is dropped, so the number joins the word before it.
void JoinNumberMarks(std::string& text) {
    constexpr std::string_view mark = " NO ";
    for (auto at = text.find(mark); at != std::string::npos;) {
        const auto after = at + mark.size();
        if (after < text.size() && v5r::IsAsciiDigit(text[after])) {
            text.erase(at, mark.size());
            // The digit now stands at this position, so the search goes on from here.
            at = text.find(mark, at);
        } else {
            // Steps back onto the closing blank, which may open the next mark: in " NO NO 5" the
            // second NO shares it.
            at = text.find(mark, at + mark.size() - 1);
        }
    }
}

template <typename Rewrite>
void ForEachDigitRun(std::string& text, Rewrite rewrite) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!v5r::IsAsciiDigit(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && v5r::IsAsciiDigit(text[end])) ++end;
        std::string run = text.substr(at, end - at);
        rewrite(run);
        text.replace(at, end - at, run);
        // Resumes behind the rewritten run, so characters that rewrite put in are not scanned
        // again.
        at += run.size();
    }
}

// Runs of 3, 4 and 5 digits are cut into pieces spoken one by one: 123 -> 1 23,
// 1234 -> 12 34, 12345 -> 12 3 45.
void SplitLongNumbers(std::string& run) {
    if (run.size() == 3) run.insert(1, " ");
    else if (run.size() == 4) run.insert(2, " ");
    else if (run.size() == 5) run = run.substr(0, 2) + " " + run[2] + " " + run.substr(3);
}

// Two digits that are no teen and no round ten get a 0 between them: 34 -> 304, read as
// thirty and four.
void SplitTens(std::string& run) {
    if (run.size() == 2 && run[0] != '1' && run[1] != '0') run.insert(1, "0");
}

// Longer forms go first: a digit pass before the others would break 1ST into ONE ST and 12 into
// ONE TWO. 21ST arrives here as 201ST, turns into 20FIRST and then TWENTY FIRST. Each word brings
// its own closing blank; the surplus is collapsed later.
void SpellWords(std::string& text) {
    for (std::size_t i = 0; i < kOrdinals.size(); ++i)
        StrReplace(text, kOrdinals[i], kOrdinalWords[i], false);
    for (std::size_t i = 0; i < kTeens.size(); ++i)
        StrReplace(text, "1" + std::to_string(i), kTeens[i], true);
    for (std::size_t i = 0; i < kTens.size(); ++i)
        StrReplace(text, std::to_string(i + 2) + "0", kTens[i], true);
    for (std::size_t i = 0; i < kDigits.size(); ++i)
        StrReplace(text, std::to_string(i), kDigits[i], true);
}

// Single letters at the start, each followed by a blank, are joined into one word.
void JoinInitials(std::string& text) {
    // Expects collapsed blanks, as a double blank ends the loop early. A B MAIN gives AB MAIN, and
    // a text starting with a longer word stays as it is.
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && text[at] != ' ') {
        const bool last = at + 1 == text.size();
        if (last) {
            out += text[at++];
            break;
        }
        if (text[at + 1] != ' ') {
            if (!out.empty()) out += ' ';
            break;
        }
        out += text[at];
        at += 2;
    }
    text = out + text.substr(at);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(std::move(word));
    return words;
}

}  // namespace

// Both spans point at static tables, so nothing is copied and they stay valid for the life of the
// object.
ListingAbbreviations::ListingAbbreviations() : prefixes_(kPrefixRows), suffixes_(kSuffixRows) {}

void ListingAbbreviations::ReplacePrefixes(std::string& text) const {
    for (const auto& [key, value] : prefixes_) StrReplacePrefix(text, key, value);
}

bool ListingAbbreviations::SpellOutNumbers(std::string& text) const {
    if (text.empty()) return false;
    std::string work = text;
    StripPunctuation(work);
    JoinNumberMarks(work);
    // Comes after the punctuation pass, so that ST. LOUIS begins with "ST " and matches.
    ReplacePrefixes(work);
    // Long runs must be cut before the tens are split. The other way round, 34 would become 304
    // and then be cut to 3 04. In order, 1234 goes to 12 34, then 12 304, then TWELVE THIRTY FOUR.
    ForEachDigitRun(work, SplitLongNumbers);
    ForEachDigitRun(work, SplitTens);
    SpellWords(work);
    StrReplace(work, " AND ", " ", true);
    CollapseBlanks(work);
    JoinInitials(work);
    if (work == text) return false;
    text = std::move(work);
    return true;
}

std::string ListingAbbreviations::KeepLettersAndDigits(std::string text) {
    StripPunctuation(text);
    std::erase(text, ' ');
    return text;
}

std::string ListingAbbreviations::ExpandFirstNames(std::string text) {
    StripPunctuation(text);
    for (const auto& [key, value] : kFirstNameRows) StrReplaceWord(text, key, value);
    StrReplace(text, " AND ", " ", true);
    CollapseBlanks(text);
    return text;
}

// A comma wins over a blank, so VAN DYKE, JAS becomes VANDYKE, JAMES, while SMITH WM is split at
// its blank. Without given names the surname stands alone, with no comma. Punctuation alone ends
// as an empty text and counts as changed.
bool ListingAbbreviations::NormaliseName(std::string& text) const {
    if (text.empty()) return false;
    std::size_t split = text.find(',');
    if (split == std::string::npos) split = text.find(' ');
    const std::string surname = KeepLettersAndDigits(text.substr(0, split));
    const std::string given =
        split == std::string::npos ? std::string() : ExpandFirstNames(text.substr(split + 1));
    std::string result = given.empty() ? surname : surname + ", " + given;
    if (result == text) return false;
    text = std::move(result);
    return true;
}

void ListingAbbreviations::MakeNamePattern(std::string& text) const {
    if (text.empty()) return;
    const std::size_t start = text.starts_with('@') ? 1 : 0;
    const std::size_t firstBlank = std::min(text.find(' ', start), text.size());
    std::string pattern;
    for (std::size_t i = start; i < firstBlank; ++i) {
        pattern += text[i];
        pattern += ' ';
    }
    std::size_t at = text.find_first_not_of(' ', firstBlank);
    // A lone word gets no star: SMITH becomes its spaced letters with a blank at the end.
    if (at == std::string::npos) {
        text = std::move(pattern);
        return;
    }
    // Holds when the first word is a single letter: A B SMITH gives A B *SMITH. Initials alone,
    // such as A B, end without a star.
    if (firstBlank < 2) {
        // Further one-letter words are copied as they stand, up to the first longer word.
        while (at < text.size() && (at + 1 == text.size() || text[at + 1] == ' ')) {
            // At the end of the text only the letter is left, and append takes just that.
            pattern.append(text, at, 2);
            at = std::min(text.find_first_not_of(' ', at + 1), text.size());
        }
        if (at == text.size()) {
            text = std::move(pattern);
            return;
        }
    }
    pattern += '*';
    pattern.append(text, at);
    text = std::move(pattern);
}

// The first matching row wins. The result views either the static table or the caller's own
// characters, so the argument must outlive it.
std::string_view ListingAbbreviations::ExpandSuffix(std::string_view word) const {
    for (const auto& [key, value] : suffixes_)
        if (key.substr(1, key.size() - 2) == word) return value.substr(1, value.size() - 2);
    return word;
}

bool ListingAbbreviations::NormaliseStreet(std::string& text) const {
    if (text.empty()) return false;
    std::string work = text;
    StripPunctuation(work);
    std::string result;
    // Each word is looked up wherever it stands, not just the last one, and splitting into words
    // also removes surplus blanks.
    for (const std::string& word : Words(work)) {
        result += ExpandSuffix(word);
        result += ' ';
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (result == text) return false;
    text = std::move(result);
    return true;
}

}  // namespace Kv
