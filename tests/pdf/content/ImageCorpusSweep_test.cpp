// Every image drawn by the first pages of every corpus file is decoded, transformed and
// prepared, or refused with the program's own exception; never a crash, a hang or another
// exception. The outcome of each file (images drawn and refused, the sizes of page 1's images,
// the refusal texts) is kept in a manifest; the counts by filter are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RecordingDevice;

// Plays up to this many pages from the start of a file and counts the images among the resulting
// commands. For each file the test makes a Sweep, whose Run plays the pages one by one, passes the
// images found to Count and builds the manifest line. The totals in a Sweep belong to one file,
// while the map of counts by filter is owned by the test and gathers over the whole corpus. Images
// are looked at after Render, when the commands hold their decoded image or have been disabled.
constexpr std::int32_t kPages = 20;

struct Counts {
    int drawn = 0;
    int refused = 0;
};

// Gives the key for the counts by filter. The names in an array are joined without a separator,
// and a null element adds nothing. No stream or no /Filter gives "(none)", while an empty array
// falls through to its own text.
std::string FilterOf(PdfDirectObj* stream) {
    PdfDirectObj* filter = stream ? stream->Get("/Filter") : nullptr;
    if (filter && filter->GetKind() == PdfDirectObj::kArray && filter->GetElementCount() > 0) {
        std::string names;
        for (const auto& element : filter->GetElements())
            names += element ? element->GetText() : std::string();
        return names;
    }
    return filter ? filter->GetText() : "(none)";
}

class Sweep {
public:
    explicit Sweep(std::map<std::string, Counts>& byFilter) : byFilter_(byFilter) {}

    std::string Run(PdfDocument& document) {
        const std::int32_t pages = std::min(document.GetPageCount(), kPages);
        for (std::int32_t i = 0; i < pages; ++i) PlayPage(document, i);
        std::string outcome = "images " + std::to_string(drawn_) + " drawn, " +
                              std::to_string(refused_) + " refused; page 1:";
        // An entry in firstPage_ starts with a blank, as " none" does, so the line reads "page 1:
        // 640x480 32x32" or "page 1: none".
        outcome += firstPage_.empty() ? " none" : firstPage_;
        for (const auto& [text, n] : failures_) outcome += "; " + std::to_string(n) + ": " + text;
        return outcome;
    }

private:
    void PlayPage(PdfDocument& document, std::int32_t index) {
        RecordingDevice device;
        device.SetDrawingOnly(true);
        device.SetWarnings(1);
        try {
            device.AttachPage(document.GetPage(index));
            device.Render(0);
        } catch (const V5R_EXCEPTION& e) {
            ++failures_[std::string("page refused: ") + e.what()];
            // The commands and the log of a refused page are not looked at, so images it had
            // already drawn are not counted.
            return;
        }
        for (const std::string& text : device.GetLog()) {
            if (text.find("Image not displayed") != std::string::npos) ++failures_[text];
        }
        for (auto& command : *device.GetCommands()) {
            if (auto* draw = dynamic_cast<PdfCmd_Do*>(command.get())) {
                // A disabled command counts as refused, with or without an image. One that is
                // enabled but has no decoded image is left out altogether.
                if (draw->GetImage() || !draw->IsEnabled())
                    Count(draw->GetImage(), draw->IsEnabled(), FilterOf(draw->GetXObj()), index);
            } else if (auto* inlineImage = dynamic_cast<PdfCmd_BI*>(command.get())) {
                if (inlineImage->GetDecodedImage() || !inlineImage->IsEnabled()) {
                    Count(inlineImage->GetDecodedImage(), inlineImage->IsEnabled(),
                          FilterOf(inlineImage->GetImage()), index);
                }
            }
        }
    }

    void Count(PdfImage* image, bool enabled, const std::string& filter, std::int32_t page) {
        // A filter met for the first time gets an entry with both counts at zero.
        Counts& counts = byFilter_[filter];
        if (!enabled || !image) {
            ++refused_;
            ++counts.refused;
            return;
        }
        ++drawn_;
        ++counts.drawn;
        // The index starts at 0, so this is page 1.
        if (page == 0)
            firstPage_ +=
                " " + std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight());
    }

    // Refers to the caller's map, which has to outlive the Sweep.
    std::map<std::string, Counts>& byFilter_;
    int drawn_ = 0;
    int refused_ = 0;
    std::string firstPage_;
    std::map<std::string, int> failures_;
};

TEST(ImageCorpusSweep, EveryImageDecodesOrIsRefused) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    PdfDocument::SetReadCharacter('4');
    varolis::testing::CorpusManifest manifest("pdf_images.tsv");
    std::map<std::string, Counts> byFilter;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        PdfDocument document;
        std::string outcome;
        try {
            // A new Sweep for each file starts the totals at zero, whereas byFilter keeps growing.
            Sweep sweep(byFilter);
            outcome =
                document.Init(entry.path().string(), true, 3) ? sweep.Run(document) : "not opened";
        } catch (const V5R_EXCEPTION& e) {
            outcome = std::string("refused: ") + e.what();
        }
        manifest.Check(name, outcome);
    }
    manifest.CheckAllSeen();
    // These counts are printed for the reader and not compared with the manifest.
    for (const auto& [filter, counts] : byFilter) {
        std::cout << "  filter " << filter << ": drawn " << counts.drawn << ", refused "
                  << counts.refused << "\n";
    }
}

}  // namespace
