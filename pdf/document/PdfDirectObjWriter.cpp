/*
 * Turns a PdfDirectObj tree back into PDF syntax on an output stream, and puts stream data into
 * its encoded form on the way. Write picks the syntax by kind and calls itself for the values of
 * arrays and dictionaries. For a stream the order matters: CompressStream may change the data and
 * the dictionary, then MatchLengthToData sets /Length to the bytes held, and after that the
 * dictionary and the data are written. CompressStream puts kept original bytes back when there are
 * any, and otherwise encodes by the first filter that /Filter names.
 */
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr int kMaxRealDecimals = 10;

bool NeedsNameEscape(unsigned char c) { return c <= 32 || c >= 127; }

// The text of a name carries its own slash, so none is added. A space inside it goes out as #20.
void WriteName(std::ostream& out, const std::string& text) {
    out << ' ';
    for (unsigned char c : text) {
        if (!NeedsNameEscape(c)) {
            out << static_cast<char>(c);
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "#%02x", c);
        out << escaped;
    }
}

// Gives nullptr for a byte that goes out as it is. A raw carriage return in a string is read back
// as a line feed, so line ends have to be escaped to survive.
const char* StringEscape(unsigned char c) {
    switch (c) {
        case 8: return "\\b";
        case 9: return "\\t";
        case 10: return "\\n";
        case 12: return "\\f";
        case 13: return "\\r";
        case '(': return "\\(";
        case ')': return "\\)";
        case '\\': return "\\\\";
        default: return nullptr;
    }
}

// Both parentheses are escaped even where they balance, so no nesting has to be counted.
void WriteString(std::ostream& out, const std::string& bytes) {
    out << " (";
    for (unsigned char c : bytes) {
        if (const char* escape = StringEscape(c)) {
            out << escape;
        } else {
            out << static_cast<char>(c);
        }
    }
    out << ')';
}

// A null pointer writes the empty string <>.
void WriteHexString(std::ostream& out, const std::string* bytes) {
    out << '<';
    if (bytes) {
        for (unsigned char c : *bytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", c);
            out << digits;
        }
    }
    out << '>';
}

// Data under any of these filters is written back as Flate: FlateEncode replaces the filter name
// along with the data.
bool IsFlateFamily(const std::string& name) {
    return name == "/FlateDecode" || name == "/ASCII85Decode" || name == "/LZWDecode" ||
           name == "/CCITTFaxDecode";
}

}  // namespace

// PDF has no exponent notation, hence the fixed format. 2.5 is printed as 2.5000000000 and cut to
// 2.5.
std::string PdfDirectObj::FormatReal(double value) {
    if (!std::isfinite(value)) throw V5R_EXCEPTION("PdfDirectObj::Write()");
    // The largest double takes 309 digits before the point; with sign, point and decimals that is
    // 321 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                kMaxRealDecimals);
    if (result.ec != std::errc()) throw V5R_EXCEPTION("PdfDirectObj::Write()");
    std::string text(buffer, result.ptr);
    while (text.back() == '0') text.pop_back();
    // For 3 the zeros are gone by now and "3." is left, which loses its point here.
    if (text.back() == '.') text.pop_back();
    // A tiny negative value such as -0.00000000001 rounds to "-0.0000000000" and arrives here as
    // "-0".
    if (text == "-0") return "0";
    return text;
}

void PdfDirectObj::Write(std::ostream& out) {
    switch (kind_) {
        case kNull:
            out << " null";
            return;
        case kName:
        case kKeyword:
            WriteName(out, text_);
            return;
        case kBoolean:
            out << ' ' << text_;
            return;
        case kInteger:
            out << ' ' << GetInteger();
            return;
        case kReal:
            out << ' ' << FormatReal(GetReal());
            return;
        case kString:
            WriteString(out, text_);
            return;
        case kHexString:
            WriteHexString(out, GetHexString());
            return;
        case kArray:
            out << " [";
            // GetElements makes a whole value of every packed reference first, so writing a packed
            // array costs its full memory.
            for (const auto& element : GetElements()) {
                if (element) element->Write(out);
            }
            out << ']';
            return;
        case kDict:
            break;
        case kStream:
            if (converted_) CompressStream();
            break;
        case kRef:
            out << ' ' << GetRefNum() << ' ' << GetRefGen() << " R";
            return;
        default:
            throw V5R_EXCEPTION("PdfDirectObj::Write()");
    }
    // Comes after compression, which changes the size, and before the dictionary, which holds
    // /Length.
    if (kind_ == kStream) MatchLengthToData();
    out << " <<\r\n";
    for (const auto& [key, value] : entries_) {
        // In PDF a null entry means the same as an absent one, so it is left out.
        if (!value || value->kind_ == kNull) continue;
        out << ' ' << key;
        value->Write(out);
        out << "\r\n";
    }
    out << " >>\r\n";
    if (kind_ != kStream) return;
    out << "\r\nstream\r\n";
    out.write(data_.data(), static_cast<std::streamsize>(data_.size()));
    out << "\r\nendstream";
}

void PdfDirectObj::MatchLengthToData() {
    // A damaged file's /Length may disagree with the bytes the reader recovered; the bytes
    // held are what is written, so /Length must count them.
    PdfDirectObj* length = Get("/Length");
    // /Length may be a reference. When the number it leads to is already right the entry stays as
    // it is.
    PdfDirectObj* resolved = length ? length->GetRefObject(0) : nullptr;
    if (resolved && resolved->IsNumber() &&
        static_cast<std::size_t>(std::max<std::int32_t>(0, resolved->GetInteger())) == data_.size()) {
        return;
    }
    (*this)["/Length"].SetInteger(static_cast<std::int32_t>(data_.size()));
}

void PdfDirectObj::CompressStream() {
    if (!converted_) return;
    // Cleared first, so a second call leaves the encoded data alone.
    converted_ = 0;
    // Bytes kept from before the conversion go back as they were, with no loss from encoding
    // again; /Filter is not touched on this path.
    if (original_) {
        ReplaceData(std::move(*original_));
        original_.reset();
        return;
    }
    PdfDirectObj* filter = Get("/Filter");
    if (!filter) return;
    PdfDirectObj* resolved = filter->GetRefObject(0);
    if (!resolved) throw V5R_EXCEPTION("PdfDirectObj::CompressStream()");
    std::string name;
    if (resolved->kind_ == kName) {
        name = resolved->text_;
    } else if (resolved->kind_ == kArray && resolved->GetElementCount() > 0 &&
               resolved->ElementAt(0)) {
        // The first filter of an array decides: [/ASCII85Decode /FlateDecode] goes to FlateEncode,
        // which puts a single name in place of the array.
        PdfDirectObj* first = resolved->ElementAt(0)->GetRefObject(0);
        if (!first || first->kind_ != kName) throw V5R_EXCEPTION("PdfDirectObj::CompressStream()");
        name = first->text_;
    } else {
        throw V5R_EXCEPTION("PdfDirectObj::CompressStream()");
    }
    if (IsFlateFamily(name)) return FlateEncode();
    if (name == "/DCTDecode") return DCTEncode();
    if (name == "/MaximumCompression") return EncodeSmallest();
    throw V5R_EXCEPTION("PdfDirectObj::CompressStream()");
}

// Both encoders work on copies, so the data of this object stays as it was if one of them throws.
// For that time the data is held three times.
void PdfDirectObj::EncodeSmallest() {
    PdfDirectObj jpeg(*this);
    jpeg.DCTEncode();
    PdfDirectObj flate(*this);
    flate.FlateEncode();
    // The JPEG copy wins only when strictly shorter; one DCTEncode stored uncompressed never is.
    CopyValue(jpeg.data_.size() < flate.data_.size() ? jpeg : flate);
}

// Bytes beyond /Length are dropped: with 1000 bytes held and a /Length of 900, 900 are compressed.
// A negative /Length counts as 0.
void PdfDirectObj::FlateEncode() {
    const std::size_t length =
        std::min(data_.size(), static_cast<std::size_t>(std::max<std::int32_t>(0, (*this)["/Length"].GetInteger())));
    // compressBound is zlib's worst case, so incompressible data always fits.
    uLongf size = compressBound(static_cast<uLong>(length));
    std::string out(size, '\0');
    // compress takes the capacity in size and leaves the real length there, to which the string is
    // cut below.
    int code = compress(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(data_.data()), static_cast<uLong>(length));
    if (code != Z_OK) {
        throw V5R_EXCEPTION("PdfDirectObj::FlateEncode() - Error Code: " + std::to_string(code));
    }
    out.resize(size);
    ReplaceData(std::move(out));
    (*this)["/Filter"].Assign(kName, "/FlateDecode");
    // The parameters, such as a predictor, belonged to the former filter. Left in place they would
    // make a reader undo a step that was not applied.
    entries_.erase("/DecodeParms");
}

