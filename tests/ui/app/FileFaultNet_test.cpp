// The program's run loop under a file's fault that a handler let go: a queued call's, a timer's
// and one run inside the loop of a modal window. Each fault is told once, in the program's
// message box over the main window, and the loop goes on: what was queued after it still runs,
// the modal window ends when it ends itself, and the run ends as a normal run does.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/core/FileFault.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/dialogs/KvAskTellDlg.h"

namespace varolis::testing {
namespace {

using Kind = v5r::FileFault::Kind;

struct Told {
    std::string text;
    wxWindow* parent = nullptr;
};

// The next message box shows; its text and the window it stands over are kept, and then meanwhile
// runs while it is up, before OK closes it.
void CatchTold(std::vector<Told>& told, std::function<void()> meanwhile = {}) {
    ModalAnswers::Instance().ExpectShown([&told, meanwhile](wxDialog& dialog) {
        auto* box = dynamic_cast<KvAskTellDlg*>(&dialog);
        told.push_back({box ? box->GetText() : "(another dialog)", dialog.GetParent()});
        if (meanwhile) meanwhile();
        ModalAnswers::Click(dialog, 1);
    });
}

TEST(FileFaultNet, AFileFaultFromAnyHandlerIsToldOverTheMainWindowAndTheLoopGoesOn) {
    KvApp& app = KvApp::Get();
    std::unique_ptr<KvDoc> document;
    KvFrame* frame = StartSampleFrame(document, "yel", "Yellow Pages");
    ASSERT_NE(frame, nullptr);
    // The program's start makes its frame the top window.
    app.SetTopWindow(frame);
    const std::string file = "/books/yel26/yellow/yellow.pdf";
    const v5r::FileFault changed(file, Kind::kChanged);
    const v5r::FileFault damaged(file, Kind::kDamaged);
    const v5r::FileFault missing(file, Kind::kMissing);

    std::vector<Told> told;
    std::vector<std::string> ran;
    // The same fault once more while its message is up: a window painted again under the
    // message, say, meets it again; it is not told a second time.
    CatchTold(told, [&] { app.CallAfter([&] { throw changed; }); });
    CatchTold(told);
    wxTimer closing;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        // Inside the modal window's loop: once the fault is told, the window ends itself from
        // its own loop.
        wxEventLoopBase* own = wxEventLoopBase::GetActive();
        closing.Bind(wxEVT_TIMER, [&told, &closing, &dialog, own](wxTimerEvent&) {
            if (told.size() < 3 || wxEventLoopBase::GetActive() != own) return;
            closing.Stop();
            dialog.EndModal(wxID_OK);
        });
        closing.Start(20);
        throw missing;
    });
    CatchTold(told);

    // The user's steps, one at a time from the run loop itself, each once the message of the
    // step before is closed: a queued call, a timer's handler, a modal window's queued call.
    wxEventLoopBase* main = nullptr;
    std::size_t step = 0;
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!main) main = wxEventLoopBase::GetActive();
        if (wxEventLoopBase::GetActive() != main || told.size() < step) return;
        switch (step++) {
            case 0:
                ran.push_back("queued call");
                app.CallAfter([&] { throw changed; });
                return;
            case 1:
                ran.push_back("timer");
                throw damaged;
            case 2:
                app.CallAfter([&] {
                    wxDialog modal(frame, wxID_ANY, wxS("Modal"));
                    ran.push_back(modal.ShowModal() == wxID_OK ? "modal window ended by itself"
                                                               : "modal window ended otherwise");
                });
                return;
            default:
                steps.Stop();
                ran.push_back("last");
                app.ExitMainLoop();
        }
    });
    steps.Start(20);
    EXPECT_EQ(app.OnRun(), 0) << "the run ended on a file's fault";

    EXPECT_EQ(ran, (std::vector<std::string>{"queued call", "timer", "modal window ended by itself",
                                             "last"}));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].text, changed.what());
    EXPECT_EQ(told[1].text, damaged.what());
    EXPECT_EQ(told[2].text, missing.what());
    for (const Told& one : told) EXPECT_EQ(one.parent, frame) << one.text;
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ModalAnswers::Instance().Clear();
    frame->Destroy();
    page_testing::PageFrame::Settle();
}

// The program's own faults are not the net's: they go on to the run loop's guard.
TEST(FileFaultNet, AnyOtherFailureGoesOnToTheGuard) {
    try {
        throw V5R_EXCEPTION("KvView::OnPaint(). Broken page");
    } catch (...) {
        EXPECT_THROW(KvApp::Get().OnExceptionInMainLoop(), V5R_EXCEPTION);
    }
}

}  // namespace
}  // namespace varolis::testing
