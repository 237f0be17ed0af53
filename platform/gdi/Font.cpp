/*
 * Turns a requested name, weight, slant and height into a Cairo font face and an em size. Create
 * asks fontconfig for the closest face, wraps it for Cairo and, for zero or positive heights,
 * measures the face to convert a cell height into an em size. The finished Font owns the face
 * until its destructor runs.
 */
#include "platform/gdi/Font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>

#include "platform/gdi/ApplicationFonts.h"

namespace gdi {

namespace {

// The best face fontconfig offers for the name, weight and slant; null when none.
FcPattern* MatchFace(FcConfig* config, const std::string& faceName, std::int32_t weight,
                     bool italic) {
    FcPattern* pattern = FcPatternCreate();
    // Without a name no family is asked for, and fontconfig's own defaults choose one.
    if (!faceName.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : kFwNormal));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied first.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// Ascent plus descent of the face at an em size of one.
double CellPerEm(cairo_font_face_t* face) {
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    // At an em size of one, hinted metrics would be rounded to whole units and spoil the ratio.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &identity, &identity, options);
    cairo_font_extents_t extents{};
    cairo_scaled_font_extents(scaled, &extents);
    cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(options);
    const double cell = extents.ascent + extents.descent;
    // Create divides by this, so a face without usable metrics counts as 1.
    return cell > 0 ? cell : 1;
}

}  // namespace

std::unique_ptr<Font> Font::Create(std::int32_t height, std::int32_t weight, bool italic,
                                   std::uint32_t, std::uint32_t, const std::string& faceName) {
    FcConfig* config = ApplicationFonts::Config();
    if (!config) return nullptr;
    FcPattern* match = MatchFace(config, faceName, weight, italic);
    if (!match) return nullptr;
    FcChar8* family = nullptr;
    std::string familyName;
    // The string belongs to the pattern and has to be copied before match is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        familyName = reinterpret_cast<const char*>(family);
    // The face keeps its own reference to the pattern.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    double emSize = std::abs(static_cast<double>(height));
    // Height -12 is an em size of 12 as it stands. Height 16 on a face whose cell is 1.15 em gives
    // 16 / 1.15, about 13.9.
    if (height >= 0) {
        const double cell = height == 0 ? kDefaultCellHeight : height;
        emSize = cell / CellPerEm(face);
    }
    return std::unique_ptr<Font>(new Font(height, faceName, familyName, face, emSize));
}

Font::Font(std::int32_t height, std::string faceName, std::string family, cairo_font_face_t* face,
           double emSize)
    : height_(height),
      faceName_(std::move(faceName)),
      family_(std::move(family)),
      face_(face),
      emSize_(emSize) {}

Font::~Font() { cairo_font_face_destroy(face_); }

}  // namespace gdi
