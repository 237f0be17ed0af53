#pragma once
// One PDF font as the interpreter and the devices use it: the font dictionary read once
// (simple, standard built-in, Type 3 or composite), its widths, metrics and encoding, a copy of
// its embedded program for the device, and the device's handle of it. The font manager makes
// one per document, font object, text rendering matrix, rendering mode and stroke width.
//
// A font is used on the thread that renders its device.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfCmd;
class PdfDevice;
class PdfDirectObj;
class PdfEngine;
class PdfFontEncoding;
class PdfImage;
struct PdfStandardFontMetrics;

class PdfFont {
public:
    // Program kinds.
    static constexpr std::int32_t kNoProgram = 0;
    static constexpr std::int32_t kType1Program = 1;
    static constexpr std::int32_t kTrueTypeProgram = 2;
    static constexpr std::int32_t kCompactProgram = 3;
    static constexpr std::int32_t kType3Program = 4;
    // Font programs larger than this are not copied for the device; the font is then drawn
    // with a substitute.
    static constexpr std::size_t kMaxProgramSize = 32u * 1024 * 1024;
    // Descriptor flags read by the text code.
    static constexpr std::uint32_t kSymbolicFlag = 0x4;
    static constexpr std::uint32_t kSmallCapFlag = 0x20000;

    explicit PdfFont(PdfDevice& device);
    PdfFont(const PdfFont&) = delete;
    PdfFont& operator=(const PdfFont&) = delete;
    ~PdfFont();

    // Reads the font dictionary (Assign) and keeps the matrix, mode and stroke width the font
    // is made for and its cache key. The engine supplies the loading state and the warnings.
    void Init(PdfEngine& engine, PdfDirectObj& dict, const PdfMatrix& matrix, std::int32_t mode,
              double strokeWidth, std::string key);
    // Reads the embedded program of a font that is not ready, once it has been loaded.
    void LoadFontProgram(PdfEngine& engine);

    // Glyph width of a code in thousandths of text space.
    std::int32_t GetWidth(std::uint32_t code) const;
    // The width vector of a code mapped through the text rendering matrix, and its length.
    v5r::Point GetAdvanceVector(std::uint32_t code) const;
    double GetAdvance(std::uint32_t code) const;
    double GetScaleX() const;
    double GetScaleY() const;
    double GetEmSize() const;

    // The code through the encoding to its standard text code; the code itself without one.
    std::uint16_t GetWinAnsiChar(std::uint32_t code) const;
    // Draws one glyph through the device, readying the device's font first.
    void DrawChar(double x, double y, std::uint32_t code, PdfDevice& device);
    // The device's glyph image of a code (prepared for drawing), made on first use and kept
    // until the font is released; null for codes outside the font and glyphs without one.
    PdfImage* GetGlyphImage(std::uint32_t code);
    // The code handed to the device for a glyph image: an Identity-H font's code as it is,
    // another font's first code of its encoding with the same glyph name.
    std::uint32_t GetDeviceCode(std::uint32_t code) const;
    // A composite font with a TrueType program addresses its glyphs by index: the glyph index
    // of a CID through the descendant's /CIDToGIDMap (the CID itself for /Identity or none).
    bool HasGlyphIndexCodes() const { return composite_ && programKind_ == kTrueTypeProgram; }
    std::uint32_t GetGlyphIndex(std::uint32_t cid) const;
    // A Type 3 glyph whose procedure paints in colours of its own (a d0 glyph that sets colours
    // or draws images): its image is the glyph's picture, to be multiplied onto the page,
    // rather than a mask for the text colour.
    bool IsColoredGlyph(std::uint32_t code) const { return coloredGlyphs_.count(code) != 0; }

    // The device's handle: set by InitFont, cleared by ReleaseFont.
    void* GetDeviceFont() const { return deviceFont_; }
    void SetDeviceFont(void* handle) { deviceFont_ = handle; }
    void ReleaseDeviceFont();
    // Returns what the device holds for the font (its handle and glyph images) and drops
    // the program and encoding.
    void Release();

    void AddView(std::int32_t viewId) { views_.insert(viewId); }
    void RemoveView(std::int32_t viewId) { views_.erase(viewId); }
    bool IsUsed() const { return !views_.empty(); }

    static bool IsTrueTypeCID(PdfDirectObj& dict);

    bool IsReady() const { return ready_; }
    bool IsBuiltIn() const { return builtIn_ != nullptr; }
    bool IsComposite() const { return composite_; }
    bool IsType3() const { return type3_; }
    bool IsIdentityH() const { return identityH_; }
    // A simple font with an embedded Type 1 or compact program whose dictionary names no
    // encoding (no base encoding, no /Differences): its codes are the program's own, whatever
    // a /CharSet lists.
    bool UsesProgramEncoding() const {
        return !encodingNamed_ && !composite_ && !type3_ &&
               (programKind_ == kType1Program || programKind_ == kCompactProgram);
    }
    std::size_t GetCodeLength() const { return composite_ ? 2 : 1; }
    std::uint32_t GetFirstChar() const { return firstChar_; }
    std::uint32_t GetLastChar() const { return lastChar_; }
    std::int32_t GetMissingWidth() const { return missingWidth_; }
    std::uint32_t GetFlags() const { return flags_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetBaseName() const { return baseName_; }
    const std::string& GetKey() const { return key_; }
    v5r::Rect GetFontBBox() const { return bbox_; }
    std::int32_t GetAscent() const { return ascent_; }
    std::int32_t GetDescent() const { return descent_; }
    // Makes the ascent and descent a third of the descriptor's (integer division) for the
    // rest of the font's life; later calls change nothing. The text devices do this for the
    // rule glyphs of the publisher's fonts, whose boxes are then a third as tall.
    void ShortenVerticalMetrics();
    std::int32_t GetCapHeight() const { return capHeight_; }
    std::int32_t GetXHeight() const { return xHeight_; }
    std::int32_t GetAvgWidth() const { return avgWidth_; }
    std::int32_t GetItalicAngle() const { return italicAngle_; }
    const PdfFontEncoding* GetEncoding() const { return encoding_.get(); }
    std::int32_t GetProgramKind() const { return programKind_; }
    const std::string& GetProgram() const { return program_; }
    const PdfMatrix& GetMatrix() const { return matrix_; }
    std::int32_t GetMode() const { return mode_; }
    double GetStrokeWidth() const { return strokeWidth_; }
    const PdfMatrix& GetFontMatrix() const { return fontMatrix_; }
    double GetWidthScale() const { return widthScale_; }

private:
    void Assign(PdfEngine& engine, PdfDirectObj& dict);
    void WaitForObjects(PdfEngine& engine, PdfDirectObj& dict);
    void AssignComposite(PdfEngine& engine, PdfDirectObj& dict);
    void ReadCidToGidMap(PdfEngine& engine, PdfDirectObj& descendant);
    void AssignType3(PdfEngine& engine, PdfDirectObj& dict);
    void AssignBuiltIn(PdfEngine& engine, PdfDirectObj& dict);
    void ReadCharRange(PdfDirectObj& dict);
    void ReadDescriptor(PdfEngine& engine, PdfDirectObj& descriptor);
    void LoadEncoding(PdfDirectObj& dict);
    void LoadBuiltInEncoding(PdfDirectObj& dict);
    // A standard font's dictionary may give /Widths of its own: they replace the metrics'
    // widths of the one-byte codes, .notdef codes included, and codes outside them measure
    // the missing width.
    void ReadOwnWidths(PdfEngine& engine, PdfDirectObj& dict);
    // Copies the first loaded program of the descriptor; false when none is loaded yet.
    bool CopyProgram(PdfEngine& engine, PdfDirectObj& descriptor);
    void CopyProgramData(PdfEngine& engine, PdfDirectObj& stream);
    // What is wrong with the lengths a program stream declares, checked before its data is
    // decoded: the warning text, empty when they may be right.
    std::string DeclaredLengthsFault(PdfEngine& engine, PdfDirectObj& stream) const;
    // The sum of the declared lengths (0 when one is not a number).
    static double DeclaredLengths(PdfEngine& engine, PdfDirectObj& stream);
    // A compact program, bare or as the outlines of an OpenType program, is read as the
    // compact program it is, whatever key embeds it.
    void ReadCompactOutlines();
    void ReleaseGlyphImages();
    // A Type 3 glyph's image: its procedure run through the interpreter on a surface of the
    // device's own; none when the device cannot render groups or the code has no procedure.
    std::unique_ptr<PdfImage> GetCharType3(std::uint32_t code);
    // True (with a warning) when this thread renders Type 3 glyphs nested as deeply as they
    // may be; the glyph is then not drawn and not cached.
    bool Type3NestingFull(std::uint32_t code) const;
    // The glyph-space box a Type 3 glyph is rendered in: the font's box joined with the box a
    // d1 gives.
    v5r::Rect Type3GlyphBox(const PdfCmd* metrics) const;
    // The device pixels, relative to the glyph origin, a Type 3 glyph is rendered on.
    v5r::Rect Type3PixelBox(const PdfMatrix& toDevice, const PdfCmd* metrics) const;
    // Readies a Type 3 glyph's parsed procedure and answers its d0 or d1 (null without): a d1
    // glyph loses its colour operators, a d0 glyph painting colours of its own is noted.
    const PdfCmd* PrepareType3Commands(std::uint32_t code,
                                       std::vector<std::unique_ptr<PdfCmd>>& commands);

    std::int32_t BuiltInWidth(std::uint32_t code) const;
    std::int32_t SimpleWidth(std::uint32_t code) const;
    std::int32_t CompositeWidth(std::uint32_t code) const;

    PdfDevice& device_;
    PdfDirectObj* dict_ = nullptr;
    const PdfStandardFontMetrics* builtIn_ = nullptr;
    // BuiltInWidth of the one-byte codes, made when the standard font is assigned.
    std::array<std::int32_t, 256> builtInWidths_{};
    std::unique_ptr<PdfDirectObj> widths_;
    std::uint32_t flags_ = 0;
    std::string baseName_;
    std::string name_;
    std::int32_t ascent_ = 0;
    std::int32_t descent_ = 0;
    std::int32_t capHeight_ = 0;
    std::int32_t italicAngle_ = 0;
    std::int32_t stemV_ = 0;
    std::int32_t stemH_ = 0;
    std::int32_t avgWidth_ = 0;
    std::int32_t leading_ = 0;
    std::int32_t maxWidth_ = 0;
    std::int32_t xHeight_ = 0;
    std::uint32_t firstChar_ = 0;
    std::uint32_t lastChar_ = 0;
    std::int32_t missingWidth_ = 0;
    v5r::Rect bbox_;
    PdfDirectObj* charSet_ = nullptr;
    std::unique_ptr<PdfFontEncoding> encoding_;
    // Two big-endian bytes per CID; empty for the identity map.
    std::string cidToGid_;
    std::set<std::int32_t> views_;
    std::string key_;
    void* deviceFont_ = nullptr;
    // Glyph images by code; a null entry is a code without an image.
    std::map<std::uint32_t, std::unique_ptr<PdfImage>> glyphImages_;
    std::set<std::uint32_t> coloredGlyphs_;
    PdfMatrix matrix_;
    std::int32_t mode_ = 0;
    double strokeWidth_ = 0;
    std::int32_t programKind_ = kNoProgram;
    std::string program_;
    bool identityH_ = false;
    bool encodingNamed_ = false;
    bool composite_ = false;
    bool type3_ = false;
    double widthScale_ = 1000;
    PdfMatrix fontMatrix_;
    v5r::Rect type3BBox_;
    bool descriptorRead_ = false;
    bool verticalMetricsShortened_ = false;
    bool ready_ = false;
};
