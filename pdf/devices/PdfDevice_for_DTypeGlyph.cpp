// The raster device's fonts and glyphs: engine fonts through the font manager, typefaces at
// each font's device size and orientation, glyph images for the text runs and text clips.
//
// Fonts and typefaces live in the font manager's one shared engine. Every series of calls on
// it (typeface create, select, glyph output) holds the manager's lock, and a glyph drawn into
// one of this device's planes leaves no plane of the device selected in the shared engine.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/content/engine/PdfCmd_Text.h"
#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/font/PdfFontEncoding.h"
#include "pdf/content/font/PdfFontMgr.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/devices/DTypeMgr.h"
#include "pdf/devices/PdfGlyphCache.h"
#include "pdf/devices/PdfDevice_for_DType.h"
#include "pdf/document/PdfLink.h"
#include "support/core/V5R_Exception.h"

namespace dt = platform::dtype;

namespace {

constexpr const char kFontFailure[] = "PdfDevice::FontInitEmb_for_TextDraw()";
constexpr const char kGlyphFailure[] = "PdfDevice_for_DType::TextDrawEmb1()";
// Descriptor flag of a symbolic font.
constexpr std::uint32_t kSymbolic = 0x4;
// The action kind of a URI link.
constexpr std::int32_t kUriAction = 27;
// Half the side of the box a drawn glyph copies out.
constexpr std::int32_t kGlyphReach = 60;

// The Unicode value of a WinAnsi code (the substitutes are TrueType faces with a Unicode map).
std::uint32_t WinAnsiToUnicode(std::uint32_t code) {
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : code;
}

DTypeMgr::FontRequest::Program ProgramOf(std::int32_t kind) {
    switch (kind) {
        case PdfFont::kType1Program:
            return DTypeMgr::FontRequest::Program::kType1;
        case PdfFont::kTrueTypeProgram:
            return DTypeMgr::FontRequest::Program::kTrueType;
        case PdfFont::kCompactProgram:
            return DTypeMgr::FontRequest::Program::kCompact;
        default:
            return DTypeMgr::FontRequest::Program::kNone;
    }
}

// The whole pixel a device coordinate falls in, as images are placed.
std::int32_t WholePixel(double value) {
    if (!(value == value)) return 0;
    constexpr double kLimit = 1 << 30;
    return static_cast<std::int32_t>(std::floor(std::clamp(value, -kLimit, kLimit)));
}

// Selects no surface in the shared engine when a glyph draw ends, however it ends, so that
// the engine never keeps a pointer into this device's planes.
class SurfaceRelease {
public:
    explicit SurfaceRelease(dt::Handle engine) : engine_(engine) {}
    SurfaceRelease(const SurfaceRelease&) = delete;
    SurfaceRelease& operator=(const SurfaceRelease&) = delete;
    ~SurfaceRelease() { dt::f_set_mdc(engine_, 8, 0, nullptr, 0, 0, 0, 0); }

private:
    dt::Handle engine_;
};

}  // namespace

// The device's handle of a font: the engine font held in the font manager under a key, the
// typeface made from it, the pixel size and whether the face is a substitute.
struct PdfDevice_for_DType::GlyphFont {
    std::string key;
    dt::DtId font = -1;
    dt::DtId typeface = -1;
    std::int32_t size = 0;
    bool substitute = false;
};

struct PdfDevice_for_DType::TextClip {
    struct Glyph {
        PixelBox box;
        std::vector<std::uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
};

namespace {

bool UsesSubstitute(PdfFont& font, std::int32_t substituteOnly) {
    return font.IsType3() || font.GetProgramKind() == PdfFont::kNoProgram ||
           font.GetProgramKind() == PdfFont::kType3Program || substituteOnly != 0;
}

DTypeMgr::FontRequest RequestFor(PdfFont& font, bool substitute) {
    DTypeMgr::FontRequest request;
    // A substitute is kept apart from an embedded program of the same font.
    request.key = substitute ? font.GetKey() + ":substitute" : font.GetKey();
    request.program = substitute ? DTypeMgr::FontRequest::Program::kNone
                                 : ProgramOf(font.GetProgramKind());
    const std::string& program = font.GetProgram();
    request.bytes = {reinterpret_cast<const std::uint8_t*>(program.data()), program.size()};
    request.encoding = font.GetEncoding();
    request.type3 = font.IsType3();
    request.composite = font.IsComposite();
    request.programEncoding = font.UsesProgramEncoding();
    request.flags = font.GetFlags();
    request.avgWidth = font.GetAvgWidth();
    request.baseName = font.GetBaseName();
    return request;
}

// The typeface matrix of a font: ems (y upward) to device pixels (y upward), from the text
// rendering matrix, which maps thousandths of an em to device pixels with y downward.
std::array<double, 4> TypefaceMatrix(const PdfFont& font) {
    const PdfMatrix& m = font.GetMatrix();
    return {1000 * m.a(), -1000 * m.b(), 1000 * m.c(), -1000 * m.d()};
}

// The stroke thickness of a typeface, in hundredths of a pixel: the stroke width of a stroked
// font.
double Thickness(const PdfFont& font) {
    return std::trunc(std::clamp(font.GetStrokeWidth(), 0.0, 1e4) * 100);
}

}  // namespace

void PdfDevice_for_DType::InitFont(PdfFont& font) {
    ReleaseFont(font);
    auto handle = std::make_unique<GlyphFont>();
    const double em = font.GetEmSize();
    handle->size = std::max(static_cast<std::int32_t>(std::clamp(em, 0.0, 65536.0)), 1);
    const double thickness = Thickness(font);
    const auto lock = DTypeMgr::Lock();
    DTypeMgr& manager = *DTypeMgr::Instance();
    handle->font = LoadEngineFont(font, *handle);
    dt::Handle engine = manager.GetEngine();
    const std::array<double, 4> m = TypefaceMatrix(font);
    const auto create = [&] {
        return dt::f_new_phy_2x2(engine, handle->font, m[0], m[1], m[2], m[3], thickness);
    };
    handle->typeface = create();
    if (handle->typeface < 0) {
        dt::f_clr_phy(engine);
        handle->typeface = create();
    }
    if (handle->typeface < 0) {
        manager.ReleaseFont(handle->key);
        throw V5R_EXCEPTION(kFontFailure);
    }
    font.SetDeviceFont(handle.release());
}

dt::DtId PdfDevice_for_DType::LoadEngineFont(PdfFont& font, GlyphFont& handle) {
    DTypeMgr& manager = *DTypeMgr::Instance();
    handle.substitute = UsesSubstitute(font, GetSubstituteOnly());
    DTypeMgr::FontRequest request = RequestFor(font, handle.substitute);
    handle.key = request.key;
    if (handle.substitute) return manager.GetFontSub(request);
    try {
        return manager.GetFont(request);
    } catch (const V5R_EXCEPTION& e) {
        // A damaged program: the font is drawn with its substitute face.
        GetEngine()->Warn(std::string(e.what()) + " - " + font.GetName());
    }
    handle.substitute = true;
    request = RequestFor(font, true);
    handle.key = request.key;
    return manager.GetFontSub(request);
}

void PdfDevice_for_DType::ReleaseFont(PdfFont& font) {
    std::unique_ptr<GlyphFont> handle(static_cast<GlyphFont*>(font.GetDeviceFont()));
    if (!handle) return;
    font.SetDeviceFont(nullptr);
    const auto lock = DTypeMgr::Lock();
    DTypeMgr& manager = *DTypeMgr::Instance();
    dt::f_rmv_phy(manager.GetEngine(), handle->typeface);
    manager.ReleaseFont(handle->key);
}

namespace {

// The Unicode value a glyph name of the form uniXXXX or uXXXX to uXXXXXX spells; 0 for others.
std::uint32_t UnicodeOfGlyphName(std::string_view name) {
    std::string_view digits;
    if (name.size() == 7 && name.substr(0, 3) == "uni") digits = name.substr(3);
    else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') digits = name.substr(1);
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return 0;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value <= 0x10FFFF ? value : 0;
}

// The Unicode value of a simple font's code: the one its glyph name spells, else the one of
// its standard code; 0 when neither gives one.
std::uint32_t UnicodeOfCode(const PdfFont& font, std::string_view name, std::uint32_t code) {
    const std::uint32_t spelled = name.size() > 1 ? UnicodeOfGlyphName(name.substr(1)) : 0;
    if (spelled != 0) return spelled;
    const std::uint16_t standard = font.GetWinAnsiChar(code);
    return standard <= 0xFF ? WinAnsiToUnicode(standard) : 0;
}

// The engine code of an embedded program's code: by glyph index in a composite font whose
// CIDs are glyph indexes, by the CID's glyph name in a composite font's converted compact
// program; in a simple font that names no encoding through the program's own encoding,
// in another through a TrueType program's Unicode map, then by glyph name, then through the
// program's own maps. The program may have no glyph for the result.
std::uint32_t ProgramCode(dt::Handle engine, PdfFont& font, std::uint32_t code) {
    if (font.HasGlyphIndexCodes()) return dt::kGlyphIndexCode + (font.GetGlyphIndex(code) & 0xFFFF);
    // The converted program of a composite font names each glyph after its CID, which in a
    // program keyed by name is the glyph index (the font's /CIDToGIDMap, where it has one,
    // gives it); its encoding reaches only the CIDs below 256.
    if (font.IsComposite() && font.GetProgramKind() == PdfFont::kCompactProgram) {
        const std::string name = "cid" + std::to_string(font.GetGlyphIndex(code));
        const std::int64_t named = dt::f_chr_nam(engine, name.c_str());
        if (named >= 0) return static_cast<std::uint32_t>(named);
    }
    const PdfFontEncoding* encoding = font.GetEncoding();
    const bool trueType = font.GetProgramKind() == PdfFont::kTrueTypeProgram;
    const bool symbolicTrueType = trueType && (font.GetFlags() & kSymbolic) != 0;
    if (!encoding || font.IsIdentityH() || symbolicTrueType || font.UsesProgramEncoding() ||
        code > 0xFFFF) {
        return code;
    }
    const std::string name = encoding->GlyphName(static_cast<std::uint16_t>(code));
    const std::uint32_t unicode = trueType ? UnicodeOfCode(font, name, code) : 0;
    // A TrueType program's Unicode map goes before its glyph names, which are what tools that
    // subset or convert fonts most often leave wrong.
    if (unicode != 0) {
        const std::int64_t mapped = dt::f_chr_uni(engine, unicode);
        if (mapped >= 0) return static_cast<std::uint32_t>(mapped);
    }
    if (name.size() > 1) {
        const std::int64_t named = dt::f_chr_nam(engine, name.c_str() + 1);
        if (named >= 0) return static_cast<std::uint32_t>(named);
    }
    return trueType ? unicode : code;
}

// The engine code of a font's code. A substitute face is reached through the code's Unicode
// value. A code that an embedded TrueType program has no glyph for draws its glyph 0, as
// TrueType readers do (a symbol font's map may even name glyph 0 for a code); before that, a
// symbol font's code is tried in the 0xF000 page.
std::uint32_t EngineCode(dt::Handle engine, PdfFont& font, bool substitute, std::uint32_t code) {
    if (substitute) return WinAnsiToUnicode(font.GetWinAnsiChar(code) & 0xFF);
    const std::uint32_t programCode = ProgramCode(engine, font, code);
    if (font.GetProgramKind() != PdfFont::kTrueTypeProgram || font.HasGlyphIndexCodes() ||
        dt::f_chr_adv(engine, programCode) >= 0) {
        return programCode;
    }
    const bool symbolic = (font.GetFlags() & kSymbolic) != 0;
    if (symbolic && code < 0x100 && dt::f_chr_adv(engine, code + 0xF000) >= 0) return code + 0xF000;
    return dt::kGlyphIndexCode;
}

// The horizontal scale that makes a substitute glyph as wide as the font it stands for says
// its glyph is: the font's width over the substitute's advance. Faces whose metrics match
// (the standard names' substitutes) stay unscaled.
double SubstituteFit(dt::Handle engine, const PdfFont& font, std::uint32_t code,
                     std::uint32_t engineCode) {
    if (font.IsType3()) return 1;
    const std::int32_t width = font.GetWidth(code);
    const double advance = dt::f_chr_adv(engine, engineCode);
    if (width <= 0 || advance <= 0) return 1;
    const double fit = width / (1000 * advance);
    return std::fabs(fit - 1) < 0.005 ? 1 : fit;
}

}  // namespace

PdfImage* PdfDevice_for_DType::GetGlyphImage(PdfFont& font, std::int32_t code) {
    auto* handle = static_cast<GlyphFont*>(font.GetDeviceFont());
    if (!handle) return nullptr;
    PdfGlyphCache* cache = PdfGlyphCache::Current();
    if (!cache) return GlyphImage(RasterizeGlyph(font, *handle, code));
    const PdfGlyphCache::Key key{handle->key, TypefaceMatrix(font), Thickness(font),
                                 static_cast<std::uint32_t>(code)};
    if (const std::shared_ptr<const PdfGlyphCache::Glyph> kept = cache->Find(key))
        return GlyphImage(*kept);
    PdfGlyphCache::Glyph glyph = RasterizeGlyph(font, *handle, code);
    PdfImage* image = GlyphImage(glyph);
    cache->Add(key, std::move(glyph));
    return image;
}

PdfImage* PdfDevice_for_DType::GlyphImage(const PdfGlyphCache::Glyph& glyph) {
    if (glyph.bitmap.empty()) return nullptr;
    auto image = std::make_unique<PdfImage>();
    image->InitFromBitmap(this, glyph.bitmap.data(), glyph.width, glyph.height, -glyph.x,
                          -glyph.y, 8);
    image->MakeRGB(glyph.width, glyph.height);
    return image.release();
}

PdfGlyphCache::Glyph PdfDevice_for_DType::RasterizeGlyph(PdfFont& font, const GlyphFont& handle,
                                                         std::int32_t code) {
    const auto lock = DTypeMgr::Lock();
    dt::Handle engine = DTypeMgr::Instance()->GetEngine();
    dt::f_set_mdc(engine, 8, 0, nullptr, 0, 0, 0, 0);
    if (dt::f_set_phy(engine, 0, handle.typeface, 0) < 0) throw V5R_EXCEPTION(kGlyphFailure);
    const auto raw = static_cast<std::uint32_t>(code);
    const std::uint32_t engineCode = EngineCode(engine, font, handle.substitute, raw);
    dt::GlyphRecord record{};
    const double fit = handle.substitute ? SubstituteFit(engine, font, raw, engineCode) : 1;
    dt::DtId fitted = -1;
    if (fit != 1) {
        const std::array<double, 4> m = TypefaceMatrix(font);
        fitted = dt::f_new_phy_2x2(engine, handle.font, m[0] * fit, m[1] * fit, m[2], m[3],
                                   Thickness(font));
        if (fitted >= 0) dt::f_set_phy(engine, 0, fitted, 0);
    }
    dt::f_chr_out(engine, engineCode, 0, 0, &record);
    if (fitted >= 0) {
        dt::f_set_phy(engine, 0, handle.typeface, 0);
        dt::f_rmv_phy(engine, fitted);
    }
    if (!record.bitmap && !handle.substitute && !font.HasGlyphIndexCodes() &&
        (font.GetFlags() & kSymbolic) && raw < 0x100)
        dt::f_chr_out(engine, raw + 0xF000, 0, 0, &record);
    PdfGlyphCache::Glyph glyph;
    if (!record.bitmap || record.width <= 0 || record.height <= 0) return glyph;
    glyph = {record.x, record.y, record.width, record.height, {}};
    // The engine's bitmap is overwritten by its next glyph: the glyph keeps a copy.
    glyph.bitmap.assign(record.bitmap, record.bitmap + static_cast<std::size_t>(record.width) *
                                                           static_cast<std::size_t>(record.height));
    return glyph;
}

void PdfDevice_for_DType::DrawGlyph(PdfFont& font, std::int32_t code, double x, double y) {
    auto* handle = static_cast<GlyphFont*>(font.GetDeviceFont());
    if (!handle || handle->substitute) return;
    const PdfGraphicsState& state = GetEngine()->GetState();
    const auto lock = DTypeMgr::Lock();
    dt::Handle engine = DTypeMgr::Instance()->GetEngine();
    const SurfaceRelease release(engine);
    dt::f_set_mdc(engine, 24, 0, &color_.record, 0, 0, color_.record.width,
                  color_.record.height);
    const PdfRGB color = UnpackRGB(TextColor());
    const dt::DtStyleId style =
        dt::f_new_stl(engine, 0, 0, state.transparency, color.red, color.green, color.blue);
    if (style < 0 || dt::f_set_stl(engine, style) < 0 ||
        dt::f_set_phy(engine, 0, handle->typeface, 0) < 0) {
        throw V5R_EXCEPTION(kGlyphFailure);
    }
    const auto raw = static_cast<std::uint32_t>(code) & 0xFF;
    // The engine paints the glyph wherever its outline reaches.
    color_.painted.MarkAll();
    dt::f_chr_out_fltx(engine, EngineCode(engine, font, false, raw), x - surfaceX_, y - surfaceY_,
                       2, 0);
    const PixelBox surface = SurfaceBox();
    const std::int32_t px = WholePixel(x);
    const std::int32_t py = WholePixel(y);
    const PixelBox box{std::max(px - kGlyphReach, surface.x0), std::max(py - kGlyphReach, surface.y0),
                       std::min(px + kGlyphReach, surface.x1), std::min(py + kGlyphReach, surface.y1)};
    if (!box.Empty()) CopyOut(box);
}

std::uint32_t PdfDevice_for_DType::TextColor() const {
    PdfEngine& engine = *GetEngine();
    const PdfGraphicsState& state = engine.GetState();
    if (engine.GetFlags() & PdfEngine::kTextOnly) return 0;
    const bool stroke = (state.renderMode & 3) == 1;
    PdfColorSpace* space = stroke ? state.strokeSpace : state.fillSpace;
    if (!space) return 0;
    return PackRGB(space->ColorToRGB(stroke ? state.strokeColor : state.fillColor));
}

std::uint32_t PdfDevice_for_DType::GlyphColor(v5r::Point position, std::uint32_t textColor) {
    PdfView* page = GetPage();
    if (!GetLinkText() || !page) return textColor;
    PdfLink* link = page->GetLinkAt(DeviceToPagePoint({position.x + 4, position.y - 4}));
    return link && link->GetActionType() == kUriAction ? GetLinkTextColor() : textColor;
}

void PdfDevice_for_DType::DrawText(PdfFont& font, const v5r::Rect&,
                                   const std::vector<v5r::Point>& positions,
                                   const std::vector<std::uint32_t>& codes) {
    const std::uint32_t color = TextColor();
    for (std::size_t i = 0; i < positions.size() && i < codes.size(); ++i) {
        PdfImage* image = font.GetGlyphImage(codes[i]);
        if (!image) continue;
        // A glyph in colours of its own is multiplied onto the page: painting black through
        // its channels.
        const std::uint32_t glyphColor =
            font.IsColoredGlyph(codes[i]) ? 0 : GlyphColor(positions[i], color);
        DrawImageMask(*image, positions[i].x + image->GetOriginX(),
                      positions[i].y + image->GetOriginY(), glyphColor);
    }
}

std::shared_ptr<const PdfDevice_for_DType::TextClip> PdfDevice_for_DType::MakeTextClip(
    PdfCmd_Text& command) {
    auto clip = std::make_shared<TextClip>();
    PdfFont* font = command.GetFont();
    if (!font) return clip;
    const std::vector<v5r::Point> origins = command.GetGlyphOrigins();
    const std::vector<std::uint32_t>& codes = command.GetCodes();
    const bool stroking = font->GetStrokeWidth() > 0;
    for (std::size_t i = 0; i < origins.size() && i < codes.size(); ++i) {
        if (stroking) {
            AddFilledGlyph(*font, codes[i], origins[i], *clip);
            continue;
        }
        PdfImage* image = font->GetGlyphImage(codes[i]);
        if (!image) continue;
        TextClip::Glyph glyph;
        glyph.coverage = PreparedChannel(*image);
        // Placed as DrawImageMask places glyph images: rounded down to whole pixels.
        const std::int32_t x = WholePixel(origins[i].x + image->GetOriginX());
        const std::int32_t y = WholePixel(origins[i].y + image->GetOriginY());
        glyph.box = {x, y, x + image->GetRGBWidth(), y + image->GetRGBHeight()};
        const auto expected = static_cast<std::size_t>(image->GetRGBWidth()) *
                              static_cast<std::size_t>(image->GetRGBHeight());
        if (glyph.coverage.size() == expected && !glyph.box.Empty())
            clip->glyphs.push_back(std::move(glyph));
    }
    return clip;
}

void PdfDevice_for_DType::AddFilledGlyph(PdfFont& font, std::uint32_t code, v5r::Point origin,
                                         TextClip& clip) {
    if (code < font.GetFirstChar() || code > font.GetLastChar()) return;
    if (!font.GetDeviceFont()) InitFont(font);
    auto* handle = static_cast<GlyphFont*>(font.GetDeviceFont());
    const auto lock = DTypeMgr::Lock();
    dt::Handle engine = DTypeMgr::Instance()->GetEngine();
    dt::f_set_phy(engine, 0, handle->typeface, 0);
    const std::uint32_t engineCode =
        EngineCode(engine, font, handle->substitute, font.GetDeviceCode(code));
    const double fit = handle->substitute ? SubstituteFit(engine, font, code, engineCode) : 1;
    const std::array<double, 4> m = TypefaceMatrix(font);
    const dt::DtId typeface =
        dt::f_new_phy_2x2(engine, handle->font, m[0] * fit, m[1] * fit, m[2], m[3], 0);
    if (typeface < 0) return;
    dt::f_set_mdc(engine, 8, 0, nullptr, 0, 0, 0, 0);
    dt::f_set_phy(engine, 0, typeface, 0);
    dt::GlyphRecord record{};
    dt::f_chr_out(engine, engineCode, 0, 0, &record);
    dt::f_rmv_phy(engine, typeface);
    if (!record.bitmap || record.width <= 0 || record.height <= 0) return;
    TextClip::Glyph glyph;
    const std::int32_t x = WholePixel(origin.x + record.x);
    const std::int32_t y = WholePixel(origin.y + record.y);
    glyph.box = {x, y, x + record.width, y + record.height};
    glyph.coverage.assign(record.bitmap, record.bitmap + static_cast<std::size_t>(record.width) *
                                                           static_cast<std::size_t>(record.height));
    clip.glyphs.push_back(std::move(glyph));
}

void PdfDevice_for_DType::MergeTextClip(const TextClip& clip) {
    const PixelBox surface = SurfaceBox();
    for (const TextClip::Glyph& glyph : clip.glyphs) {
        const PixelBox box{std::max(glyph.box.x0, surface.x0), std::max(glyph.box.y0, surface.y0),
                           std::min(glyph.box.x1, surface.x1), std::min(glyph.box.y1, surface.y1)};
        const auto width = static_cast<std::size_t>(glyph.box.x1 - glyph.box.x0);
        for (std::int32_t y = box.y0; y < box.y1; ++y) {
            std::uint8_t* target = Pixel(coverage_, 1, box.x0 - surfaceX_, y - surfaceY_);
            const std::uint8_t* source =
                &glyph.coverage[static_cast<std::size_t>(y - glyph.box.y0) * width +
                                static_cast<std::size_t>(box.x0 - glyph.box.x0)];
            for (std::int32_t x = box.x0; x < box.x1; ++x, ++target, ++source)
                *target = std::min(*target, *source);
        }
    }
}
