/*
 * Reads typed fields from one line by moving the position pos_ along a view of the text, which
 * must outlive the scanner. A reader changes its output only on success. After a failure only Real
 * puts the position back where it was; the others may have passed blanks, and Literal also the
 * characters that matched.
 */
#include "book/sections/RecordScanner.h"

#include <charconv>
#include <cmath>

namespace KVF {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void RecordScanner::SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
}

bool RecordScanner::Int(std::int32_t& value) {
    SkipBlanks();
    std::size_t start = pos_;
    // from_chars accepts a minus but no plus sign, so the plus is stepped over here.
    if (start < text_.size() && text_[start] == '+') ++start;
    const char* first = text_.data() + start;
    const char* last = text_.data() + text_.size();
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc()) return false;
    value = parsed;
    // Reading stops at the first character that is no digit: "12:7" gives 12 and leaves ":7" for a
    // Literal.
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
}

bool RecordScanner::Real(double& value) {
    const std::size_t start = pos_;
    std::string word;
    double parsed = 0;
    if (Word(word, 64)) {
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
        // Unlike Int, the whole word must be the number, so "1.5)" fails. from_chars also accepts
        // "inf" and "nan", which isfinite refuses.
        if (error == std::errc() && end == word.data() + word.size() && std::isfinite(parsed)) {
            value = parsed;
            return true;
        }
    }
    pos_ = start;
    return false;
}

bool RecordScanner::Word(std::string& value, std::size_t maxLength) {
    SkipBlanks();
    std::size_t end = pos_;
    while (end < text_.size() && !IsBlank(text_[end])) ++end;
    // A word that is too long fails as a whole and is not cut.
    if (end == pos_ || end - pos_ > maxLength) return false;
    value.assign(text_.substr(pos_, end - pos_));
    pos_ = end;
    return true;
}

bool RecordScanner::Char(char& value) {
    if (pos_ >= text_.size()) return false;
    value = text_[pos_++];
    return true;
}

bool RecordScanner::Literal(std::string_view literal) {
    for (char c : literal) {
        if (c == ' ') {
            // A blank in the literal also matches no blank at all.
            SkipBlanks();
            continue;
        }
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
    }
    return true;
}

// For "a|b|c|" field 1 is "b" and field 2 is "c"; field 3 has no closing bar and is empty. The
// answer is a view into line and lives no longer than its text.
std::string_view RecordScanner::BarField(std::string_view line, int n) {
    std::size_t open = std::string_view::npos;
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) {
        open = line.find('|', from);
        if (open == std::string_view::npos) return {};
        from = open + 1;
    }
    const std::size_t close = line.find('|', from);
    if (close == std::string_view::npos) return {};
    return line.substr(from, close - from);
}

}  // namespace KVF
