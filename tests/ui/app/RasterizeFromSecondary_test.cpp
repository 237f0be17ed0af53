// Rasterizing in the program's own window takes its picture from the section's secondary PDF
// file (the alternate production file of the yellow pages' Quick Reference) when the section
// has one: on a copy of the sample whose secondary file is one blue page, the image clean-up
// rasterizes an area of the section's first page, and pdftoppm sees that area blue in the
// saved file while the rest of the page keeps its own look (yellow, black, white and red). A
// secondary file that is missing or no PDF is told naming it, and the page is left as it was.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/dialogs/KvAskTellDlg.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ModalAnswers;

// One letter-size page painted blue.
std::string BluePage() {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    pdf.AddStream(4, "", "0 0 1 rg 0 0 612 792 re f\n");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

// The share, in percent, of blue pixels in a box of the first page rendered at 36 pixels per
// inch (x and y in pixels from the top left).
int BluePercent(const fs::path& pdf, int x, int y, int width, int height) {
    const std::string script =
        "import sys\n"
        "data=sys.stdin.buffer.read()\n"
        "parts=data.split(b'\\n',3)\n"
        "pixels=parts[3]\n"
        "blue=sum(1 for i in range(0,len(pixels),3) if pixels[i]<60 and pixels[i+1]<60 and "
        "pixels[i+2]>200)\n"
        "print(blue*100//max(1,len(pixels)//3),end='')\n";
    const std::string out = varolis::testing::RunTool(
        "pdftoppm -r 36 -f 1 -l 1 -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " +
        std::to_string(width) + " -H " + std::to_string(height) + " " +
        varolis::testing::ShellQuote(pdf.string()) + " | python3 -c " +
        varolis::testing::ShellQuote(script));
    return std::stoi(out);
}

TEST(RasterizeFromSecondary, TheAreaTakesTheSecondaryFilesPicture) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "python3");
    varolis::testing::CopiedSample sample;
    const fs::path pdf = sample.YellowPdf();
    std::ofstream(pdf.parent_path() / "yellow_lin.pdf", std::ios::binary | std::ios::trunc)
        << BluePage();
    // The area 72..372 x 560..710 of the first page: pixels 36..186 x 41..116 at 36 per inch.
    sample.SetYellowProductionRecord("CLEANUP IMAGES|yellow\\cleanup.prd|0|0");
    std::ofstream(pdf.parent_path() / "cleanup.prd", std::ios::binary) << "0|RAS|72|560|372|710|\n";
    std::vector<std::string> questions;
    for (int answer : {wxID_YES, wxID_YES, wxID_OK}) {
        ModalAnswers::Instance().ExpectAnswered(answer, [&questions](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                questions.push_back(box->GetMessage().utf8_string());
        });
    }
    ASSERT_TRUE(sample.Open("yel", "Quick Reference"));
    varolis::testing::PumpUntil(
        [] {
            wxTheApp->ProcessIdle();
            return ModalAnswers::Instance().Pending() == 0;
        },
        "the clean-up's questions");
    ASSERT_EQ(questions, (std::vector<std::string>{
                             "Do you wish to rasterize selection?", "Did this fix the image?",
                             "Image Cleanup Complete!\nProduction Mode has been turned off."}));
    EXPECT_GE(BluePercent(pdf, 40, 45, 140, 66), 95) << "inside the area";
    EXPECT_EQ(BluePercent(pdf, 40, 150, 140, 66), 0) << "below the area";
}

TEST(RasterizeFromSecondary, ASecondaryFileThatCannotBeReadIsToldAndThePageKept) {
    const struct {
        const char* name;
        const char* content;  // none: the file is missing
        const char* reason;
    } cases[] = {
        {"missing", nullptr, "The file is missing."},
        {"no PDF", "These are the minutes of a meeting.\n", "The file is damaged."},
    };
    for (const auto& c : cases) {
        varolis::testing::CopiedSample sample;
        const fs::path pdf = sample.YellowPdf();
        const fs::path secondary = pdf.parent_path() / "yellow_lin.pdf";
        fs::remove(secondary);
        if (c.content) std::ofstream(secondary, std::ios::binary) << c.content;
        const std::string original = varolis::testing::ScratchDir::Read(pdf);
        sample.SetYellowProductionRecord("CLEANUP IMAGES|yellow\\cleanup.prd|0|0");
        std::ofstream(pdf.parent_path() / "cleanup.prd", std::ios::binary)
            << "0|RAS|72|560|372|710|\n";
        std::vector<std::string> told;
        for (int answer : {wxID_YES, wxID_OK, wxID_OK}) {
            ModalAnswers::Instance().ExpectAnswered(answer, [&told](wxDialog& dialog) {
                if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                    told.push_back(box->GetMessage().utf8_string());
                if (auto* box = dynamic_cast<KvAskTellDlg*>(&dialog))
                    told.push_back(box->GetText());
            });
        }
        ASSERT_TRUE(sample.Open("yel", "Quick Reference")) << c.name;
        varolis::testing::PumpUntil(
            [] {
                wxTheApp->ProcessIdle();
                return ModalAnswers::Instance().Pending() == 0;
            },
            "the clean-up's questions");
        EXPECT_EQ(told,
                  (std::vector<std::string>{
                      "Do you wish to rasterize selection?",
                      "Unable to access data at:\n\n" + secondary.string() + "\n\n" + c.reason,
                      "Image Cleanup Complete!\nProduction Mode has been turned off."}))
            << c.name;
        EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf), original) << c.name;
        EXPECT_EQ(varolis::testing::ScratchDir::Read(pdf.parent_path() / "cleanup.err"),
                  "Could not repair image - Page: 1\n")
            << c.name;
    }
}

}  // namespace
