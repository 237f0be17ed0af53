#pragma once
// Reads the fields of one record line of a page-description file the way a scanf format would
// ("%d %d (f%d:%d) C(%d) "), but with every field bounded: integers that do not fit fail,
// words longer than their field fail, and nothing is written past a field. Each read skips the
// blanks before it; a blank in a literal matches any run of blanks, as in a scanf format.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KVF {

class RecordScanner {
public:
    explicit RecordScanner(std::string_view text) : text_(text) {}

    bool Int(std::int32_t& value);
    bool Real(double& value);
    // A run of non-blank characters of at most maxLength.
    bool Word(std::string& value, std::size_t maxLength);
    // One character, blanks included.
    bool Char(char& value);
    bool Literal(std::string_view literal);

    // The text between the n-th '|' and the next (n from 1); empty when the bars are missing.
    static std::string_view BarField(std::string_view line, int n);

private:
    void SkipBlanks();

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace KVF
