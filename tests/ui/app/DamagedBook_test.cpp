// A damaged book on a copy of the sample: a book file cut short or overwritten opens without
// sections, which the program tells in its own words naming the book file, instead of showing
// an empty window; a book file with garbled bytes is told so too, and the sections it still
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
#include "ui/controls/skin/KvLabel.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

// The text lower-cased: the catalogue names a book's file in its own case, so the messages that
// name it are compared without regard to case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

TEST(DamagedBook, ABookFileCutShortOrOverwrittenIsToldNamingTheFile) {
    const struct {
        const char* name;
        void (*damage)(const fs::path& file);
    } cases[] = {
        {"cut short", [](const fs::path& file) { fs::resize_file(file, 400); }},
        {"overwritten",
         [](const fs::path& file) {
             std::string text = ScratchDir::Read(file);
             for (std::size_t i = 0; i < text.size(); ++i)
                 text[i] = static_cast<char>((i * 37 + 11) % 256);
             std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopiedSample sample;
        const fs::path file = sample.scratch / "sample" / "books" / "yel26" / "yel26.kvb";
        c.damage(file);
        std::string told;
        ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
            if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
                told = label->GetText();
            ModalAnswers::Click(dialog, 1);
        });
        ASSERT_TRUE(sample.Open());
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the damage to be told");
        EXPECT_EQ(Lower(told), Lower("Unable to access data at:\n\n" + file.string() +
                                     "\n\nThe file is damaged."))
            << told;
    }
}

TEST(DamagedBook, GarbledBytesInABookFileAreToldWithTheFileAndTheOtherSectionsShow) {
    CopiedSample sample;
    const fs::path file = sample.scratch / "sample" / "books" / "yel26" / "yel26.kvb";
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
    EXPECT_EQ(Lower(told),
              Lower("Unable to access data at:\n\n" + file.string() + "\n\nThe file is damaged."))
        << told;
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
