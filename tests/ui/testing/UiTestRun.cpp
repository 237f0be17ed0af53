#include "tests/ui/testing/UiTestRun.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>

#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/HeldInput.h"
#include "tests/ui/testing/ModalAnswers.h"

namespace varolis::testing {

namespace {

// A test that stops part way lets go of what it holds before its windows go, and no test leaves
// dialog answers to the next one.
class HeldInputRelease : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.fatally_failed()) LetGoOfHeldInput();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        LetGoOfHeldInput();
        ModalAnswers::Instance().Clear();
    }
};

void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
    ADD_FAILURE() << "toolkit assertion in " << function.utf8_string() << " (" << file.utf8_string()
                  << ":" << line << "): " << condition.utf8_string() << " "
                  << message.utf8_string();
}

}  // namespace

int RunUiTests(int argc, char** argv, wxApp* app, const std::function<void()>& afterStart) {
    return RunUiTests(argc, argv, std::function<wxApp*()>([app] { return app; }), afterStart);
}

int RunUiTests(int argc, char** argv, const std::function<wxApp*()>& makeApp,
               const std::function<void()>& afterStart) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    static ScratchDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        setenv(name, (home / name).c_str(), 1);
    }
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // The program these tests start stops on a toolkit assertion, which fails the test.
    setenv("VAROLIS_STOP_ON_TOOLKIT_ASSERTIONS", "1", 1);
    wxApp::SetInstance(makeApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "The toolkit did not start (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    // A toolkit error (a picture file a test cannot read, say) goes to the test's output, never
    // to a message box that nobody closes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    ModalAnswers::Instance().Register();
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeldInputRelease);
    if (afterStart) afterStart();
    const int result = RUN_ALL_TESTS();
    ModalAnswers::Instance().Unregister();
    wxEntryCleanup();
    return result;
}

}  // namespace varolis::testing
