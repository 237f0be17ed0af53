// Font dictionaries over arbitrary bytes: the input's first line is the font dictionary /F1
// of a page (simple, Type 3 or composite with its /W array written inline), the rest becomes
// its /ToUnicode map and, when it has a descriptor, its font program. A fixed content stream
// shows text in every way through the recording device; then every code is measured.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/content/engine/PdfCmd_Text.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/RecordingDevice.h"

namespace {

constexpr const char* kContent =
    "BT /F1 12 Tf 10 100 Td 1 Tc 2 Tw 80 Tz 2 Ts (AB C\\000\\377) Tj [(xy) -300 <00410102FFFF> "
    "5000 ()] TJ "
    "14 TL 2 Tr (A) ' 1 0.5 (q q) \" 7 Tr (B) Tj 4 Tr 0 0 1 0 5 5 Tm (C) Tj 3 Tr (D) Tj ET";

PdfDirectObj Stream(const std::string& data) {
    PdfDirectObj stream;
    stream.Parse("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                 "\nendstream");
    return stream;
}

// Puts the program into the descriptor of the font or of its first descendant.
void AddProgram(PdfDirectObj& font, const PdfDirectObj& program) {
    PdfDirectObj* holder = &font;
    PdfDirectObj* descendants = font.Get("/DescendantFonts");
    if (descendants && descendants->GetKind() == PdfDirectObj::kArray &&
        descendants->GetElementCount() > 0 && (*descendants)[0].GetKind() == PdfDirectObj::kDict) {
        holder = &(*descendants)[0];
    }
    PdfDirectObj* descriptor = holder->Get("/FontDescriptor");
    if (descriptor && descriptor->GetKind() == PdfDirectObj::kDict)
        descriptor->UpdateDictKey("/FontFile2", program);
}

void MeasureFonts(PdfDevice& device) {
    for (const auto& command : *device.GetCommands()) {
        auto* text = dynamic_cast<PdfCmd_Text*>(command.get());
        PdfFont* font = text ? text->GetFont() : nullptr;
        if (!font) continue;
        for (std::uint32_t code = 0; code < 300; ++code) {
            font->GetWidth(code);
            font->GetWinAnsiChar(code);
        }
        font->GetWidth(0xFFFF);
        font->GetAdvance(65);
        font->GetEmSize();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t line = bytes.find('\n');
    const std::string rest = line == std::string::npos ? std::string() : bytes.substr(line + 1);
    PdfDirectObj page("<< /MediaBox [0 0 200 200] /Resources << /Font << >> >> >>");
    varolis::testing::RecordingDevice device;
    device.SetWarnings(1);
    try {
        PdfDirectObj font;
        font.Parse(bytes.substr(0, line));
        if (font.GetKind() == PdfDirectObj::kDict) {
            const PdfDirectObj program = Stream(rest);
            font.UpdateDictKey("/ToUnicode", program);
            AddProgram(font, program);
        }
        page["/Resources"]["/Font"].UpdateDictKey("/F1", font);
        page.UpdateDictKey("/Contents", Stream(kContent));
        PdfPage pdfPage;
        pdfPage.Init(PdfPage::Form::kStore, nullptr, &page, 0);
        device.AttachPage(&pdfPage);
        device.Render(0);
        device.Render(PdfEngine::kNoViewUpdate);
        MeasureFonts(device);
        device.AttachPage(nullptr);
    } catch (const V5R_EXCEPTION&) {
        device.AttachPage(nullptr);
    }
    return 0;
}
