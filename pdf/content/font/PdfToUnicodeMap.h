#pragma once
// The character codes of a /ToUnicode character map and the UTF-16 text each one stands for.
//
// The map is read from the decoded CMap text: its code-space ranges (codes of one to four
// bytes), "bfchar" entries and "bfrange" entries. A source code is the big-endian value of all
// its bytes, so <41> and <0041> are both code 0x41 and <010203> is code 0x10203. A range stays
// one entry however many codes it covers: the text of its code low + k is its first text with
// the last character raised by k. Every code answers the first unit of its text for lookups
// that want one 16-bit value, and the whole text (several units for a ligature or a surrogate
// pair) for callers that ask for it. A code entered twice keeps its first text. Malformed maps
// are read as far as they make sense.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PdfDirectObj;

class PdfToUnicodeMap {
public:
    // One code-space range: codes of low.size() bytes whose every byte lies between the bytes
    // of low and high at the same place.
    struct CodeSpace {
        std::string low;
        std::string high;
    };

    // The reader offers no more than kMaxEntries codes to the map in all, and no more than
    // kMaxRange from one range, so a hostile map cannot make it run for long or fill memory.
    static constexpr std::size_t kMaxEntries = 1u << 18;
    static constexpr std::uint32_t kMaxRange = 1u << 16;

    void Clear();
    // Reads the CMap text; entries already held stay.
    void Read(std::string_view cmap);

    bool Empty() const { return stretches_.empty(); }
    // The number of codes the map holds.
    std::size_t Size() const { return size_; }
    // The first UTF-16 unit of the code's text, or false when the map does not hold the code.
    bool FirstUnit(std::uint32_t code, char16_t& unit) const;
    // The code's whole text; empty when the map does not hold the code.
    std::u16string Text(std::uint32_t code) const;
    // Every code the map holds, in ascending order.
    std::vector<std::uint32_t> Codes() const;
    const std::vector<CodeSpace>& CodeSpaces() const { return codeSpaces_; }
    // The byte length of the code that begins the bytes, by the code-space ranges: the length
    // of the first range that holds it, else the length of the shortest range; 0 when the map
    // declares no ranges or bytes is empty.
    std::size_t CodeLength(std::string_view bytes) const;

private:
    using Operands = std::vector<std::unique_ptr<PdfDirectObj>>;
    // Codes low .. low + count - 1 entered together; code low + k has the text with its last
    // character raised by k.
    struct Run {
        std::uint32_t low;
        std::uint32_t count;
        std::u16string text;
    };
    // Codes low .. high whose texts come from one run: the runs' codes cut into disjoint
    // stretches, each code in the stretch of the first run entered that holds it.
    struct Stretch {
        std::uint32_t low;
        std::uint32_t high;
        std::uint32_t run;
    };

    void ReadBlock(std::string_view keyword, Operands& operands);
    void ReadCodeSpaces(Operands& operands);
    void ReadChars(Operands& operands);
    void ReadRanges(Operands& operands);
    void EnterRange(std::uint32_t low, std::uint32_t high, PdfDirectObj& destination);
    void Enter(std::uint32_t code, std::u16string text);
    // Remakes the stretches from the runs.
    void Index();
    // The stretch holding the code, or null.
    const Stretch* Find(std::uint32_t code) const;

    std::vector<Run> runs_;
    std::vector<Stretch> stretches_;
    std::size_t size_ = 0;
    std::vector<CodeSpace> codeSpaces_;
    // Codes offered to the map so far, entered or not.
    std::size_t offered_ = 0;
};
