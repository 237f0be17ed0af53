// Font encodings over arbitrary bytes: a font dictionary (its /Encoding with /BaseEncoding and
// /Differences, its descriptor's /CharSet) followed by a stream read as its /ToUnicode map.
// Every code the encodings know is then mapped.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "pdf/content/font/PdfFontEncoding.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"

namespace {

// Reads two values in turn from one stream, a font dictionary and then its map, and builds an
// encoding from them. The encoding is queried twice, first after Init and again once InitToUnicode
// has taken the map. Results are dropped, as only the calls themselves are under test, and a
// V5R_EXCEPTION ends the run normally.
void MapCodes(const PdfFontEncoding& encoding) {
    // Runs past the one-byte range, so codes 256 to 299 are asked for as well.
    for (std::uint32_t code = 0; code < 300; ++code) {
        encoding.MapCode(code);
        encoding.GlyphName(static_cast<std::uint16_t>(code));
        encoding.MapCodeByName(static_cast<std::uint16_t>(code));
        encoding.ToPlainChar(static_cast<std::uint16_t>(code));
        encoding.ToMacCode(static_cast<std::uint16_t>(code));
    }
    if (const v5r::FontEncoding::Differences* differences = encoding.GetDifferences()) {
        for (const auto& [code, name] : *differences) {
            encoding.MapCode(code);
            encoding.CodeFromGlyphName(name, 2);
        }
    }
    const PdfToUnicodeMap& map = encoding.GetToUnicodeMap();
    for (std::uint32_t code : map.Codes()) {
        encoding.MapCode(code);
        // The next code up need not be in the map; 0xFFFFFFFF wraps to 0.
        encoding.GetUnicode(code + 1);
    }
    for (const auto& space : map.CodeSpaces()) map.CodeLength(space.high);
}

void ReadFont(PdfDirectObj& font, PdfDirectObj& toUnicode) {
    PdfFontEncoding encoding;
    PdfDirectObj* base = font.Get("/Encoding");
    PdfDirectObj* differences = nullptr;
    // A dictionary is replaced by its /BaseEncoding, which may be null; any other kind goes to
    // Init unchanged and without differences.
    if (base && base->GetKind() == PdfDirectObj::kDict) {
        differences = base->Get("/Differences");
        base = base->Get("/BaseEncoding");
    }
    PdfDirectObj* descriptor = font.Get("/FontDescriptor");
    PdfDirectObj* charSet = descriptor && descriptor->GetKind() == PdfDirectObj::kDict
                                ? descriptor->Get("/CharSet")
                                : nullptr;
    encoding.Init(base, differences, charSet);
    MapCodes(encoding);
    encoding.InitToUnicode(&toUnicode);
    MapCodes(encoding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bstreambuf buffer(bytes.data(), bytes.size());
    std::istream in(&buffer);
    try {
        PdfDirectObj font;
        font.Read(in);
        PdfDirectObj toUnicode;
        toUnicode.Read(in);
        if (font.GetKind() == PdfDirectObj::kDict) ReadFont(font, toUnicode);
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
