// Stream filters: decoding a stream's data in place through the filters its /Filter names.

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "pdf/document/CCITTFaxDecoder.h"
#include "pdf/document/JpegImageData.h"
#include "pdf/document/LZW_Filter.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// Limits for the first buffer size; kMaxStep also caps every later step.
constexpr std::size_t kMinInitial = 65536;
constexpr std::size_t kMaxStep = 4194304;

// Output of a decoder whose size is unknown: starts near a multiple of the input and grows
// in doubling steps of at most 4 MiB, never past the decoded-size limit.
class GrowingOutput {
public:
    // With 10000 input bytes and a factor of 4, the 40000 asked for is raised to 65536. The first
    // growth then adds 131072, for 196608 bytes in all.
    GrowingOutput(std::size_t inputLength, std::size_t factor, const char* failure)
        : failure_(failure) {
        std::size_t initial = std::clamp(inputLength * factor, kMinInitial, kMaxStep);
        step_ = initial;
        bytes_.resize(std::min(initial, PdfDirectObj::kMaxDecodedSize));
    }

    // The pointer holds only until the next MakeRoom or Put, since growing may move the buffer.
    // Whoever writes through it reports the bytes with Advance, at most FreeSize of them.
    unsigned char* Free() { return reinterpret_cast<unsigned char*>(bytes_.data()) + used_; }
    std::size_t FreeSize() const { return bytes_.size() - used_; }
    void Advance(std::size_t count) { used_ += count; }

    // Does nothing while a byte is free. At the size limit it throws with the calling decoder's
    // message, so a small input cannot expand without bound.
    void MakeRoom() {
        if (FreeSize() > 0) return;
        if (bytes_.size() >= PdfDirectObj::kMaxDecodedSize) throw V5R_EXCEPTION(failure_);
        step_ = std::min(step_ * 2, kMaxStep);
        bytes_.resize(std::min(bytes_.size() + step_, PdfDirectObj::kMaxDecodedSize));
    }

    void Put(char c) {
        MakeRoom();
        bytes_[used_++] = c;
    }

    // Cuts off the unused tail and gives the buffer away, so this is the last call on the object.
    std::string Take() {
        bytes_.resize(used_);
        return std::move(bytes_);
    }

private:
    const char* failure_;
    std::string bytes_;
    std::size_t used_ = 0;
    std::size_t step_ = 0;
};

// Picks the neighbour closest to left + up - upperLeft. The order of the tests settles ties, left
// before up before upperLeft, and must match the encoder's. For 10, 20 and 15 the estimate is 15,
// so upperLeft is chosen.
int Paeth(int left, int up, int upperLeft) {
    int p = left + up - upperLeft;
    int pa = std::abs(p - left);
    int pb = std::abs(p - up);
    int pc = std::abs(p - upperLeft);
    if (pa <= pb && pa <= pc) return left;
    if (pb <= pc) return up;
    return upperLeft;
}

struct PredictorLayout {
    std::size_t bytesPerPixel;
    std::size_t bytesPerRow;
};

// PNG rows: a tag byte, then the row's bytes; the last row may be cut short by the data.
std::string UndoPng(const std::string& in, const PredictorLayout& layout) {
    std::string out;
    out.reserve(in.size());
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    std::size_t pos = 0;
    std::size_t rowStart = 0;
    bool firstRow = true;
    while (pos < in.size()) {
        int tag = src[pos++];
        if (tag > 4) throw V5R_EXCEPTION("PdfDirectObj::DecodeRowPNG()");
        std::size_t rowLength = std::min(layout.bytesPerRow, in.size() - pos);
        rowStart = out.size();
        out.resize(rowStart + rowLength);
        // Computed after the resize, which may move the buffer. Only the last row can be short, so
        // one bytesPerRow back from here is the start of the row above.
        auto* row = reinterpret_cast<unsigned char*>(out.data()) + rowStart;
        const unsigned char* above = firstRow ? nullptr : row - layout.bytesPerRow;
        for (std::size_t i = 0; i < rowLength; ++i) {
            // The neighbours are bytes already decoded into the output, not input bytes; those
            // left of the row or above the first row count as 0.
            int left = i >= layout.bytesPerPixel ? row[i - layout.bytesPerPixel] : 0;
            int up = above ? above[i] : 0;
            int upperLeft =
                above && i >= layout.bytesPerPixel ? above[i - layout.bytesPerPixel] : 0;
            int value = src[pos + i];
            switch (tag) {
                case 1:
                    value += left;
                    break;
                case 2:
                    value += up;
                    break;
                case 3:
                    value += (left + up) / 2;
                    break;
                case 4:
                    value += Paeth(left, up, upperLeft);
                    break;
                default:
                    break;
            }
            // The cast keeps the low eight bits, so sums wrap around: 250 + 10 is stored as 4.
            row[i] = static_cast<unsigned char>(value);
        }
        pos += rowLength;
        firstRow = false;
    }
    return out;
}

// Each byte was stored as the difference from the byte one pixel to its left, and adding from left
// to right restores it. With three bytes a pixel, the row 10 20 30 1 1 1 becomes 10 20 30 11 21
// 31. The first pixel of every row is stored as it is, so the sum starts afresh there.
std::string UndoTiff(const std::string& in, const PredictorLayout& layout) {
    std::string out = in;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    for (std::size_t rowStart = 0; rowStart < out.size(); rowStart += layout.bytesPerRow) {
        std::size_t rowLength = std::min(layout.bytesPerRow, out.size() - rowStart);
        for (std::size_t i = layout.bytesPerPixel; i < rowLength; ++i) {
            bytes[rowStart + i] = static_cast<unsigned char>(
                bytes[rowStart + i] + bytes[rowStart + i - layout.bytesPerPixel]);
        }
    }
    return out;
}

struct Abbreviation {
    const char* shortName;
    const char* fullName;
};

// Keys and values share one table, and all names carry their slash, as the text of a name value
// does.
constexpr Abbreviation kAbbreviations[] = {
    {"/AHx", "/ASCIIHexDecode"},
    {"/A85", "/ASCII85Decode"},
    {"/BPC", "/BitsPerComponent"},
    {"/CCF", "/CCITTFaxDecode"},
    {"/CS", "/ColorSpace"},
    {"/DCT", "/DCTDecode"},
    {"/D", "/Decode"},
    {"/DP", "/DecodeParms"},
    {"/CMYK", "/DeviceCMYK"},
    {"/G", "/DeviceGray"},
    {"/RGB", "/DeviceRGB"},
    {"/F", "/Filter"},
    {"/Fl", "/FlateDecode"},
    {"/H", "/Height"},
    {"/IM", "/ImageMask"},
    {"/I", "/Indexed"},
    {"/LZW", "/LZWDecode"},
    {"/RL", "/RunLengthDecode"},
    {"/W", "/Width"},
};

}  // namespace

// Runs the filters over data_ in the order of /Filter, each taking the output of the one before.
// converted_ is set only after the last, so later calls answer the decoded bytes at once. Without
// /Filter the data is answered unchanged.
const std::string& PdfDirectObj::GetStream() {
    if (converted_) return data_;
    PdfDirectObj* filter = Get("/Filter");
    if (filter) {
        PdfDirectObj* resolved = filter->GetRefObject(0);
        if (!resolved) throw V5R_EXCEPTION("PdfDirectObj::GetStream()");
        PdfDirectObj* subtype = Get("/Subtype");
        if (subtype && subtype->kind_ == kName && subtype->text_ == "/Image") {
            // Saved before the first filter runs, because each filter overwrites data_.
            original_ = std::make_unique<std::string>(data_);
        }
        if (resolved->kind_ == kName) {
            // The index -1 says that /Filter is a single name and not a list.
            ApplyFilter(resolved->text_, -1);
        } else if (resolved->kind_ == kArray) {
            // The names are copied first: a step may not change the array, but the list
            // must not be walked while its owner's entries are rewritten.
            std::vector<std::string> names;
            for (const auto& element : resolved->GetElements()) {
                PdfDirectObj* name = element ? element->GetRefObject(0) : nullptr;
                if (!name || name->kind_ != kName) throw V5R_EXCEPTION("PdfDirectObj::GetStream()");
                names.push_back(name->text_);
            }
            for (std::size_t i = 0; i < names.size(); ++i)
                ApplyFilter(names[i], static_cast<int>(i));
        } else {
            throw V5R_EXCEPTION("PdfDirectObj::GetStream()");
        }
    }
    converted_ = 1;
    return data_;
}

// Only full names are matched; an abbreviated one such as "/Fl" must go through ExpandAbbreviation
// first or it ends in the exception.
void PdfDirectObj::ApplyFilter(const std::string& name, int index) {
    if (name == "/FlateDecode") return FlateDecode(index);
    if (name == "/ASCII85Decode") return Ascii85Decode(index);
    if (name == "/ASCIIHexDecode") return AsciiHexDecode(index);
    if (name == "/RunLengthDecode") return RunLengthDecode(index);
    if (name == "/LZWDecode") return LZWDecode(index);
    if (name == "/DCTDecode") return DCTDecode(index);
    if (name == "/CCITTFaxDecode") return CCITTFaxDecode(index);
    throw V5R_EXCEPTION("PdfDirectObj::GetStream()");
}

// Finds the parameters for the filter at the index. In an array the single filter, with index -1,
// takes element 0. A dictionary that stands alone is answered for whatever index is asked. Null
// means there are no parameters, and the Parm readers then give their defaults.
PdfDirectObj* PdfDirectObj::DecodeParms(int index) {
    PdfDirectObj* parms = Get("/DecodeParms");
    if (!parms) return nullptr;
    parms = parms->GetRefObject(0);
    if (parms && parms->kind_ == kArray) {
        std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
        PdfDirectObj* element = at < parms->GetElementCount() ? parms->ElementAt(at) : nullptr;
        if (!element) return nullptr;
        parms = element->GetRefObject(0);
    }
    if (!parms || parms->kind_ != kDict) return nullptr;
    return parms;
}

// Accepts null parameters, so callers can pass on the result of DecodeParms untested. A value of
// the wrong kind counts as absent.
std::int32_t PdfDirectObj::ParmInteger(PdfDirectObj* parms, std::string_view key,
                                       std::int32_t fallback) {
    PdfDirectObj* value = parms ? parms->Get(key) : nullptr;
    if (value) value = value->GetRefObject(0);
    if (!value || !value->IsNumber()) return fallback;
    return value->GetInteger();
}

bool PdfDirectObj::ParmBoolean(PdfDirectObj* parms, std::string_view key, bool fallback) {
    PdfDirectObj* value = parms ? parms->Get(key) : nullptr;
    if (value) value = value->GetRefObject(0);
    if (!value || value->kind_ != kBoolean) return fallback;
    return value->GetBoolean() != 0;
}

// Inflates the zlib data piece by piece into a growing buffer, then undoes the predictor if the
// parameters name one.
void PdfDirectObj::FlateDecode(int index) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw V5R_EXCEPTION("PdfDirectObj::FlateDecode()");
    zs.next_in = reinterpret_cast<Bytef*>(data_.data());
    zs.avail_in = static_cast<uInt>(data_.size());
    int rc = Z_OK;
    try {
        GrowingOutput out(data_.size(), 4, "PdfDirectObj::FlateDecode()");
        while (rc == Z_OK) {
            out.MakeRoom();
            // Limited so that the count fits zlib's unsigned int.
            std::size_t room = std::min<std::size_t>(out.FreeSize(), 1u << 30);
            zs.next_out = out.Free();
            zs.avail_out = static_cast<uInt>(room);
            // Each call continues where the last stopped. The loop ends when inflate reports the
            // end of the stream, an error, or Z_BUF_ERROR because the input has run out.
            rc = inflate(&zs, Z_PARTIAL_FLUSH);
            out.Advance(room - zs.avail_out);
        }
        // A stream cut off before its end marker is accepted once the input is used up to the last
        // byte or so, which keeps what was decoded. An error with two or more bytes left is
        // refused.
        bool accepted = rc == Z_STREAM_END || zs.avail_in < 2;
        inflateEnd(&zs);
        if (!accepted) throw V5R_EXCEPTION("PdfDirectObj::FlateDecode()");
        ReplaceData(out.Take());
    } catch (...) {
        // MakeRoom may throw, and unwinding alone would not release zlib's state.
        inflateEnd(&zs);
        throw;
    }
    PdfDirectObj* parms = DecodeParms(index);
    if (!parms) return;
    if (auto predicted = ApplyPredictor(data_, parms)) ReplaceData(std::move(*predicted));
}

std::unique_ptr<std::string> PdfDirectObj::ApplyPredictor(const std::string& data,
                                                          PdfDirectObj* parms) {
    std::int32_t predictor = ParmInteger(parms, "/Predictor", 1);
    // Null tells the caller to keep the data it has, which saves a copy in the usual case.
    if (predictor == 1) return nullptr;
    std::int64_t bitsPerComponent = ParmInteger(parms, "/BitsPerComponent", 8);
    std::int64_t colors = ParmInteger(parms, "/Colors", 1);
    std::int64_t columns = ParmInteger(parms, "/Columns", 1);
    // Bounds keep the row arithmetic far from overflow; real files use at most 32 colours
    // of 16 bits.
    if (bitsPerComponent < 1 || bitsPerComponent > 32 || colors < 1 || colors > 256 ||
        columns < 1) {
        // At most 8192 bits a pixel and fewer than 2^31 columns stay below 2^44 bits a row. The
        // lower bounds matter too: a row of 0 bytes would keep UndoTiff from ever moving forward.
        throw V5R_EXCEPTION("PdfDirectObj::ApplyPredictor()");
    }
    std::int64_t bitsPerPixel = colors * bitsPerComponent;
    // Both sizes are rounded up to whole bytes. One colour of 1 bit in 10 columns gives 1 byte a
    // pixel and (10 + 7) / 8 = 2 bytes a row.
    PredictorLayout layout{static_cast<std::size_t>((bitsPerPixel + 7) / 8),
                           static_cast<std::size_t>((columns * bitsPerPixel + 7) / 8)};
    if (predictor == 2) return std::make_unique<std::string>(UndoTiff(data, layout));
    // Every other predictor number is read as PNG rows, where the tag byte of each row, not the
    // number, chooses the method.
    return std::make_unique<std::string>(UndoPng(data, layout));
}

// Turns each five characters, as base-85 digits, into four bytes, high byte first. The data must
// end with "~>"; anything behind that is ignored.
void PdfDirectObj::Ascii85Decode(int) {
    std::string out;
    out.reserve(data_.size() / 5 * 4 + 4);
    std::uint32_t value = 0;
    int digits = 0;
    bool ended = false;
    std::size_t limit = data_.size();
    for (std::size_t i = 0; i < limit && !ended; ++i) {
        auto c = static_cast<unsigned char>(data_[i]);
        if (c == 0 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 127) {
            continue;
        }
        if (c >= '!' && c <= 'u') {
            value = value * 85 + (c - '!');
            if (++digits == 5) {
                for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
                value = 0;
                digits = 0;
            }
        } else if (c == 'z') {
            // The letter z stands for four zero bytes and is valid only between groups, since
            // inside one it would leave the digits before it without a meaning.
            if (digits)
                throw V5R_EXCEPTION("PdfDirectObj::Ascii85Decode() - z inside ASCII85 5-tuple");
            out.append(4, '\0');
        } else if (c == '~') {
            if (i + 1 >= limit || data_[i + 1] != '>') {
                throw V5R_EXCEPTION(
                    "PdfDirectObj::Ascii85Decode() - ~ without > in ASCII85 section");
            }
            ended = true;
        } else {
            throw V5R_EXCEPTION("PdfDirectObj::Ascii85Decode() - Bad character in ASCII85");
        }
    }
    if (!ended) throw V5R_EXCEPTION("PdfDirectObj::Ascii85Decode() - EOF inside ASCII85 section");
    // A short last group of n digits gives n - 1 bytes; a single leftover digit gives none.
    if (digits >= 2) {
        std::uint32_t scale = 1;
        for (int i = digits; i < 5; ++i) scale *= 85;
        // Rounds up to make good the digits the encoder dropped. "5l" holds the digits 20 and 75,
        // value 1775; (1775 + 1) * 614125 has the top byte 65, the letter A. Without the added
        // scale it would be 64.
        value = value * scale + scale;
        for (int k = 0, shift = 24; k < digits - 1; ++k, shift -= 8) {
            out.push_back(char(value >> shift));
        }
    }
    ReplaceData(std::move(out));
}

// Pairs hex digits into bytes, skipping white space. A missing ">" is accepted, and the data then
// ends with its last character.
void PdfDirectObj::AsciiHexDecode(int) {
    std::string out;
    out.reserve(data_.size() / 2 + 1);
    int high = -1;
    for (char c : data_) {
        if (c == '>') break;
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c == 0 || (c >= 9 && c <= 13) || c == 32) {
            continue;
        } else {
            throw V5R_EXCEPTION("PdfDirectObj::AsciiHexDecode()");
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    // A digit left without a partner is the high half of a byte, so "7>" gives 0x70.
    if (high >= 0) out.push_back(static_cast<char>(high * 16));
    ReplaceData(std::move(out));
}

// Each run starts with a length byte: below 128 it announces that many bytes plus one to copy,
// above 128 one byte to repeat, and 128 ends the data. Data that stops without 128 is accepted.
void PdfDirectObj::RunLengthDecode(int) {
    GrowingOutput out(data_.size(), 4, "PdfDirectObj::RunLengthDecode()");
    const auto* src = reinterpret_cast<const unsigned char*>(data_.data());
    std::size_t size = data_.size();
    std::size_t pos = 0;
    while (pos < size) {
        int length = src[pos++];
        if (length == 128) break;
        if (length < 128) {
            // A copy run that promises more bytes than are left is shortened to them.
            std::size_t count = std::min<std::size_t>(length + 1, size - pos);
            for (std::size_t i = 0; i < count; ++i) out.Put(static_cast<char>(src[pos + i]));
            pos += count;
        } else {
            if (pos >= size) break;
            // The repeat count is 257 less the length byte, so 254 writes the byte three times.
            for (int i = 0; i < 257 - length; ++i) out.Put(static_cast<char>(src[pos]));
            ++pos;
        }
    }
    ReplaceData(out.Take());
}

// LZWDecode data is laid out as the PDF standard says (no sub-blocks, most significant bit
// first, /EarlyChange), not as GIF image data.
void PdfDirectObj::LZWDecode(int index) {
    PdfDirectObj* parms = DecodeParms(index);
    LZW_Filter decoder;
    decoder.Start(reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size(),
                  LZW_Filter::Layout::Pdf, ParmInteger(parms, "/EarlyChange", 1) == 0 ? 0 : 1);
    GrowingOutput out(data_.size(), 4, "PdfDirectObj::LZWDecode()");
    // A negative result from ReadByte ends the data, so the byte must stay an int until that test
    // is done.
    for (int c = decoder.ReadByte(); c >= 0; c = decoder.ReadByte()) out.Put(static_cast<char>(c));
    ReplaceData(out.Take());
    if (!parms) return;
    if (auto predicted = ApplyPredictor(data_, parms)) ReplaceData(std::move(*predicted));
}

// Image data past the decoding bounds, or of which nothing decodes, is refused. Data damaged
// inside decodes as far as the damage (JpegEnding::kDamaged): its samples are kept.
void PdfDirectObj::DCTDecode(int) {
    // The decoder reads straight from data_, so the samples are built apart and stored only after
    // both checks have passed.
    JpegSamples decoded =
        JpegImageData::Decode(reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size());
    if (decoded.ending == JpegEnding::kPastBounds) {
        throw V5R_EXCEPTION("PdfDirectObj::DCTDecode() - Image past the decoding bounds");
    }
    if (decoded.samples.empty()) throw V5R_EXCEPTION("PdfDirectObj::DCTDecode()");
    ReplaceData(std::move(decoded.samples));
}

// The decoder delivers every row it decodes, the last one included, so no padding row is added
// behind them: it would make the image one row taller than /Rows (and black with /BlackIs1).
void PdfDirectObj::CCITTFaxDecode(int index) {
    // parms may be null, and then every setting below takes its default.
    PdfDirectObj* parms = DecodeParms(index);
    CCITTFaxDecoder decoder;
    decoder.Start(reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size(),
                  ParmInteger(parms, "/K", 0), ParmBoolean(parms, "/EndOfLine", false),
                  ParmBoolean(parms, "/EncodedByteAlign", false),
                  ParmInteger(parms, "/Columns", 1728), ParmInteger(parms, "/Rows", 0),
                  ParmBoolean(parms, "/EndOfBlock", true), ParmBoolean(parms, "/BlackIs1", false));
    GrowingOutput out(data_.size(), 4, "PdfDirectObj::CCITTFaxDecode()");
    for (int c = decoder.GetByte(); c >= 0; c = decoder.GetByte()) out.Put(static_cast<char>(c));
    ReplaceData(out.Take());
}

// Compares whole names, so "/F" and "/Fl" are not confused. A name that is not in the table stays
// as it is, which lets callers pass full names too.
void PdfDirectObj::ExpandAbbreviation(std::string& name) {
    for (const auto& abbreviation : kAbbreviations) {
        if (name == abbreviation.shortName) {
            name = abbreviation.fullName;
            return;
        }
    }
}
