#include "indexes/ListingAbbreviations.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "support/core/Ascii.h"

namespace Kv {

namespace {

using WordTable = std::map<std::string, std::string, std::less<>>;

const WordTable& StreetSuffixes() {
    static const WordTable table = {
        {"ALLEY", "ALY"},       {"AVENUE", "AVE"},   {"AV", "AVE"},        {"BOULEVARD", "BLVD"},
        {"CIRCLE", "CIR"},      {"COURT", "CT"},     {"CRESCENT", "CRES"}, {"DRIVE", "DR"},
        {"EXPRESSWAY", "EXPY"}, {"FREEWAY", "FWY"},  {"GARDENS", "GDNS"},  {"HARBOUR", "HBR"},
        {"HARBOR", "HBR"},      {"HEIGHTS", "HTS"},  {"HIGHWAY", "HWY"},   {"LANE", "LN"},
        {"MOUNT", "MT"},        {"MOUNTAIN", "MTN"}, {"PARKWAY", "PKWY"},  {"PLACE", "PL"},
        {"PLAZA", "PLZ"},       {"POINT", "PT"},     {"ROAD", "RD"},       {"ROUTE", "RTE"},
        {"SQUARE", "SQ"},       {"STREET", "ST"},    {"TERRACE", "TER"},   {"TRAIL", "TRL"},
        {"TURNPIKE", "TPKE"},   {"NORTH", "N"},      {"SOUTH", "S"},       {"EAST", "E"},
        {"WEST", "W"},          {"SAINT", "ST"},     {"FORT", "FT"},       {"CENTRE", "CTR"},
        {"CENTER", "CTR"},
    };
    return table;
}

const WordTable& NumberWords() {
    static const WordTable table = {
        {"0", "ZERO"},     {"1", "ONE"},       {"2", "TWO"},      {"3", "THREE"},
        {"4", "FOUR"},     {"5", "FIVE"},      {"6", "SIX"},      {"7", "SEVEN"},
        {"8", "EIGHT"},    {"9", "NINE"},      {"10", "TEN"},     {"1ST", "FIRST"},
        {"2ND", "SECOND"}, {"3RD", "THIRD"},   {"4TH", "FOURTH"}, {"5TH", "FIFTH"},
        {"6TH", "SIXTH"},  {"7TH", "SEVENTH"}, {"8TH", "EIGHTH"}, {"9TH", "NINTH"},
        {"10TH", "TENTH"},
    };
    return table;
}

const WordTable& FirstNames() {
    static const WordTable table = {
        {"CHAS", "CHARLES"}, {"EDW", "EDWARD"},  {"GEO", "GEORGE"},
        {"JAS", "JAMES"},    {"JOS", "JOSEPH"},  {"ROBT", "ROBERT"},
        {"SAML", "SAMUEL"},  {"THOS", "THOMAS"}, {"WM", "WILLIAM"},
    };
    return table;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(std::move(word));
    return words;
}

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

const std::string& Replaced(const std::string& word, const WordTable& table) {
    const auto found = table.find(word);
    return found == table.end() ? word : found->second;
}

bool IsNamePunctuation(char c) {
    return std::string_view("'\\:()/").find(c) != std::string_view::npos;
}

void RemoveNamePunctuation(std::string& text) {
    text.erase(std::remove_if(text.begin(), text.end(), IsNamePunctuation), text.end());
}

// Blanks in place of everything but A-Z, 0-9 and blanks.
void BlankOthers(std::string& text) {
    for (char& c : text)
        if (!v5r::IsAsciiUpper(c) && !v5r::IsAsciiDigit(c)) c = ' ';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to);
}

// Consecutive single-letter words at the start become one word.
std::vector<std::string> JoinLeadingLetters(const std::vector<std::string>& words) {
    std::size_t letters = 0;
    while (letters < words.size() && words[letters].size() == 1) ++letters;
    if (letters < 2) return words;
    std::vector<std::string> joined(1);
    for (std::size_t i = 0; i < letters; ++i) joined[0] += words[i];
    joined.insert(joined.end(), words.begin() + static_cast<std::ptrdiff_t>(letters), words.end());
    return joined;
}

}  // namespace

bool ListingAbbreviations::NormaliseListing(std::string& text) const {
    std::string work = text;
    v5r::ToAsciiUpper(work);
    work.erase(
        std::remove_if(work.begin(), work.end(), [](char c) { return c == '\'' || c == '.'; }),
        work.end());
    for (char& c : work)
        if (!v5r::IsAsciiAlnum(c) && static_cast<unsigned char>(c) < 0x80) c = ' ';
    std::vector<std::string> words = Words(work);
    for (std::string& word : words)
        word = Replaced(Replaced(word, StreetSuffixes()), NumberWords());
    work = Join(JoinLeadingLetters(words));
    const bool changed = work != text;
    text = std::move(work);
    return changed;
}

bool ListingAbbreviations::NormaliseName(std::string& text) const {
    if (text.empty()) return false;
    std::size_t split = text.find(',');
    if (split == std::string::npos) split = text.find(' ');
    std::string last = text.substr(0, split);
    std::string rest = split == std::string::npos ? std::string() : text.substr(split + 1);
    RemoveNamePunctuation(last);
    RemoveNamePunctuation(rest);
    BlankOthers(last);
    last.erase(std::remove(last.begin(), last.end(), ' '), last.end());
    BlankOthers(rest);
    std::vector<std::string> words = Words(rest);
    for (std::string& word : words) word = Replaced(word, FirstNames());
    rest = " " + Join(words) + " ";
    ReplaceAll(rest, " AND ", " ");
    rest = Join(Words(rest));
    std::string result = rest.empty() ? last : last + ", " + rest;
    const bool changed = result != text;
    text = std::move(result);
    return changed;
}

}  // namespace Kv
