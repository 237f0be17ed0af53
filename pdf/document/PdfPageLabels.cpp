/*
 * Turns a page index into its printed label and a typed label back into a page index. GetLabel
 * goes down the number tree under /PageLabels to a leaf, picks the range that holds the page and
 * formats prefix and numeral. FindPage works the other way through an ordered map, which
 * BuildLabelMap fills on first use by asking GetLabel for each page. Both sides must write plain
 * numbers in the same padded form, or lookups would miss. Without a tree, labels are simply page
 * numbers counted from 1.
 */
#include "pdf/document/PdfPageLabels.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <set>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;
// Letter labels of larger values would repeat one letter thousands of times per page; they are
// written in decimal instead (AAA...A of 64 letters is already far beyond any real book).
constexpr std::int64_t kMaxLetterRepeat = 64;

// The detour through unsigned char is required: passing a negative char to the character functions
// is undefined.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Padding fills with spaces to a width of six. A space sorts before the digits, so "     9" comes
// before "    10" and text order matches numeric order up to 999999.
std::string Decimal(std::int64_t value, bool padded) {
    char text[32];
    std::snprintf(text, sizeof text, padded ? "%6lld" : "%lld", static_cast<long long>(value));
    return text;
}

std::string DefaultLabel(std::int32_t pageIndex) {
    return Decimal(std::int64_t(pageIndex) + 1, false);
}

// A number of the tree (a /Nums key or a /Limits bound), refused when it is not one.
std::int64_t NumberAt(PdfDirectObj& array, int index) {
    PdfDirectObj* value = PdfFetch(&array[index], kDocumentView);
    if (!value || value->GetKind() != PdfDirectObj::kInteger) {
        throw V5R_EXCEPTION("PdfPageLabels::GetLabel()");
    }
    return value->GetInteger();
}

// The letter cycles through the alphabet and is repeated once more per cycle: 1 is A, 26 is Z, 27
// is AA and 28 is BB. With the limit of 64 letters, 1664 is the last value written this way and
// 1665 appears in decimal.
std::string Letters(std::int64_t value, char first) {
    if (value < 1) return {};
    const std::int64_t repeat = (value - 1) / 26 + 1;
    if (repeat > kMaxLetterRepeat) return Decimal(value, false);
    return std::string(static_cast<std::size_t>(repeat),
                       static_cast<char>(first + (value - 1) % 26));
}

std::string Styled(char style, std::int64_t value, bool hasPrefix) {
    std::string numeral;
    switch (style) {
        case 'N':
            return {};
        case 'R':
        case 'r':
            // The value is 64 bits wide because it comes from numbers in the file. It is brought
            // into the range of ToRoman first, where 0 or less gives an empty numeral.
            ToRoman(static_cast<std::int32_t>(std::clamp<std::int64_t>(
                        value, 0, std::numeric_limits<std::int32_t>::max())),
                    numeral);
            if (style == 'r')
                std::transform(numeral.begin(), numeral.end(), numeral.begin(), Lower);
            return numeral;
        case 'A':
            return Letters(value, 'A');
        case 'a':
            return Letters(value, 'a');
        default:
            // Only a bare number is padded, to match the key FindPage builds; after a prefix the
            // spaces would end up inside the label.
            return Decimal(value, !hasPrefix);
    }
}

// The parsed value of an all-digit text, saturated at the largest page number.
std::int64_t DigitsValue(std::string_view text) {
    // Limiting the value at each digit keeps the next multiplication by 10 far inside 64 bits,
    // however long the text is.
    std::int64_t value = 0;
    for (char c : text)
        value = std::min<std::int64_t>(value * 10 + (c - '0'),
                                       std::numeric_limits<std::int32_t>::max());
    return value;
}

// An empty text passes as well, and DigitsValue then gives 0.
bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// The prefix (up to and including the '-') of a text of digits, a '-' and digits; empty when
// the text has another shape.
std::string NumberedPrefix(std::string_view text) {
    // "3-12" gives "3-", while "3-", "312" and "3-a" give an empty text.
    const auto dash = std::find_if(text.begin(), text.end(), [](char c) { return !IsDigit(c); });
    if (dash == text.end() || *dash != '-' || dash + 1 == text.end()) return {};
    if (!std::all_of(dash + 1, text.end(), IsDigit)) return {};
    return std::string(text.begin(), dash + 1);
}

}  // namespace

// Texts that differ only in letter case are equivalent under this order, so "iv" and "IV" are the
// same key wherever it is used.
bool LessIgnoreCase::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Upper(x) < Upper(y); });
}

void ToRoman(std::int32_t number, std::string& out) {
    out.clear();
    if (number <= 0) return;
    // The letters used here end at M for 1000, so four thousands could not follow the pattern of
    // the other places.
    if (number >= 4000) {
        out = Decimal(number, false);
        return;
    }
    static constexpr const char* kLetters = "MDCLXVI";
    // Per place from thousands to units: the one-letter, the five-letter and the ten-letter.
    static constexpr int kOne[4] = {0, 2, 4, 6};
    // For 1994 the digits are 1, 9, 9 and 4, which give M, CM, XC and IV.
    const int digits[4] = {number / 1000, number / 100 % 10, number / 10 % 10, number % 10};
    for (int place = 0; place < 4; ++place) {
        const int digit = digits[place];
        const char one = kLetters[kOne[place]];
        // The thousands have no five or ten letter; the index arithmetic below would reach before
        // the start of the letters for this place.
        if (place == 0) {
            out.append(static_cast<std::size_t>(digit), one);
            continue;
        }
        const char five = kLetters[kOne[place] - 1];
        const char ten = kLetters[kOne[place] - 2];
        if (digit == 9) {
            out += one;
            out += ten;
        } else if (digit >= 5) {
            out += five;
            out.append(static_cast<std::size_t>(digit - 5), one);
        } else if (digit == 4) {
            out += one;
            out += five;
        } else {
            out.append(static_cast<std::size_t>(digit), one);
        }
    }
}

// Splits a label into the text around its number. The result is false only for an empty label; a
// text with nothing to split returns true with empty parts and number 0. The label must not point
// into prefix or suffix, since both are cleared first.
bool SplitPageLabel(std::string_view label, std::string& prefix, std::int32_t& number,
                    std::string& suffix) {
    prefix.clear();
    suffix.clear();
    number = 0;
    if (label.empty()) return false;
    auto digits = [](std::string_view run) {
        std::int32_t value = 0;
        // A run here has at least one digit and nothing else, so the conversion can fail only by
        // overflow, which gives the largest value.
        if (std::from_chars(run.data(), run.data() + run.size(), value).ec != std::errc())
            return std::numeric_limits<std::int32_t>::max();
        return value;
    };
    // Digits at the end win over digits at the start: "3-12" gives prefix "3-" and number 12, and
    // only a text such as "12A" is split into number 12 and suffix "A".
    if (v5r::IsAsciiDigit(label.back())) {
        std::size_t start = label.size();
        while (start > 0 && v5r::IsAsciiDigit(label[start - 1])) --start;
        prefix = label.substr(0, start);
        number = digits(label.substr(start));
        return true;
    }
    if (v5r::IsAsciiDigit(label.front())) {
        std::size_t end = 0;
        while (end < label.size() && v5r::IsAsciiDigit(label[end])) ++end;
        number = digits(label.substr(0, end));
        suffix = label.substr(end);
        return true;
    }
    // "Cover-Right" gives prefix "Cover", suffix "-RIGHT" and number 1; another tail of the same
    // length is split off with number 0. Requiring more than six characters keeps the prefix from
    // being empty.
    if (label.size() > 6 && label[label.size() - 6] == '-') {
        suffix = v5r::AsciiUpperCopy(label.substr(label.size() - 6));
        prefix = label.substr(0, label.size() - 6);
        number = suffix == "-RIGHT" ? 1 : 0;
    }
    return true;
}

PdfPageLabels::PdfPageLabels(PdfDirectObj* catalog)
    : root_(PdfFetchKey(catalog, "/PageLabels", kDocumentView)), catalog_(catalog) {}

// Without a catalog or document the count is 0, so GetLabel refuses every index.
std::int32_t PdfPageLabels::PageCount() const {
    PdfDocument* document = catalog_ ? catalog_->GetDocument() : nullptr;
    return document ? document->GetPageCount() : 0;
}

PdfDirectObj* PdfPageLabels::FindNumsNode(std::int32_t pageIndex, PdfDirectObj* node) {
    std::set<const PdfDirectObj*> seen;
    while (node) {
        // A kid that leads back to a node already walked is a loop of the tree, not a document.
        if (!seen.insert(node).second) throw V5R_EXCEPTION("PdfPageLabels::FindNumsNode()");
        if (node->GetKind() != PdfDirectObj::kDict)
            throw V5R_EXCEPTION("PdfPageLabels::FindNumsNode()");
        // The root may hold the ranges itself, in which case the walk ends at once.
        if (node->Get("/Nums")) return node;
        PdfDirectObj* kids = PdfFetchKey(node, "/Kids", kDocumentView);
        if (!kids || kids->GetKind() != PdfDirectObj::kArray || kids->GetElementCount() == 0) {
            return nullptr;
        }
        const int count = static_cast<int>(kids->GetElementCount());
        // The last kid is the fallback for a page beyond all upper limits, because the final range
        // runs on to the end of the document. With limits 0 to 9 and 10 to 19, page 12 goes to the
        // second kid, and so does page 25.
        PdfDirectObj* next = PdfFetch(&(*kids)[count - 1], kDocumentView);
        for (int i = 0; i < count; ++i) {
            PdfDirectObj* kid = PdfFetch(&(*kids)[i], kDocumentView);
            PdfDirectObj* limits = PdfFetchKey(kid, "/Limits", kDocumentView);
            if (!limits || limits->GetKind() != PdfDirectObj::kArray) continue;
            if (NumberAt(*limits, 1) >= pageIndex) {
                next = kid;
                break;
            }
        }
        node = next;
    }
    return nullptr;
}

bool PdfPageLabels::GetLabel(std::int32_t pageIndex, std::string& out) {
    if (pageIndex < 0 || pageIndex >= PageCount()) return false;
    // The default is set first so that the early exits below, for a missing tree or an empty leaf,
    // still return a usable label.
    out = DefaultLabel(pageIndex);
    if (!root_) return true;
    PdfDirectObj* leaf = FindNumsNode(pageIndex, root_);
    PdfDirectObj* nums = PdfFetchKey(leaf, "/Nums", kDocumentView);
    if (!nums) return true;
    if (nums->GetKind() != PdfDirectObj::kArray) throw V5R_EXCEPTION("PdfPageLabels::GetLabel()");
    const int pairs = static_cast<int>(nums->GetElementCount() / 2);
    if (pairs == 0) return true;
    // The keys are expected in ascending order, and the range wanted is the last one that starts
    // at or before the page. With keys 0, 4 and 10, page 6 stops at 10 and takes the range at 4;
    // page 12 finds no larger key and keeps the last.
    int chosen = pairs - 1;
    for (int i = 0; i < pairs; ++i) {
        if (NumberAt(*nums, 2 * i) > pageIndex) {
            chosen = std::max(0, i - 1);
            break;
        }
    }
    const std::int64_t key = NumberAt(*nums, 2 * chosen);
    PdfDirectObj* label = PdfFetch(&(*nums)[2 * chosen + 1], kDocumentView);
    if (!label || label->GetKind() != PdfDirectObj::kDict)
        throw V5R_EXCEPTION("PdfPageLabels::GetLabel()");

    PdfDirectObj* style = PdfFetchKey(label, "/S", kDocumentView);
    PdfDirectObj* prefix = PdfFetchKey(label, "/P", kDocumentView);
    PdfDirectObj* start = PdfFetchKey(label, "/St", kDocumentView);
    // A range without /S has no numeral, so its pages carry only the prefix. The name includes its
    // slash, which is why the style letter is read at position 1.
    const std::string styleName = style ? style->GetText() : "/N";
    const std::int64_t first = start && start->IsNumber() ? start->GetInteger() : 1;
    out = prefix ? prefix->GetText() : std::string();
    // Counting starts at /St on the first page of the range: with start 1 and key 4, page index 6
    // has the value 3, or "iii" in style r.
    out += Styled(styleName.size() > 1 ? styleName[1] : 'D', first + pageIndex - key,
                  prefix != nullptr);
    return true;
}

void PdfPageLabels::BuildLabelMap() {
    labels_.clear();
    const std::int32_t count = PageCount();
    std::string label;
    for (std::int32_t i = 0; i < count; ++i) {
        if (GetLabel(i, label) && !label.empty()) labels_.emplace(label, i);
    }
    // Set only after the loop, so if GetLabel throws midway the next search builds the map again
    // from empty.
    mapBuilt_ = true;
}

// For digits the nearest page is stored even when the result is false: "25" in a document of 20
// pages gives index 19. Any other text leaves pageIndex untouched.
bool PdfPageLabels::FindPageWithoutTree(std::string_view text, std::int32_t& pageIndex) const {
    if (!AllDigits(text)) return false;
    const std::int64_t number = DigitsValue(text);
    const std::int32_t count = PageCount();
    pageIndex =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(number - 1, 0, std::max(count - 1, 0)));
    return number >= 1 && number <= count;
}

// True means the label was found. False may still come with the nearest page in pageIndex, but
// when there are no labels at all pageIndex is not written.
bool PdfPageLabels::FindPage(std::string_view text, std::int32_t& pageIndex) {
    if (!root_) return FindPageWithoutTree(text, pageIndex);
    if (!mapBuilt_) BuildLabelMap();
    // Digits are brought to the padded form of the stored labels, so "007" looks for "     7".
    const std::string key = AllDigits(text) ? Decimal(DigitsValue(text), true) : std::string(text);
    for (const char* suffix : {"", "-LEFT", "-RIGHT"}) {
        auto hit = labels_.find(key + suffix);
        if (hit != labels_.end()) {
            pageIndex = hit->second;
            return true;
        }
    }
    if (labels_.empty()) return false;
    const std::int32_t lastPage = std::max(PageCount() - 1, 0);
    auto nearest = labels_.lower_bound(key);
    const std::string prefix = NumberedPrefix(key);
    if (nearest == labels_.begin()) {
        pageIndex = nearest->second;
    } else if (!prefix.empty()) {
        // A missing number within a part leads to the end of that part. For "3-40" the search for
        // "3-999" finds the first label after part 3; if that is "4-1" at index 60, the result is
        // 59.
        auto nextPart = labels_.lower_bound(prefix + "999");
        pageIndex = nextPart == labels_.end() ? lastPage : std::max(nextPart->second - 1, 0);
    } else {
        pageIndex = nearest == labels_.end() ? lastPage : nearest->second;
    }
    return false;
}
