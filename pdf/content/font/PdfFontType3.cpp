// The glyphs of Type 3 fonts: a glyph's procedure from /CharProcs is run through the
// interpreter, with the font matrix and the text rendering matrix the font was made for, onto
// a surface of the device's own; the picture becomes the glyph image the text runs draw.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/content/engine/PdfCmd_Marked.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/font/PdfFontEncoding.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr const char kType3Failure[] = "PdfFont::GetCharType3()";
// A glyph may show text in a Type 3 font, whose glyphs are rendered while it is; deeper
// nesting than this is not drawn, which also ends a glyph that shows itself.
constexpr int kMaxType3Depth = 3;
// No glyph surface is larger than this many pixels on a side.
constexpr double kMaxGlyphSide = 4096;
// Operator type ids.
constexpr std::int32_t kInlineImage = 3;
constexpr std::int32_t kXObject = 6;
constexpr std::int32_t kGlyphColored = 13;
constexpr std::int32_t kGlyphShape = 14;
constexpr std::int32_t kShading = 64;

// The Type 3 glyph renders running on this thread, nested ones included. Fonts are used on
// the thread that renders their device, so the count is the nesting of one render.
thread_local int type3Depth = 0;

class DepthScope {
public:
    DepthScope() { ++type3Depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    ~DepthScope() { --type3Depth; }
};

PdfDirectObj* Entry(PdfEngine& engine, PdfDirectObj* dict, const char* key) {
    if (!dict ||
        (dict->GetKind() != PdfDirectObj::kDict && dict->GetKind() != PdfDirectObj::kStream))
        return nullptr;
    PdfDirectObj* value = dict->Get(key);
    return value ? value->GetRefObject(engine.GetViewId()) : nullptr;
}

bool SetsColor(const PdfCmd& command) {
    const std::int32_t type = command.GetType();
    return command.IsFillColorOp() || command.IsStrokeColorOp() || (type >= 33 && type <= 36);
}

bool PaintsOwnColors(const PdfCmd& command) {
    const std::int32_t type = command.GetType();
    return SetsColor(command) || type == kInlineImage || type == kXObject || type == kShading;
}

std::string CodeText(const std::string& name, std::uint32_t code) {
    char text[32];
    std::snprintf(text, sizeof text, " : %u)", code);
    return "(" + name + text;
}

}  // namespace

bool PdfFont::Type3NestingFull(std::uint32_t code) const {
    if (type3Depth < kMaxType3Depth) return false;
    device_.GetEngine()->Warn(std::string(kType3Failure) + " - Type 3 glyphs nested too deeply " +
                              CodeText(name_, code));
    return true;
}

v5r::Rect PdfFont::Type3GlyphBox(const PdfCmd* metrics) const {
    v5r::Rect box = type3BBox_;
    if (!metrics || metrics->GetType() != kGlyphShape) return box;
    const auto& d1 = static_cast<const PdfCmd_d1&>(*metrics);
    const v5r::Rect own =
        v5r::Rect::FromCorners(d1.GetValue(2), d1.GetValue(3), d1.GetValue(4), d1.GetValue(5));
    if (own.IsEmpty()) return box;
    if (box.IsEmpty()) return own;
    return box.Union(own.x, own.y, own.width, own.height);
}

const PdfCmd* PdfFont::PrepareType3Commands(std::uint32_t code,
                                            std::vector<std::unique_ptr<PdfCmd>>& commands) {
    const auto found = std::find_if(commands.begin(), commands.end(), [](const auto& command) {
        return command->GetType() == kGlyphColored || command->GetType() == kGlyphShape;
    });
    const PdfCmd* metrics = found == commands.end() ? nullptr : found->get();
    if (!metrics || metrics->GetType() == kGlyphShape) {
        // A shape glyph is painted in the text colour: its own colours do not count.
        std::erase_if(commands, [](const auto& command) { return SetsColor(*command); });
    } else if (std::any_of(commands.begin(), commands.end(),
                           [](const auto& command) { return PaintsOwnColors(*command); })) {
        coloredGlyphs_.insert(code);
    }
    return metrics;
}

v5r::Rect PdfFont::Type3PixelBox(const PdfMatrix& toDevice, const PdfCmd* metrics) const {
    // Font boxes are often too small or empty: the glyph gets at least two ems around its
    // origin.
    const PdfMatrix em(matrix_.a(), matrix_.b(), matrix_.c(), matrix_.d(), 0, 0);
    const v5r::Rect ems = em.TransformRect(v5r::Rect::FromCorners(-500, -500, 1500, 1500));
    const v5r::Rect own = toDevice.TransformRect(Type3GlyphBox(metrics));
    const v5r::Rect box = own.IsEmpty() ? ems : own.Union(ems.x, ems.y, ems.width, ems.height);
    // Whole pixels, with one more on each side for the anti-aliased edges and one for the
    // half-pixel shift of the glyph origin.
    const double left = std::floor(box.x) - 1;
    const double top = std::floor(box.y) - 1;
    return v5r::Rect(left, top, std::ceil(box.x + box.width) + 2 - left,
                     std::ceil(box.y + box.height) + 2 - top);
}

std::unique_ptr<PdfImage> PdfFont::GetCharType3(std::uint32_t code) {
    PdfEngine& engine = *device_.GetEngine();
    if (!device_.CanRenderGroups() || code > 0xFFFF) return nullptr;
    const std::string name =
        encoding_ ? encoding_->GlyphName(static_cast<std::uint16_t>(code)) : "";
    if (name.size() < 2) {
        engine.Warn("PdfFont::GetCharType3 - Character code not in font encoding vector " +
                    CodeText(name_, code));
        return nullptr;
    }
    const DepthScope depth;
    PdfDirectObj* procedure = Entry(engine, Entry(engine, dict_, "/CharProcs"), name.c_str());
    if (!procedure || procedure->GetKind() != PdfDirectObj::kStream)
        throw V5R_EXCEPTION(kType3Failure);
    std::unique_ptr<PdfEngine::CmdList> commands;
    engine.ParseCmds(commands, procedure->GetStream(), false);
    const PdfCmd* metrics = PrepareType3Commands(code, *commands);
    // Glyph space to device pixels, the glyph origin at (0, 0).
    const PdfMatrix toDevice =
        fontMatrix_.Multiply(PdfMatrix(1000, 0, 0, 1000, 0, 0))
            .Multiply(PdfMatrix(matrix_.a(), matrix_.b(), matrix_.c(), matrix_.d(), 0, 0));
    const v5r::Rect box = Type3PixelBox(toDevice, metrics);
    if (!(box.width <= kMaxGlyphSide && box.height <= kMaxGlyphSide)) {
        engine.Warn(std::string(kType3Failure) + " - Glyph too large " + CodeText(name_, code));
        return nullptr;
    }
    // The glyph origin sits on a pixel corner of the image. Images are drawn at whole pixels,
    // the position floored: the image's origin half a pixel further out makes that a rounding
    // of the glyph origin to the nearest pixel corner.
    const PdfMatrix glyphMatrix = toDevice.Multiply(PdfMatrix(1, 0, 0, 1, -box.x, -box.y));
    PdfDirectObj* resources = Entry(engine, dict_, "/Resources");
    if (resources && resources->GetKind() != PdfDirectObj::kDict) resources = nullptr;
    std::unique_ptr<PdfImage> image(device_.RenderGroup(
        *commands, glyphMatrix, v5r::Rect(0, 0, box.width, box.height), resources));
    if (!image) return nullptr;
    image->MakeRGB(image->GetWidth(), image->GetHeight());
    image->SetBitmapOrigin(-box.x - 0.5, -box.y - 0.5);
    return image;
}
