// A damaged book on a copy of the sample: a book file cut short opens without sections, which
// the program tells in its own words naming the book's folder, instead of showing an empty
// window.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <string>

#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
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

}  // namespace
}  // namespace varolis::testing
