#pragma once
// Writes small name-keyed compact font format programs for tests: a name, custom strings,
// a format 0 charset, an encoding of the program's own, charstrings, global and local
// subroutines and Private DICT entries, every offset computed.

#include <cstdint>
#include <string>
#include <vector>

namespace cff_testing {

using Bytes = std::vector<std::uint8_t>;

// A Type 2 (and DICT) number as the 16-bit form 28.
inline Bytes Num(int value) {
    return {28, static_cast<std::uint8_t>((value >> 8) & 0xFF), static_cast<std::uint8_t>(value & 0xFF)};
}

// Numbers followed by an operator (12 x operators as 1200 + x).
inline Bytes Op(std::initializer_list<int> numbers, int op) {
    Bytes bytes;
    for (const int n : numbers) {
        const Bytes encoded = Num(n);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    if (op >= 1200) {
        bytes.push_back(12);
        op -= 1200;
    }
    bytes.push_back(static_cast<std::uint8_t>(op));
    return bytes;
}

// A DICT real number operand (operator byte 30) from its decimal text: digits, '.', 'E',
// 'E-' and '-' as nibbles, ended by 0xF.
inline Bytes Real(const std::string& text) {
    std::vector<std::uint8_t> nibbles;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            nibbles.push_back(static_cast<std::uint8_t>(c - '0'));
        } else if (c == '.') {
            nibbles.push_back(0xA);
        } else if (c == 'E' && i + 1 < text.size() && text[i + 1] == '-') {
            nibbles.push_back(0xC);
            ++i;
        } else if (c == 'E') {
            nibbles.push_back(0xB);
        } else if (c == '-') {
            nibbles.push_back(0xE);
        }
    }
    nibbles.push_back(0xF);
    if (nibbles.size() % 2) nibbles.push_back(0xF);
    Bytes bytes = {30};
    for (std::size_t i = 0; i < nibbles.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
    return bytes;
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

struct CffSpec {
    std::string name = "TestFont";
    std::vector<std::string> strings;   // SIDs 391 and up
    std::vector<std::uint16_t> charset;  // SIDs of glyphs 1 and up
    std::vector<Bytes> charStrings;      // glyph 0 first
    std::vector<Bytes> globalSubrs;
    std::vector<Bytes> localSubrs;
    Bytes privateDict;                   // entries besides Subrs
    Bytes topDict;                       // entries besides charset, CharStrings, Private
    int predefinedCharset = -1;          // 0, 1 or 2 instead of the charset above
    Bytes encoding;                      // the program's own encoding, when not empty
};

class CffBuilder {
public:
    static Bytes Build(const CffSpec& spec) {
        Bytes strings;
        std::vector<Bytes> stringEntries;
        for (const auto& s : spec.strings) stringEntries.emplace_back(s.begin(), s.end());
        const Bytes nameIndex = Index({Bytes(spec.name.begin(), spec.name.end())});
        const Bytes stringIndex = Index(stringEntries);
        const Bytes globalIndex = Index(spec.globalSubrs);
        Bytes charset = {0};
        for (const std::uint16_t sid : spec.charset) {
            charset.push_back(static_cast<std::uint8_t>(sid >> 8));
            charset.push_back(static_cast<std::uint8_t>(sid & 0xFF));
        }
        const Bytes charStringIndex = Index(spec.charStrings);
        Bytes privateDict = spec.privateDict;
        if (!spec.localSubrs.empty()) {
            const Bytes subrs = Join({Long(static_cast<std::int32_t>(privateDict.size() + 6)), {19}});
            privateDict.insert(privateDict.end(), subrs.begin(), subrs.end());
        }
        const Bytes localIndex = spec.localSubrs.empty() ? Bytes{} : Index(spec.localSubrs);
        // Top DICT: the given entries, then charset, CharStrings and Private with 5-byte
        // offsets, so that its size is known before the offsets are.
        const std::size_t encodingEntry = spec.encoding.empty() ? 0 : 6;
        const std::size_t topSize = spec.topDict.size() + 6 + encodingEntry + 6 + 11;
        const std::size_t topIndexSize = 2 + 1 + 4 * 2 + topSize;
        const std::size_t charsetAt = 4 + nameIndex.size() + topIndexSize + stringIndex.size() + globalIndex.size();
        const std::size_t encodingAt = charsetAt + charset.size();
        const std::size_t charStringsAt = encodingAt + spec.encoding.size();
        const std::size_t privateAt = charStringsAt + charStringIndex.size();
        const Bytes encoding = spec.encoding.empty()
                                   ? Bytes{}
                                   : Join({Long(static_cast<std::int32_t>(encodingAt)), {16}});
        const Bytes top =
            Join({spec.topDict,
                  Long(static_cast<std::int32_t>(
                      spec.predefinedCharset >= 0 ? static_cast<std::size_t>(spec.predefinedCharset)
                                                  : charsetAt)),
                  {15},
                  encoding,
                  Long(static_cast<std::int32_t>(charStringsAt)),
                  {17},
                  Long(static_cast<std::int32_t>(privateDict.size())),
                  Long(static_cast<std::int32_t>(privateAt)),
                  {18}});
        return Join({{1, 0, 4, 4},
                     nameIndex,
                     Index({top}),
                     stringIndex,
                     globalIndex,
                     charset,
                     spec.encoding,
                     charStringIndex,
                     privateDict,
                     localIndex});
    }

    // A CID-keyed program of the same parts: the charset gives each glyph's CID, and one font
    // dictionary (fontDict, then its Private DICT) serves every glyph. spec.topDict must
    // begin with ROS.
    static Bytes BuildCidKeyed(const CffSpec& spec, const Bytes& fontDict) {
        std::vector<Bytes> stringEntries;
        for (const auto& s : spec.strings) stringEntries.emplace_back(s.begin(), s.end());
        const Bytes nameIndex = Index({Bytes(spec.name.begin(), spec.name.end())});
        const Bytes stringIndex = Index(stringEntries);
        const Bytes globalIndex = Index(spec.globalSubrs);
        Bytes charset = {0};
        for (const std::uint16_t cid : spec.charset) {
            charset.push_back(static_cast<std::uint8_t>(cid >> 8));
            charset.push_back(static_cast<std::uint8_t>(cid & 0xFF));
        }
        const Bytes charStringIndex = Index(spec.charStrings);
        const Bytes fdSelect(spec.charStrings.size() + 1, 0);
        // Top DICT: the given entries, then charset, CharStrings, FDArray and FDSelect with
        // 5-byte offsets; the font dictionary ends with Private, so both sizes are known first.
        const std::size_t topSize = spec.topDict.size() + 6 + 6 + 7 + 7;
        const std::size_t charsetAt =
            4 + nameIndex.size() + 11 + topSize + stringIndex.size() + globalIndex.size();
        const std::size_t charStringsAt = charsetAt + charset.size();
        const std::size_t fdSelectAt = charStringsAt + charStringIndex.size();
        const std::size_t fdArrayAt = fdSelectAt + fdSelect.size();
        const std::size_t privateAt = fdArrayAt + 11 + fontDict.size() + 11;
        const Bytes top = Join({spec.topDict, Long(static_cast<std::int32_t>(charsetAt)), {15},
                                Long(static_cast<std::int32_t>(charStringsAt)), {17},
                                Long(static_cast<std::int32_t>(fdArrayAt)), {12, 36},
                                Long(static_cast<std::int32_t>(fdSelectAt)), {12, 37}});
        const Bytes fd =
            Join({fontDict, Long(static_cast<std::int32_t>(spec.privateDict.size())),
                  Long(static_cast<std::int32_t>(privateAt)), {18}});
        return Join({{1, 0, 4, 4}, nameIndex, Index({top}), stringIndex, globalIndex, charset,
                     charStringIndex, fdSelect, Index({fd}), spec.privateDict});
    }

    static Bytes Index(const std::vector<Bytes>& entries) {
        if (entries.empty()) return {0, 0};
        Bytes bytes = {static_cast<std::uint8_t>(entries.size() >> 8),
                       static_cast<std::uint8_t>(entries.size() & 0xFF), 4};
        std::uint32_t offset = 1;
        const auto put = [&bytes](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        };
        put(offset);
        for (const Bytes& entry : entries) put(offset += static_cast<std::uint32_t>(entry.size()));
        for (const Bytes& entry : entries) bytes.insert(bytes.end(), entry.begin(), entry.end());
        return bytes;
    }

    static Bytes Long(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        return {29, static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    }
};

}  // namespace cff_testing
