#pragma once
// What the window benchmarks share: the program's application object started as the program
// starts it (private settings folders, the tab pages installed, modal dialogs answered where
// the benchmark expects them), a display (the benchmark runs itself again under xvfb-run when
// it has none), a copy of the sample catalogue whose index files the benchmark replaces by
// large ones, the program's frame on a book and section of that copy, and wall-clock figures.
//
// A benchmark program defines its application object (wxIMPLEMENT_APP_NO_MAIN(KvApp)) and
// calls WindowBench::Main from its main.

#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/StillBannerClock.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/tabs/ViewTabStrip.h"

namespace varolis::bench {

class WindowBench {
public:
    using Clock = std::chrono::steady_clock;

    // Runs body with the toolkit started on the program's application object; answers its
    // result. Without a display, runs this program again under xvfb-run.
    static int Main(int argc, char** argv, const std::function<int()>& body) {
        if (!std::getenv("DISPLAY")) return RunUnderXvfb(argc, argv);
        static testing::ScratchDir home;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            std::filesystem::create_directories(home / name);
            setenv(name, (home / name).c_str(), 1);
        }
        setenv("NO_AT_BRIDGE", "1", 1);
        Tabs::ViewTabStrip::Install();
        wxApp::SetInstance(new KvApp);
        int wxArgc = 1;
        if (!wxEntryStart(wxArgc, argv)) {
            std::fprintf(stderr, "%s: the toolkit did not start\n", argv[0]);
            return 2;
        }
        wxInitAllImageHandlers();
        testing::ModalAnswers::Instance().Register();
        KvApp::Get().InitVarolis();
        const int result = body();
        testing::ModalAnswers::Instance().Unregister();
        wxEntryCleanup();
        return result;
    }

    // Copies the sample catalogue into folder (its books' files are replaced afterwards); the
    // catalogue files that name the sample's folder name the copy's instead.
    static void CopySample(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        fs::copy(VAROLIS_SAMPLE_DIR, folder, fs::copy_options::recursive);
        const std::string from = VAROLIS_SAMPLE_DIR;
        const std::string to = folder.string();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            in.close();
            bool changed = false;
            for (std::size_t at = bytes.find(from); at != std::string::npos;
                 at = bytes.find(from, at + to.size())) {
                bytes.replace(at, from.size(), to);
                changed = true;
            }
            if (changed) std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << bytes;
        }
    }

    // The program's frame on the book and section of the catalogue in folder, at the origin with
    // the client size, as a start with the switches "-d", "-b" and "-s" makes it; null when the
    // catalogue does not open. The document lives in document.
    static KvFrame* ShowFrame(std::unique_ptr<KvDoc>& document, const std::filesystem::path& folder,
                              const std::string& book, const std::string& section, wxSize client) {
        KvApp& app = KvApp::Get();
        app.SetBannerClock(std::make_shared<testing::StillBannerClock>());
        app.StoreArgs(KvCommandLine::Parse({"-d", folder.string(), "-b", book, "-s", section}));
        document = std::make_unique<KvDoc>(app);
        if (!document->OnOpenDocument("")) return nullptr;
        auto* frame = new KvFrame(app, *document);
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(client);
        frame->Show();
        frame->Raise();
        Settle();
        return frame;
    }

    // Lets the toolkit deliver what is queued and paint.
    static void Settle() {
        for (int i = 0; i < 20; ++i) {
            wxYield();
            wxMilliSleep(5);
        }
    }

    // Runs the program's event loop until done answers true (asked every millisecond), as the
    // program runs it while the user waits.
    static void RunLoopUntil(const std::function<bool()>& done) {
        wxGUIEventLoop loop;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done()) loop.ScheduleExit();
        });
        poll.Start(1);
        loop.Run();
        poll.Stop();
    }

    static double Ms(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }
    static double MsSince(Clock::time_point start) { return Ms(Clock::now() - start); }

    // The median of the figures.
    static double Median(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    static int RunUnderXvfb(int argc, char** argv) {
        std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
        for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
        std::vector<char*> pointers;
        for (std::string& arg : args) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        execvp("xvfb-run", pointers.data());
        std::perror("xvfb-run");
        return 2;
    }
};

// When a result window first painted with rows in it: watches the paints of the window and of
// its child windows (a list control paints its rows in a child).
class FirstPaint {
public:
    using Clock = WindowBench::Clock;

    // The window must outlive this watch.
    FirstPaint(wxWindow& window, std::function<bool()> hasRows) : hasRows_(std::move(hasRows)) {
        watched_.push_back(&window);
        for (wxWindow* child : window.GetChildren()) watched_.push_back(child);
        for (wxWindow* w : watched_) w->Bind(wxEVT_PAINT, &FirstPaint::OnPaint, this);
    }
    ~FirstPaint() {
        for (wxWindow* w : watched_) w->Unbind(wxEVT_PAINT, &FirstPaint::OnPaint, this);
    }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    // Forgets the paints so far.
    void Reset() { at_ = {}; }
    // Milliseconds from start to the first paint with rows since Reset, or fallback if none.
    double MsFrom(Clock::time_point start, double fallback) const {
        return at_ == Clock::time_point{} ? fallback : WindowBench::Ms(at_ - start);
    }

private:
    void OnPaint(wxPaintEvent& event) {
        event.Skip();
        if (at_ == Clock::time_point{} && hasRows_()) at_ = Clock::now();
    }

    std::vector<wxWindow*> watched_;
    std::function<bool()> hasRows_;
    Clock::time_point at_;
};

}  // namespace varolis::bench
