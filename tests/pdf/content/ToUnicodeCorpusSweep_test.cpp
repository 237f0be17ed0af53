// Every /ToUnicode map of the real-world files in the shared corpus, read by the map reader and
// by a small independent reading of the same text here: both must find the same codes with
// the same texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "pdf/content/font/PdfToUnicodeMap.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Texts = std::map<std::uint32_t, std::u16string>;

// A token of a character map: a hex string's bytes, "[" or "]", or a keyword.
struct Token {
    enum Kind { kHex, kOpen, kClose, kWord } kind;
    std::string text;
};

// Splits the map into the tokens ReferenceTexts needs. Digits outside hex strings are passed over,
// so the count in "100 beginbfchar" gives no token, and a name such as /CMapName comes out as a
// word without its slash.
std::vector<Token> Tokens(const std::string& cmap) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < cmap.size();) {
        char c = cmap[i];
        if (c == '<' && i + 1 < cmap.size() && cmap[i + 1] != '<') {
            std::size_t end = cmap.find('>', i);
            // A hex string with no closing bracket ends the reading, but the tokens found so far
            // are still returned.
            if (end == std::string::npos) break;
            std::string digits;
            for (std::size_t k = i + 1; k < end; ++k) {
                if (std::isxdigit(static_cast<unsigned char>(cmap[k]))) digits += cmap[k];
            }
            // A missing last digit counts as 0, as in PDF hex strings: the digits ABC give the
            // bytes AB and C0.
            if (digits.size() % 2) digits += '0';
            std::string bytes;
            for (std::size_t k = 0; k < digits.size(); k += 2) {
                bytes += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
            }
            tokens.push_back({Token::kHex, bytes});
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c == '[' ? Token::kOpen : Token::kClose, ""});
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < cmap.size() && std::isalnum(static_cast<unsigned char>(cmap[end]))) ++end;
            tokens.push_back({Token::kWord, cmap.substr(i, end - i)});
            i = end;
        } else {
            ++i;
        }
    }
    return tokens;
}

// Joins the bytes into UTF-16 units, high byte first, so 00 41 becomes U+0041. A surrogate pair
// stays two units.
std::u16string Units(const std::string& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                       static_cast<unsigned char>(bytes[i + 1]));
    }
    // A last byte without a partner becomes a unit of its own: a lone 41 is also U+0041.
    if (bytes.size() % 2) units += static_cast<char16_t>(static_cast<unsigned char>(bytes.back()));
    return units;
}

// Reads one to four bytes as a big-endian number: 01 02 is 258. The length is not kept, so 01 and
// 00 01 are the same code. On false, the code must not be used.
bool Code(const std::string& bytes, std::uint32_t& code) {
    if (bytes.empty() || bytes.size() > 4) return false;
    code = 0;
    for (unsigned char b : bytes) code = code << 8 | b;
    return true;
}

// The codes and texts of well-formed bfchar and bfrange blocks; a code keeps its first text.
// Ranges that count up a surrogate pair or run past U+FFFF are left to the unit tests.
Texts ReferenceTexts(const std::string& cmap, bool& plain) {
    Texts texts;
    // Turns false at a range this function does not expand. The result is then incomplete and the
    // caller must not compare it.
    plain = true;
    std::vector<Token> tokens = Tokens(cmap);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::kWord) continue;
        if (tokens[i].text == "beginbfchar") {
            // Takes source and text in pairs until a token that is not a hex string, normally
            // endbfchar. A pair with an empty text adds nothing.
            for (++i; i + 1 < tokens.size() && tokens[i].kind == Token::kHex; i += 2) {
                std::uint32_t code;
                if (tokens[i + 1].kind == Token::kHex && Code(tokens[i].text, code) &&
                    !tokens[i + 1].text.empty()) {
                    texts.emplace(code, Units(tokens[i + 1].text));
                }
            }
        } else if (tokens[i].text == "beginbfrange") {
            // The loop has no step of its own, because an array range takes a varying number of
            // tokens and a plain range takes three.
            for (++i; i + 2 < tokens.size() && tokens[i].kind == Token::kHex;) {
                std::uint32_t low, high;
                bool codes = Code(tokens[i].text, low) && Code(tokens[i + 1].text, high);
                if (tokens[i + 2].kind == Token::kOpen) {
                    std::vector<std::u16string> elements;
                    // The elements are collected before the codes are checked, so that the
                    // position moves past the array even when its range is dropped.
                    for (i += 3; i < tokens.size() && tokens[i].kind == Token::kHex; ++i) {
                        elements.push_back(Units(tokens[i].text));
                    }
                    ++i;  // the closing bracket
                    if (!codes || high < low) continue;
                    // An array of one string is not expanded here, even for a range of one code;
                    // it takes the whole map out of the comparison.
                    if (elements.size() == 1) {
                        plain = false;
                        continue;
                    }
                    // Both ends of the range count. For codes 1 to 3 and two elements, 1 and 2 get
                    // texts and 3 gets none; elements beyond the range are ignored. An empty
                    // element leaves its code without a text but does not shift the later ones.
                    for (std::size_t k = 0; k < elements.size() && k <= high - low; ++k) {
                        if (!elements[k].empty())
                            texts.emplace(low + std::uint32_t(k), elements[k]);
                    }
                    continue;
                }
                std::u16string first = Units(tokens[i + 2].text);
                i += 3;
                if (!codes || high < low || first.empty()) continue;
                if (high - low >= PdfToUnicodeMap::kMaxRange ||
                    (first.back() >= 0xD800 && first.back() <= 0xDFFF) ||
                    first.back() + (high - low) > 0xFFFF) {
                    plain = false;
                    continue;
                }
                // The last unit alone counts up: codes 10 to 12 hex with the text 0041 give A, B
                // and C. Counting the distance instead of the code lets a range end at FFFFFFFF
                // without wrapping round.
                for (std::uint32_t k = 0; k <= high - low; ++k) {
                    std::u16string text = first;
                    text.back() = static_cast<char16_t>(text.back() + k);
                    texts.emplace(low + k, text);
                }
            }
            // Steps back so that the outer loop's increment lands on the token that stopped this
            // block.
            --i;
        }
    }
    return texts;
}

// The decoded data of every stream in the file that holds a character map: the value after
// each "obj" keyword is read, and its stream decoded.
std::vector<std::string> CharacterMaps(std::string& file) {
    // Searches the raw bytes for objects instead of following the cross-reference table. Streams
    // cannot lie inside object streams, so this search need not open those.
    std::vector<std::string> maps;
    for (std::size_t at = file.find("obj"); at != std::string::npos;
         at = file.find("obj", at + 3)) {
        // The white space before the keyword tells "12 0 obj" from "endobj", whose last three
        // letters match too.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(file[at - 1]))) continue;
        bstreambuf buffer(file.data() + at + 3, file.size() - at - 3);
        std::istream in(&buffer);
        try {
            PdfDirectObj value;
            value.Read(in);
            if (value.GetKind() != PdfDirectObj::kStream) continue;
            // Images, forms and font programs are not decoded: a map has none of their keys.
            if (value.Get("/Subtype") || value.Get("/Length1") || value.Get("/Width")) continue;
            const std::string& data = value.GetStream();
            // The shared start of beginbfchar and beginbfrange, so a map with either block is
            // kept.
            if (data.find("beginbf") != std::string::npos) maps.push_back(data);
        } catch (const V5R_EXCEPTION&) {
        }
    }
    return maps;
}

TEST(ToUnicodeCorpusSweep, MapsAgreeWithAnIndependentReading) {
    std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    int maps = 0;
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pdf") continue;
        std::string file = varolis::testing::ScratchDir::Read(entry.path());
        for (const std::string& cmap : CharacterMaps(file)) {
            SCOPED_TRACE(entry.path().filename().string());
            ++maps;
            PdfToUnicodeMap map;
            // Runs before the plain check, so the reader must get through the maps that are not
            // compared as well.
            map.Read(cmap);
            bool plain = false;
            Texts expected = ReferenceTexts(cmap, plain);
            if (!plain) continue;
            ++compared;
            Texts read;
            // Built from the reader's own list of codes, so a code it finds too many fails the
            // comparison just as a missing one does.
            for (std::uint32_t code : map.Codes()) read[code] = map.Text(code);
            EXPECT_EQ(read, expected);
        }
    }
    std::cout << maps << " character maps, " << compared << " compared in full\n";
    // An exact count, so a change to the corpus or to what CharacterMaps finds shows up here. With
    // 62 maps, the next check lets at most 7 go uncompared.
    EXPECT_EQ(maps, 62);
    EXPECT_GE(compared, 55);
}

}  // namespace
