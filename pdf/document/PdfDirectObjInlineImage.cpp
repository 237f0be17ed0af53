// Inline images of content streams (BI ... ID ... EI) read into stream objects.

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfTextReading.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr int kEof = std::char_traits<char>::eof();
constexpr std::size_t kInitialImageBuffer = 4098;

}  // namespace

void PdfDirectObj::ReadImage(std::istream& in) {
    Clear();
    PdfDirectObj token(table_, 0, ownerNumber_);
    token.Read(in);
    if (!token.IsKeyword("BI")) throw V5R_EXCEPTION("PdfDirectObj::ReadImage()");
    kind_ = kDict;
    SkipWhiteSpace(in);
    token.Read(in);
    while (token.kind_ == kName && in.good()) {
        std::string key = token.text_;
        ExpandAbbreviation(key);
        auto value = std::make_unique<PdfDirectObj>(table_, 0, 0);
        value->ownerNumber_ = ownerNumber_;
        value->Read(in);
        if (value->kind_ == kName) ExpandAbbreviation(value->text_);
        if (value->kind_ == kArray) {
            for (const auto& element : value->GetElements()) {
                if (element && element->kind_ == kName) ExpandAbbreviation(element->text_);
            }
        }
        entries_[key] = std::move(value);
        token.Read(in);
    }
    if (!token.IsKeyword("ID") || in.peek() == kEof) {
        throw V5R_EXCEPTION("PdfDirectObj::ReadImage()");
    }

    std::string filter;
    if (PdfDirectObj* named = Get("/Filter")) {
        if (named->kind_ == kName) filter = named->text_;
        if (named->kind_ == kArray && named->GetElementCount() > 0 && named->ElementAt(0)) {
            filter = named->ElementAt(0)->text_;
        }
    }
    // One white-space byte separates ID from the data; binary samples after it may
    // themselves be white-space bytes and must stay.
    if (filter != "/ASCIIHexDecode" && filter != "/ASCII85Decode" && IsPdfWhiteSpace(in.peek())) {
        in.get();
    }

    std::string buffer;
    buffer.reserve(kInitialImageBuffer);
    while (true) {
        int c = in.get();
        if (c == kEof) throw V5R_EXCEPTION("PdfDirectObj::ReadImage()");
        buffer.push_back(static_cast<char>(c));
        if (c != 'I' || buffer.size() < 2 || buffer[buffer.size() - 2] != 'E') continue;
        int next = in.peek();
        // A content stream may end right behind EI.
        if (next == kEof || IsPdfWhiteSpace(next)) break;
    }
    buffer.resize(buffer.size() - 2);
    data_ = std::move(buffer);
    (*this)["/Length"].SetInteger(static_cast<std::int32_t>(data_.size()));
    kind_ = kStream;
    converted_ = 0;
}

// The data runs up to "EI" with nothing between, as the reader above takes it.
void PdfDirectObj::WriteInlineImage(std::ostream& out) {
    if (kind_ != kStream) throw V5R_EXCEPTION("PdfDirectObj::WriteInlineImage()");
    if (converted_) CompressStream();
    MatchLengthToData();
    out << "BI\r\n";
    for (const auto& [key, value] : entries_) {
        if (!value || value->kind_ == kNull) continue;
        out << key;
        value->Write(out);
        out << "\r\n";
    }
    out << "ID ";
    out.write(data_.data(), static_cast<std::streamsize>(data_.size()));
    out << "EI\r\n";
}
