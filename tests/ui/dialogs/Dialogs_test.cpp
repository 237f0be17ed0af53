#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvAbout.h"
#include "ui/dialogs/KvAskStrDlg.h"
#include "ui/dialogs/KvAskTellDlg.h"

namespace {

using varolis::testing::ModalAnswers;

constexpr int kTemplate = 392;

// What a shown message box looked like.
struct Seen {
    wxSize templateSize;
    wxSize size;
    wxString title;
    std::string text;
    wxRect label;
    int lineHeight = 0;
    std::size_t lines = 0;
    wxRect ok;
    wxRect cancel;
    bool cancelShown = false;
    wxString okText;
    wxString cancelText;
    wxColour background;
    wxColour labelBackground;
    wxRect frame;
    // The picture's colour on the frame's bottom edge, at its middle.
    wxColour frameBottom;
};

class MessageBox : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
    }

    // Shows the box through call, reads what it shows, then ends it with the action.
    template <typename Call>
    int Show(Call call, const std::function<void(wxDialog&)>& action) {
        KvAskTellDlg dialog(kTemplate, nullptr);
        seen_.templateSize = dialog.GetSize();
        ModalAnswers::Instance().ExpectShown([this, action](wxDialog& shown) {
            ModalAnswers::Paint(shown);
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(shown.FindWindow(1096));
            auto* ok = dynamic_cast<wxButton*>(shown.FindWindow(1));
            auto* cancel = dynamic_cast<wxButton*>(shown.FindWindow(2));
            seen_.size = shown.GetSize();
            seen_.title = shown.GetTitle();
            seen_.text = label->GetText();
            seen_.label = label->GetRect();
            wxClientDC dc(label);
            dc.SetFont(label->GetFont());
            seen_.lineHeight = dc.GetCharHeight();
            seen_.lines = label->LayOutLines(dc, label->GetClientSize().GetWidth()).size();
            seen_.ok = ok->GetRect();
            seen_.cancel = cancel->GetRect();
            seen_.cancelShown = cancel->IsShown();
            seen_.okText = ok->GetLabel();
            seen_.cancelText = cancel->GetLabel();
            const wxImage picture = varolis::testing::GrabWindow(shown);
            seen_.background = varolis::testing::PixelAt(picture, 3, picture.GetHeight() - 3);
            seen_.labelBackground = varolis::testing::PixelAt(picture, seen_.label.GetRight() - 1,
                                                              seen_.label.GetBottom() - 1);
            seen_.frame = dynamic_cast<KvAskTellDlg&>(shown).GetFrameRect();
            seen_.frameBottom = varolis::testing::PixelAt(
                picture, seen_.frame.x + seen_.frame.width / 2, seen_.frame.GetBottom());
            action(shown);
        });
        return call(dialog);
    }

    static void Click(wxDialog& dialog, int id) { ModalAnswers::Click(dialog, id); }

    Seen seen_;
};

TEST_F(MessageBox, AOneLineMessageKeepsTheTemplatesSizeInTheDialogColours) {
    const int result = Show([](KvAskTellDlg& d) { return d.Tell("Short message."); },
                            [](wxDialog& d) { Click(d, 1); });
    EXPECT_EQ(result, KvSkinDlg::IDOK);
    EXPECT_EQ(seen_.size, seen_.templateSize);
    EXPECT_EQ(seen_.title, wxS("Varolis"));
    EXPECT_EQ(seen_.okText, wxS("OK"));
    EXPECT_FALSE(seen_.cancelShown);
    EXPECT_EQ(seen_.ok.x, (seen_.size.GetWidth() - seen_.ok.width) / 2);
    EXPECT_EQ(seen_.background, wxColour(15, 63, 125));
    EXPECT_EQ(seen_.labelBackground, wxColour(15, 63, 125));
}

TEST_F(MessageBox, ALongMessageMakesTheDialogTallerByTheExtraLinesAndMovesTheButtons) {
    KvAskTellDlg probe(kTemplate, nullptr);
    const wxRect templateOk = probe.FindWindow(1)->GetRect();
    const wxRect templateLabel = probe.FindWindow(1096)->GetRect();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
    Show([&](KvAskTellDlg& d) { return d.Tell(text); }, [](wxDialog& d) { Click(d, 1); });
    const int needed = seen_.lineHeight * static_cast<int>(seen_.lines);
    ASSERT_GT(needed, templateLabel.height);
    const int extra = needed - templateLabel.height;
    EXPECT_EQ(seen_.size.GetHeight(), seen_.templateSize.GetHeight() + extra);
    EXPECT_EQ(seen_.size.GetWidth(), seen_.templateSize.GetWidth());
    EXPECT_EQ(seen_.label.height, needed);
    EXPECT_EQ(seen_.ok.y, templateOk.y + extra);
}

// A message of three paragraphs (a file that cannot be read: the intro, the path, the reason)
// is wholly inside the drawn frame, whose bottom edge shows under the last line.
TEST_F(MessageBox, AMessageOfThreeParagraphsStaysInsideItsFrame) {
    Show([](KvAskTellDlg& d) {
        return d.Tell("Unable to access data at:\n\n/tmp/sample/books/yel26/yel26.kvb\n\n"
                      "The file is damaged.");
    },
         [](wxDialog& d) { Click(d, 1); });
    ASSERT_EQ(seen_.lines, 5u);
    EXPECT_TRUE(seen_.frame.Contains(seen_.label))
        << "frame " << seen_.frame.y << "+" << seen_.frame.height << ", label " << seen_.label.y
        << "+" << seen_.label.height;
    EXPECT_EQ(seen_.frameBottom, *wxBLACK);
    EXPECT_LT(seen_.frame.GetBottom(), seen_.ok.y);
}

TEST_F(MessageBox, AWordTooLongToWrapMakesTheDialogWider) {
    Show([](KvAskTellDlg& d) { return d.Tell(std::string(120, 'W')); },
         [](wxDialog& d) { Click(d, 1); });
    EXPECT_GT(seen_.size.GetWidth(), seen_.templateSize.GetWidth());
}

TEST_F(MessageBox, EscapeOnAMessageIsCancel) {
    EXPECT_EQ(Show([](KvAskTellDlg& d) { return d.Tell("Message"); },
                   [](wxDialog& d) { ModalAnswers::PressEscape(d); }),
              KvSkinDlg::IDCANCEL);
}

TEST_F(MessageBox, AQuestionAnswersYesOrNoAndEscapeIsNo) {
    EXPECT_EQ(Show([](KvAskTellDlg& d) { return d.AskYesNo("Clear?"); },
                   [](wxDialog& d) { Click(d, 1); }),
              KvSkinDlg::IDYES);
    EXPECT_EQ(seen_.okText, wxS("Yes"));
    EXPECT_EQ(seen_.cancelText, wxS("No"));
    EXPECT_TRUE(seen_.cancelShown);
    EXPECT_EQ(seen_.ok.x, (seen_.size.GetWidth() - 2 * seen_.ok.width - 10) / 2);
    EXPECT_EQ(seen_.cancel.x, seen_.ok.x + seen_.ok.width + 10);
    EXPECT_EQ(Show([](KvAskTellDlg& d) { return d.AskYesNo("Clear?"); },
                   [](wxDialog& d) { Click(d, 2); }),
              KvSkinDlg::IDNO);
    EXPECT_EQ(Show([](KvAskTellDlg& d) { return d.AskYesNo("Clear?"); },
                   [](wxDialog& d) { ModalAnswers::PressEscape(d); }),
              KvSkinDlg::IDNO);
}

// Whatever a message quotes, a message, a question or a warning shows each address in it
// without the user name and password it was given with.
TEST_F(MessageBox, AddressesAreShownWithoutTheirUserNameAndPassword) {
    const std::string text =
        "Unable to access data at:\n\nhttp://user:secret@127.0.0.1:8080/yel26/yel26.kvb\n\n"
        "The file cannot be read.";
    const std::string shown =
        "Unable to access data at:\n\nhttp://127.0.0.1:8080/yel26/yel26.kvb\n\n"
        "The file cannot be read.";
    Show([&](KvAskTellDlg& d) { return d.Tell(text); }, [](wxDialog& d) { Click(d, 1); });
    EXPECT_EQ(seen_.text, shown);
    Show([&](KvAskTellDlg& d) { return d.AskYesNo(text); }, [](wxDialog& d) { Click(d, 2); });
    EXPECT_EQ(seen_.text, shown);
    Show([&](KvAskTellDlg& d) { return d.AskContinue(text); }, [](wxDialog& d) { Click(d, 2); });
    EXPECT_EQ(seen_.text, shown);
}

TEST_F(MessageBox, AWarningOffersContinueAnywayAndCancel) {
    KvAskTellDlg probe(kTemplate, nullptr);
    const int width = probe.FindWindow(1)->GetRect().width;
    EXPECT_EQ(Show([](KvAskTellDlg& d) { return d.AskContinue("Slow search."); },
                   [](wxDialog& d) { Click(d, 1); }),
              KvSkinDlg::IDYES);
    EXPECT_EQ(seen_.okText, wxS("Continue Anyway"));
    EXPECT_EQ(seen_.cancelText, wxS("Cancel"));
    EXPECT_EQ(seen_.ok.width, width + 25);
    EXPECT_EQ(seen_.cancel.width, width);
    EXPECT_EQ(seen_.cancel.x, seen_.ok.x + width + 35);
}

TEST(TextPrompt, OkHandsOverTheTypedTextAndCancelLeavesTheAnswer) {
    std::string answer = "before";
    KvAskStrDlg typed(520, nullptr);
    ModalAnswers::Instance().ExpectShown([](wxDialog& d) {
        auto* edit = dynamic_cast<wxTextCtrl*>(d.FindWindow(1184));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(wxWindow::FindFocus(), edit);
        edit->ChangeValue(wxString::FromUTF8("Zürich notes"));
        ModalAnswers::Click(d, 1);
    });
    EXPECT_EQ(typed.Ask("Enter a name:", answer), KvSkinDlg::IDOK);
    EXPECT_EQ(answer, "Zürich notes");

    KvAskStrDlg cancelled(520, nullptr);
    ModalAnswers::Instance().ExpectShown([](wxDialog& d) {
        dynamic_cast<wxTextCtrl*>(d.FindWindow(1184))->ChangeValue(wxS("ignored"));
        ModalAnswers::Click(d, 2);
    });
    EXPECT_EQ(cancelled.Ask("Enter a name:", answer), KvSkinDlg::IDCANCEL);
    EXPECT_EQ(answer, "Zürich notes");
}

TEST(AboutBox, ShowsTheProductVersionAndTheMakersLink) {
    KvAbout about;
    wxString version;
    wxString product;
    bool link = false;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& d) {
        version = dynamic_cast<wxStaticText*>(d.FindWindow(1105))->GetLabel();
        product = dynamic_cast<wxStaticText*>(d.FindWindow(1194))->GetLabel();
        link = dynamic_cast<MFC_Controls::KvLabel*>(d.FindWindow(1146))->IsClickable();
        ModalAnswers::Click(d, 1);
    });
    EXPECT_EQ(about.ShowModal(), KvSkinDlg::IDOK);
    EXPECT_EQ(version, wxS("5.0.14"));
    EXPECT_EQ(product, wxS("Varolis"));
    EXPECT_TRUE(link);
    EXPECT_EQ(about.GetTitle(), wxS("About"));
}

}  // namespace
