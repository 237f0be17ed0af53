// The web control's URL decoding on arbitrary bytes: it never grows the text, leaves text
// without escapes as it is, and gives back any bytes from their every-byte escaped form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/controls/HtmlCtrl.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string EveryByteEscaped(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = MFC_Controls::HtmlCtrl::DecodeURL(text);
    Require(decoded.size() <= text.size());
    if (text.find('%') == std::string::npos) Require(decoded == text);
    Require(MFC_Controls::HtmlCtrl::DecodeURL(EveryByteEscaped(text)) == text);
    return 0;
}
