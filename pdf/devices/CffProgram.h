#pragma once
// A compact font format program read with every offset, count and length checked against
// its bytes: the name, the Top DICT, the strings, the charset, the charstrings, the global
// subroutines and, per font dictionary (one, or one per FD of a CID-keyed program), the
// Private DICT with its local subroutines and widths. Bad programs throw V5R_EXCEPTION.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CffProgram {
public:
    // One DICT operand.
    struct Operand {
        double value = 0;
    };
    // DICT entries in program order, by operator: b0, or 1200 + b1 for the two-byte
    // operators 12 b1. A later entry of the same operator overrides an earlier one.
    using Dict = std::vector<std::pair<int, std::vector<Operand>>>;
    using Entries = std::vector<std::span<const std::uint8_t>>;

    struct FontDict {
        Dict privateDict;
        Entries localSubrs;
        double defaultWidth = 0;
        double nominalWidth = 0;
        std::vector<Operand> fontMatrix;  // of a CID-keyed program's font dictionary
    };

    explicit CffProgram(std::span<const std::uint8_t> bytes);

    const std::string& Name() const { return name_; }
    const Dict& Top() const { return top_; }
    bool CidKeyed() const { return cidKeyed_; }
    // SID of the glyph for a name-keyed program, CID for a CID-keyed one.
    std::uint32_t GlyphKey(std::size_t glyph) const { return charset_[glyph]; }
    const Entries& CharStrings() const { return charStrings_; }
    // A name-keyed program whose Top DICT gives an encoding of its own rather than a
    // predefined one: the codes it gives each glyph (supplements included), else none.
    bool HasOwnEncoding() const { return !encoding_.empty(); }
    const std::vector<std::uint8_t>& EncodedCodes(std::size_t glyph) const {
        return encoding_[glyph];
    }
    const Entries& GlobalSubrs() const { return globalSubrs_; }
    const FontDict& FontDictOf(std::size_t glyph) const;
    const FontDict& FirstFontDict() const { return fontDicts_.front(); }
    std::string String(std::uint32_t sid) const;

    // The operands of the entry, or null when the DICT lacks it.
    static const std::vector<Operand>* Find(const Dict& dict, int op);
    static std::uint32_t ReadBigEndian(std::span<const std::uint8_t> bytes, std::size_t offset,
                                       int n);

private:
    Entries ReadIndex(std::size_t& offset) const;
    Dict ReadDict(std::span<const std::uint8_t> bytes) const;
    FontDict ReadFontDict(const Dict& dict) const;
    void ReadCharset(std::size_t offset);
    void ReadFdSelect(std::size_t offset);
    void ReadEncoding(std::size_t offset);
    std::size_t OffsetOf(const Dict& dict, int op, std::size_t position = 0) const;

    std::span<const std::uint8_t> bytes_;
    std::string name_;
    Dict top_;
    Entries strings_;
    Entries globalSubrs_;
    Entries charStrings_;
    std::vector<std::uint32_t> charset_;
    bool cidKeyed_ = false;
    std::vector<FontDict> fontDicts_;
    std::vector<std::uint8_t> fdSelect_;
    std::vector<std::vector<std::uint8_t>> encoding_;
};
