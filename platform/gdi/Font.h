#pragma once
// A logical font (CreateFont): a face found by name through fontconfig, so that "Arial",
// "Times New Roman" and "Courier New" find their metric-compatible Liberation faces, at a
// height in logical units. A negative height is the character height (the em size), a positive
// one the cell height (ascent plus descent), zero the default height.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace gdi {

// Font weights and the precision and quality values the callers pass.
constexpr std::int32_t kFwNormal = 400;
constexpr std::int32_t kFwBold = 700;
constexpr std::uint32_t kOutDefaultPrecis = 0;
constexpr std::uint32_t kOutTtOnlyPrecis = 7;
constexpr std::uint32_t kDefaultQuality = 0;
constexpr std::uint32_t kProofQuality = 2;

class Font {
public:
    // The cell height of a font created with height 0.
    static constexpr double kDefaultCellHeight = 16;

    // CreateFont: null when fontconfig finds no face at all. Output precision and quality are
    // accepted; every face fontconfig gives is an outline face drawn at full quality.
    static std::unique_ptr<Font> Create(std::int32_t height, std::int32_t weight, bool italic,
                                        std::uint32_t outputPrecision, std::uint32_t quality,
                                        const std::string& faceName);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    std::int32_t Height() const { return height_; }
    const std::string& FaceName() const { return faceName_; }
    // The family of the face fontconfig chose.
    const std::string& FamilyName() const { return family_; }
    cairo_font_face_t* Face() const { return face_; }
    // The em size in logical units for the requested height.
    double EmSize() const { return emSize_; }

private:
    Font(std::int32_t height, std::string faceName, std::string family, cairo_font_face_t* face,
         double emSize);

    std::int32_t height_;
    std::string faceName_;
    std::string family_;
    cairo_font_face_t* face_;
    double emSize_;
};

}  // namespace gdi
