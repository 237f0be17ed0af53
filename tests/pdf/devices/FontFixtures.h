#pragma once
// Font programs of the installed URW and Liberation faces as test pages embed them: the bytes
// of a file, glyph widths and ids through FreeType, and a Type 1 file split into the parts
// whose lengths a font stream declares.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/testing/PdfFixture.h"

namespace raster_testing::fonts {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Glyph widths of codes 32..126 in thousandths of an em, and glyph ids, through FreeType.
class FontMetrics {
public:
    explicit FontMetrics(const std::filesystem::path& path) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path.c_str(), 0, &face_);
    }
    ~FontMetrics() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    int Width(unsigned code) const {
        if (FT_Load_Char(face_, code, FT_LOAD_NO_SCALE) != 0) return 0;
        return static_cast<int>(face_->glyph->metrics.horiAdvance * 1000 / face_->units_per_EM);
    }
    unsigned GlyphId(unsigned code) const { return FT_Get_Char_Index(face_, code); }
    std::string Widths() const {
        std::string widths = "[";
        for (unsigned code = 32; code <= 126; ++code) widths += std::to_string(Width(code)) + " ";
        return widths + "]";
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// A Type 1 font file as a PDF embeds it (the URW files have their encrypted part in binary
// already): the lengths of the clear part, the encrypted part and the closing zeros.
struct EmbeddedType1 {
    std::string data;
    std::size_t clear = 0;
    std::size_t binary = 0;
    std::size_t trailer = 0;
};

inline EmbeddedType1 SplitType1(std::string file) {
    EmbeddedType1 font;
    const std::size_t eexec = file.find("eexec");
    font.clear = file.find_first_not_of("\r\n", eexec + 5);
    const std::size_t zeros = file.find(std::string(64, '0'), font.clear);
    font.binary = zeros - font.clear;
    font.trailer = file.size() - zeros;
    font.data = std::move(file);
    return font;
}

// A file of one 200 x 200 page showing the content with the fonts the callback adds to the file;
// the callback gives the page's /Font entries.
inline std::string OnePageWithFonts(
    const std::function<std::string(varolis::testing::PdfFixture&)>& fonts,
    const std::string& content) {
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    const std::string entries = fonts(f);
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << " + entries +
                 " >> >> /Contents 4 0 R >>");
    f.AddStream(4, "", content);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

}  // namespace raster_testing::fonts
