// A damaged book on a copy of the sample: a book file cut short opens without sections, which
// the program tells in its own words naming the book's folder, instead of showing an empty
// window; a book file with garbled bytes is told naming the file, and the sections it still
// holds show.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvView.h"
#include "ui/controls/skin/KvLabel.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

TEST(DamagedBook, ABookFileCutShortIsToldWithTheBooksFolder) {
    CopiedSample sample;
    const fs::path folder = sample.scratch / "sample" / "books" / "yel26";
    fs::resize_file(folder / "YEL26.KVB", 400);
    std::string told;
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told = label->GetText();
        ModalAnswers::Click(dialog, 1);
    });
    ASSERT_TRUE(sample.Open());
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the damage was told";
    EXPECT_EQ(told.rfind("Unable to access data at:\n\n", 0), 0u) << told;
    EXPECT_NE(told.find("yel26"), std::string::npos) << told;
}

TEST(DamagedBook, GarbledBytesInABookFileAreToldWithTheFileAndTheOtherSectionsShow) {
    CopiedSample sample;
    const fs::path file = sample.scratch / "sample" / "books" / "yel26" / "YEL26.KVB";
    std::string text = ScratchDir::Read(file);
    // The listings' record, up to the line end before the next record, as a damaged copy
    // leaves it: bytes of every value, line ends among them.
    const std::size_t from = text.find("** SectionPDF **");
    const std::size_t to = text.find("** Section4.0 **", from);
    ASSERT_NE(to, std::string::npos);
    for (std::size_t i = from; i + 2 < to; ++i) text[i] = static_cast<char>((i * 37 + 11) % 256);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    std::string told;
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told = label->GetText();
        ModalAnswers::Click(dialog, 1);
    });
    ASSERT_TRUE(sample.Open("yel", "Linearised Listings"));
    PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
    std::string lower = told;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::string expected = "unable to access data at:\n\n" + file.string();
    std::transform(expected.begin(), expected.end(), expected.begin(), ::tolower);
    EXPECT_EQ(lower, expected) << told;
    KvView& view = *sample.frame->GetView();
    std::vector<std::string> sections;
    for (std::size_t i = 0; i < view.GetCurrentBook()->GetSectionCount(); ++i)
        sections.push_back(view.GetCurrentBook()->GetSection(i)->GetName());
    EXPECT_EQ(sections, (std::vector<std::string>{"Linearised Listings", "Front Matter",
                                                  "Quick Reference"}));
    EXPECT_EQ(view.GetSection()->GetName(), "Linearised Listings");
    EXPECT_GT(view.GetSectionDocument()->GetPageCount(), 1);
}

}  // namespace
}  // namespace varolis::testing
