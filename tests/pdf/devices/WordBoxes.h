#pragma once
// Words with boxes, as the extraction device gives them split at blanks and as
// `pdftotext -bbox-layout` writes them, for the cross-checks of the text devices.

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_ExtractText.h"
#include "support/core/Rect.h"
#include "tests/testing/PdfFixture.h"

namespace varolis::testing {

struct BoxedWord {
    std::string text;
    v5r::Rect box;
};

// Each word entry split at its blanks; each part boxed from its first glyph to the point where
// its last glyph ends.
inline std::vector<BoxedWord> SplitWords(const PdfDevice_ExtractText::WordMap& words) {
    std::vector<BoxedWord> out;
    for (const auto& [key, run] : words) {
        if (run.IsBox()) continue;
        const std::string& text = run.GetText();
        std::size_t start = 0;
        while (start < text.size()) {
            if (text[start] == ' ') {
                ++start;
                continue;
            }
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            BoxedWord word{text.substr(start, end - start),
                           run.GetBox(static_cast<std::int64_t>(start), static_cast<std::int64_t>(end))};
            word.box.Normalize();
            out.push_back(word);
            start = end;
        }
    }
    return out;
}

// The words of one page (1-based) as pdftotext -bbox-layout finds them, in its reading order.
inline std::vector<BoxedWord> PdftotextWords(const std::string& path, int page) {
    const std::string html = RunTool("pdftotext -q -bbox-layout -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " " + ShellQuote(path) + " - 2>/dev/null");
    static const std::regex wordPattern(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<BoxedWord> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), wordPattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        std::string text = m[5];
        for (const auto& [entity, plain] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"},
                                            {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}}) {
            for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
                text.replace(at, entity.size(), plain);
        }
        out.push_back({text, v5r::Rect::FromCorners(std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                                    std::stod(m[4]))});
    }
    return out;
}

}  // namespace varolis::testing
