// Re-encoding decoded image data as JPEG through libjpeg, checked with the program's own
// decoder before it replaces the samples.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pdf/document/JpegDecoder.h"
#include "pdf/document/JpegEncoder.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// Collects the size and colour space of an image dictionary into a JpegEncodeJob and swaps the
// stream's samples for the encoded bytes when those are smaller and decode to the right amount of
// data. Dictionary entries that cannot be used throw before the data or the filter entries change.
// An encoding that fails or saves nothing keeps the samples and drops the filter entries instead.
constexpr const char* kFailure = "PdfDirectObj::DCTEncode()";

std::string NameOf(PdfDirectObj* value) {
    PdfDirectObj* resolved = value ? value->GetRefObject(0) : nullptr;
    // In an array the first element names the colour space, so [/ICCBased 8 0 R] gives
    // "/ICCBased".
    if (resolved && resolved->GetKind() == PdfDirectObj::kArray && resolved->GetElementCount() > 0) {
        resolved = (*resolved)[0].GetRefObject(0);
    }
    return resolved && resolved->GetKind() == PdfDirectObj::kName ? resolved->GetText() : std::string();
}

// The colour space an ICC profile stands in for: its /Alternate, else the device space of its
// component count.
std::string IccAlternate(PdfDirectObj* colorSpace) {
    PdfDirectObj* space = colorSpace->GetRefObject(0);
    if (!space || space->GetKind() != PdfDirectObj::kArray || space->GetElementCount() < 2) return {};
    PdfDirectObj* profile = (*space)[1].GetRefObject(0);
    if (!profile || profile->GetKind() != PdfDirectObj::kStream) return {};
    // An /Alternate takes precedence even if SetColorSpace then refuses its name; /N is consulted
    // when there is no /Alternate.
    if (PdfDirectObj* alternate = profile->Get("/Alternate")) return NameOf(alternate);
    PdfDirectObj* n = profile->Get("/N");
    n = n ? n->GetRefObject(0) : nullptr;
    const std::int32_t count = n && n->IsNumber() ? n->GetInteger() : 0;
    if (count == 1) return "/DeviceGray";
    if (count == 3) return "/DeviceRGB";
    if (count == 4) return "/DeviceCMYK";
    return {};
}

void SetColorSpace(const std::string& name, JpegEncodeJob& layout) {
    if (name == "/DeviceRGB" || name == "/CalRGB") {
        layout.components = 3;
        layout.space = JCS_RGB;
    } else if (name == "/DeviceGray" || name == "/CalGray" || name == "/Separation") {
        layout.components = 1;
        layout.space = JCS_GRAYSCALE;
    } else if (name == "/DeviceCMYK") {
        layout.components = 4;
        layout.space = JCS_CMYK;
    } else {
        throw V5R_EXCEPTION(kFailure);
    }
}

std::int32_t IntegerEntry(PdfDirectObj& stream, const char* key) {
    PdfDirectObj* value = stream.Get(key);
    value = value ? value->GetRefObject(0) : nullptr;
    if (!value || !value->IsNumber()) throw V5R_EXCEPTION(kFailure);
    return value->GetInteger();
}

}  // namespace

// Checks the decoded byte count, not the pixel values. Up to two missing bytes are tolerated: for
// 300 expected bytes, 298 to 300 pass, while 297 and 301 fail.
bool PdfDirectObj::VerifyJpeg(const std::string& jpeg, std::size_t expected) {
    JpegDecoder decoder;
    decoder.SetOutputLimit(expected + 3);
    decoder.Start(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
    std::size_t count = 0;
    while (decoder.GetByte() >= 0) ++count;
    return count <= expected && expected - count <= 2;
}

void PdfDirectObj::DCTEncode() {
    JpegEncodeJob layout;
    layout.width = IntegerEntry(*this, "/Width");
    layout.height = IntegerEntry(*this, "/Height");
    if (IntegerEntry(*this, "/BitsPerComponent") != 8) throw V5R_EXCEPTION(kFailure);
    std::string space = NameOf(Get("/ColorSpace"));
    if (space == "/ICCBased") space = IccAlternate(Get("/ColorSpace"));
    SetColorSpace(space, layout);
    // Borrowed pointer: data_ must stay unchanged until EncodeJpeg has returned.
    layout.samples = reinterpret_cast<const unsigned char*>(data_.data());
    converted_ = 0;
    const std::size_t samples = static_cast<std::size_t>(layout.width) *
                                static_cast<std::size_t>(layout.height) *
                                static_cast<std::size_t>(layout.components);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Samples that do not fill the image are stored as they are rather than read beyond.
    const bool fits = layout.width > 0 && layout.height > 0 && layout.width <= JPEG_MAX_DIMENSION &&
                      layout.height <= JPEG_MAX_DIMENSION && data_.size() >= samples;
    const bool compressed =
        fits && EncodeJpeg(layout, &jpeg, &size);
    // Takes over the malloc buffer so that both ways out free it; a null pointer is harmless to
    // free.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(jpeg, &std::free);
    std::string encoded;
    if (compressed) encoded.assign(reinterpret_cast<const char*>(jpeg), size);
    // These parameters belong to the former filter and fit neither the raw samples nor the JPEG.
    entries_.erase("/DecodeParms");
    if (!compressed || encoded.size() >= data_.size() || !VerifyJpeg(encoded, samples)) {
        // The samples stay in data_ undecorated, so no filter may be named for them.
        entries_.erase("/Filter");
        return;
    }
    ReplaceData(std::move(encoded));
    (*this)["/Filter"].Assign(kName, "/DCTDecode");
}
