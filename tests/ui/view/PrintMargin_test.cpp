// The print button on the yellow pages prints the strip around the caret word through the
// toolkit's print dialog, and without a word clicked says so and what it prints; the test chooses the dialog's own printer into a PDF file, as a user
// would, and prints. The strip keeps the printer's margin: its first ink lies below the top
// margin of the page setup the dialog printed with, never at the paper's edge.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ModalAnswers;
using varolis::testing::PumpUntil;

// GTK's print dialog, which the toolkit shows as no window of its own. The build has the
// toolkit's headers, not GTK's: the functions are looked up in the process.
namespace gtk_print {

template <typename Function>
Function Find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

struct List {
    void* data;
    List* next;
};

// The print dialog on the screen; null while there is none.
void* Dialog() {
    const auto toplevels = Find<List* (*)()>("gtk_window_list_toplevels");
    const auto dialogType = Find<unsigned long (*)()>("gtk_print_unix_dialog_get_type");
    const auto isA = Find<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    const auto visible = Find<int (*)(void*)>("gtk_widget_get_visible");
    const auto release = Find<void (*)(List*)>("g_list_free");
    if (!toplevels || !dialogType || !isA || !visible || !release) return nullptr;
    List* windows = toplevels();
    void* found = nullptr;
    for (List* at = windows; at && !found; at = at->next) {
        if (isA(at->data, dialogType()) && visible(at->data)) found = at->data;
    }
    release(windows);
    return found;
}

// Chooses the dialog's printer into a file, writing a PDF file at the path, as the dialog's
// settings name them.
void PrintToFileAt(void* dialog, const fs::path& pdf) {
    const auto settingsOf = Find<void* (*)(void*)>("gtk_print_unix_dialog_get_settings");
    const auto setSettings = Find<void (*)(void*, void*)>("gtk_print_unix_dialog_set_settings");
    const auto set = Find<void (*)(void*, const char*, const char*)>("gtk_print_settings_set");
    const auto release = Find<void (*)(void*)>("g_object_unref");
    ASSERT_TRUE(settingsOf && setSettings && set && release);
    void* settings = settingsOf(dialog);
    set(settings, "printer", "Print to File");
    set(settings, "output-file-format", "pdf");
    set(settings, "output-uri", ("file://" + pdf.string()).c_str());
    setSettings(dialog, settings);
    release(settings);
}

// The dialog's Print button (its OK response).
void* PrintButton(void* dialog) {
    constexpr int kOk = -5;  // GTK_RESPONSE_OK
    const auto buttonFor = Find<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
    return buttonFor ? buttonFor(dialog, kOk) : nullptr;
}

bool Sensitive(void* widget) {
    const auto sensitive = Find<int (*)(void*)>("gtk_widget_is_sensitive");
    return widget && sensitive && sensitive(widget);
}

void Click(void* button) {
    const auto clicked = Find<void (*)(void*)>("gtk_button_clicked");
    if (button && clicked) clicked(button);
}

// The top margin, in points, of the page setup the dialog prints with.
double TopMargin(void* dialog) {
    constexpr int kPoints = 1;  // GTK_UNIT_POINTS
    const auto pageSetup = Find<void* (*)(void*)>("gtk_print_unix_dialog_get_page_setup");
    const auto top = Find<double (*)(void*, int)>("gtk_page_setup_get_top_margin");
    void* setup = pageSetup ? pageSetup(dialog) : nullptr;
    return setup && top ? top(setup, kPoints) : -1;
}

}  // namespace gtk_print

// Whether the file is a whole PDF file: the printer writes it after the job.
bool WholePdf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.rfind("%PDF", 0) == 0 &&
           text.find("%%EOF", text.size() > 64 ? text.size() - 64 : 0) != std::string::npos;
}

// The first row, from the sheet's top, with ink on it in the grey picture; -1 without ink.
int FirstInkRow(const varolis::testing::images::Pnm& sheet) {
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            if (sheet.samples[static_cast<std::size_t>(y) * sheet.width + x] < 128) return y;
        }
    }
    return -1;
}

class PrintMargin : public varolis::testing::YellowPagesFrame {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
        YellowPagesFrame::SetUp();
    }
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        YellowPagesFrame::TearDown();
    }
    varolis::testing::ScratchDir scratch;
};

TEST_F(PrintMargin, ThePrintedStripStartsBelowThePrintersTopMargin) {
    ASSERT_GE(view().GetPageIndex(), 0);
    // Clicks down the page until one puts the caret on a word (a link may turn the page).
    const wxRect page = view().GetPageControl()->GetScreenRect();
    std::string word;
    for (int step = 1; step < 32 && word.empty(); ++step) {
        ClickAt(wxPoint(page.GetLeft() + page.GetWidth() * (1 + step % 3) / 5,
                        page.GetTop() + page.GetHeight() * step / 32));
        view().GetPageControl()->GetCaretWordText(word);
    }
    ASSERT_FALSE(word.empty()) << "a word with the caret";

    const fs::path pdf = scratch.path() / "strip.pdf";
    double topMargin = -1;
    ModalAnswers::Instance().ExpectShown([&](wxDialog&) {
        void* dialog = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (dialog = gtk_print::Dialog()) != nullptr; },
                              "the print dialog"));
        gtk_print::PrintToFileAt(dialog, pdf);
        void* print = gtk_print::PrintButton(dialog);
        ASSERT_TRUE(PumpUntil([&] { return gtk_print::Sensitive(print); },
                              "the file printer to be chosen"));
        topMargin = gtk_print::TopMargin(dialog);
        gtk_print::Click(print);
    });
    Click(*view().GetButton(KvView::kPrint));
    ASSERT_TRUE(PumpUntil([&] { return WholePdf(pdf); }, "the printed file"));
    ASSERT_GT(topMargin, 0) << "the page setup's top margin";

    // The sheet at 72 dpi: one pixel a point.
    const fs::path prefix = scratch.path() / "sheet";
    ASSERT_EQ(varolis::testing::RunProgram(
                  {"pdftoppm", "-r", "72", "-gray", "-singlefile", pdf.string(), prefix.string()}),
              0);
    const varolis::testing::images::Pnm sheet =
        varolis::testing::images::ReadPnm(prefix.string() + ".pgm");
    const int ink = FirstInkRow(sheet);
    ASSERT_GE(ink, 0) << "the strip is printed";
    EXPECT_GE(ink, static_cast<int>(topMargin))
        << "the strip's first ink, " << ink
        << " points from the paper's top, lies inside the margin of " << topMargin << " points";
    // The strip is drawn right under the margin, as on a printer's own device context.
    EXPECT_LT(ink, topMargin + 72) << ink;
}

// Before any word is clicked the button has nothing to print: it tells what it prints and
// that a word must be clicked first, and shows no print dialog.
TEST_F(PrintMargin, WithoutAClickedWordPrintTellsWhatItPrintsAndHow) {
    ASSERT_FALSE(view().GetPageControl()->HasSelection()) << "no word has the caret yet";
    std::string told;
    bool printDialog = false;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        printDialog = gtk_print::Dialog() != nullptr;
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told = label->GetText();
        ModalAnswers::Click(dialog, 1);
    });
    Click(*view().GetButton(KvView::kPrint));
    EXPECT_EQ(told,
              "Print prints a strip of the page: the column around the word you clicked last. "
              "Click a word on the page first, then Print.");
    EXPECT_FALSE(printDialog);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
}

}  // namespace
