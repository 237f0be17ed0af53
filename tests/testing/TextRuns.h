#pragma once
// The glyphs of the "text" lines a recording device wrote: each glyph's code and device
// position, in the order drawn.

#include <sstream>
#include <string>
#include <vector>

namespace varolis::testing {

struct RecordedGlyph {
    unsigned code = 0;
    double x = 0;
    double y = 0;
};

inline std::vector<RecordedGlyph> RecordedGlyphs(const std::string& lines) {
    std::vector<RecordedGlyph> glyphs;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("text ", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(" glyphs") + 7));
        std::string word;
        while (words >> word) {
            const std::size_t at = word.find('@');
            RecordedGlyph glyph;
            glyph.code = static_cast<unsigned>(std::stoul(word.substr(0, at)));
            glyph.x = std::stod(word.substr(at + 1));
            words >> glyph.y;
            glyphs.push_back(glyph);
        }
    }
    return glyphs;
}

}  // namespace varolis::testing
