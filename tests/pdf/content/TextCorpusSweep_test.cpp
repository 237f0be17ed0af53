// The text of page 1 of every corpus file shown through the recording device: the runs and
// glyphs it gets (or the refusal) are kept in a manifest, so one file regressing fails. The
// letters and digits of the glyphs are also compared with `pdftotext -raw` of the same page,
// and each file's share in common is kept in a second manifest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "pdf/content/font/PdfFont.h"
#include "pdf/content/font/PdfFontEncoding.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/Peers.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Letters = std::map<char, std::size_t>;

// Counts runs and glyphs, and the ASCII letters and digits the glyphs stand for.
class TextCountingDevice : public varolis::testing::RecordingDevice {
public:
    void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                  const std::vector<std::uint32_t>& codes) override {
        ++runs;
        glyphs += codes.size();
        for (std::uint32_t code : codes) {
            const char c = CharOf(font, code);
            if (std::isalnum(static_cast<unsigned char>(c))) ++letters[c];
        }
        RecordingDevice::DrawText(font, box, positions, codes);
    }

    std::size_t runs = 0;
    std::size_t glyphs = 0;
    Letters letters;

private:
    static char CharOf(PdfFont& font, std::uint32_t code) {
        const PdfFontEncoding* encoding = font.GetEncoding();
        if (font.IsComposite()) {
            const std::u16string text = encoding ? encoding->GetUnicode(code) : std::u16string();
            return text.empty() || text[0] > 127 ? 0 : static_cast<char>(text[0]);
        }
        if (!encoding) return 0;
        const std::uint16_t standard = font.GetWinAnsiChar(code);
        return standard > 127 ? 0 : static_cast<char>(standard);
    }
};

Letters PdftotextLetters(const std::filesystem::path& file) {
    Letters letters;
    std::string text;
    try {
        text = varolis::testing::RunTool("pdftotext -q -raw -f 1 -l 1 " +
                                         varolis::testing::ShellQuote(file.string()) +
                                         " - 2>/dev/null");
    } catch (const std::exception&) {
        return letters;
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 128 && std::isalnum(static_cast<unsigned char>(c)))
            ++letters[c];
    }
    return letters;
}

std::size_t Common(const Letters& a, const Letters& b) {
    std::size_t common = 0;
    for (const auto& [c, n] : a) {
        auto found = b.find(c);
        if (found != b.end()) common += std::min(n, found->second);
    }
    return common;
}

std::size_t Total(const Letters& letters) {
    std::size_t total = 0;
    for (const auto& [c, n] : letters) total += n;
    return total;
}

// How far our letters and digits agree with pdftotext's: the share in common of the larger
// count, in steps of ten per cent, so a file that loses or gains text moves to another step.
std::string Agreement(const Letters& ours, const Letters& theirs) {
    const std::size_t larger = std::max(Total(ours), Total(theirs));
    if (larger == 0) return "no letters";
    const std::size_t share = 100 * Common(ours, theirs) / larger;
    return "in common " + std::to_string(share / 10 * 10) + "%";
}

TEST(TextCorpusSweep, FirstPageTextOfEveryFile) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    PdfDocument::SetReadCharacter('4');
    varolis::testing::CorpusManifest manifest("pdf_text.tsv");
    varolis::testing::CorpusManifest agreement("pdf_text_pdftotext.tsv");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        PdfDocument document;
        TextCountingDevice device;
        device.SetDrawingOnly(true);
        std::string outcome;
        try {
            if (document.Init(entry.path().string(), true, 3) && document.GetPageCount() > 0) {
                device.AttachPage(document.GetPage(0));
                device.Render(0);
                outcome = "runs " + std::to_string(device.runs) + ", glyphs " +
                          std::to_string(device.glyphs);
            } else {
                outcome = "not opened";
            }
        } catch (const V5R_EXCEPTION& e) {
            outcome = std::string("refused: ") + e.what();
        }
        device.AttachPage(nullptr);
        manifest.Check(name, outcome);
        agreement.Check(name, Agreement(device.letters, PdftotextLetters(entry.path())));
    }
    manifest.CheckAllSeen();
    agreement.CheckAllSeen();
}

}  // namespace
