// The program binary's start with and without web pages: the web view's code (the web module
// and WebKit under it) is loaded only when a web page or banner shows, after the program's first
// paint when its first page or cover is a PDF page. What the program loads is read from the dynamic
// loader's own record of it (LD_DEBUG=files), one file per process.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testing/Process.h"
#include "tests/testing/ScopedVariable.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScopedVariable;
using varolis::testing::ScratchDir;

// One run of the program to its first paint: its exit status, the dynamic loader's record of
// every process it started (one text each) and its first window.
struct FirstPaintRun {
    int status = -1;
    std::vector<std::string> loaderRecords;
    wxImage window;
    std::string log;
};

FirstPaintRun RunToFirstPaint(const ScratchDir& dir, const std::string& program,
                              const std::string& book, const std::string& section) {
    const fs::path records = dir / ("ld-" + book);
    fs::create_directories(records);
    const std::string shot = (dir / (book + ".png")).string();
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", (records / "ld").c_str(), 1);
    FirstPaintRun run;
    run.status = varolis::testing::RunProgram(
        {program, "-d", VAROLIS_SAMPLE_DIR, "-b", book, "-s", section, "--first-paint-quit",
         "--screenshot=" + shot},
        dir / (book + ".log"));
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    for (const fs::directory_entry& file : fs::directory_iterator(records)) {
        run.loaderRecords.push_back(ScratchDir::Read(file.path()));
    }
    run.log = ScratchDir::Read(dir / (book + ".log"));
    run.window.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG);
    return run;
}

bool Mentions(const std::vector<std::string>& records, const std::string& name) {
    for (const std::string& record : records) {
        if (record.find(name) != std::string::npos) return true;
    }
    return false;
}

// Where the loader found the web module ("file=PATH [0];  dynamically loaded by ..."); empty
// when it was not loaded. A look-up by the bare name (is it in the process already?) names no
// folder and is not a load.
std::string WebModuleFile(const std::vector<std::string>& records) {
    for (const std::string& record : records) {
        for (std::size_t from = record.find("file="); from != std::string::npos;
             from = record.find("file=", from + 1)) {
            const std::size_t end = record.find_first_of(" \t\n", from);
            const fs::path file = record.substr(from + 5, end - from - 5);
            if (file.filename() == "varolis-web.so" && file.has_parent_path()) return file;
        }
    }
    return {};
}

// The white pages open on a PDF cover and show picture banners: the cover is painted without
// any web code in the process, and no web process is started.
TEST(WebModuleStart, APdfCoverIsPaintedWithoutLoadingTheWebView) {
    ScratchDir dir;
    const FirstPaintRun run = RunToFirstPaint(dir, VAROLIS_PROGRAM, "WHP", "Residential");
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_TRUE(run.window.IsOk());
    // A web process would load WebKit too, so the records of every process are searched.
    for (const char* web : {"varolis-web.so", "libwebkit2gtk", "libwx_gtk3u_webview"}) {
        EXPECT_FALSE(Mentions(run.loaderRecords, web)) << web << " was loaded";
    }
}

// The yellow pages open on a picture cover, which the web view shows: the program loads the
// web module from beside itself.
TEST(WebModuleStart, APictureCoverLoadsTheWebModuleBesideTheProgram) {
    ScratchDir dir;
    const FirstPaintRun run = RunToFirstPaint(dir, VAROLIS_PROGRAM, "yel", "Yellow Pages");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(WebModuleFile(run.loaderRecords),
              (fs::path(VAROLIS_PROGRAM).parent_path() / "varolis-web.so").string());
}

// A variable's value in the environment this process was started with (/proc/self/environ,
// which setenv leaves as it was); empty when it was not set.
std::string StartedWith(const std::string& name) {
    std::istringstream started(ScratchDir::Read("/proc/self/environ"));
    for (std::string entry; std::getline(started, entry, '\0');) {
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    }
    return {};
}

// The toolkit's OpenGL probe at display open loads Mesa's GLX driver (and under Xvfb its
// software renderer, which brings LLVM) that nothing in the window draws with: the program
// starts with the probe off unless the user's GDK_GL asks for it. This test program starts
// through the program's application object, so its own memory map shows what the probe loaded;
// the environment it was started with says whether the runner asked for the probe. Only GLX
// tells: a web view made by an earlier test brings the renderer through WebKit's own EGL.
TEST(WebModuleStart, TheOpenGlDriverIsLoadedOnlyWhenTheUserAsksForTheProbe) {
    const std::string asked = StartedWith("GDK_GL");
    const bool probed = !asked.empty() && asked.find("disable") == std::string::npos;
    const std::string maps = ScratchDir::Read("/proc/self/maps");
    EXPECT_EQ(maps.find("libGLX_mesa") != std::string::npos, probed) << "GDK_GL " << asked;
}

// Where there is no session bus, GLib would try to start dbus-launch, along the whole PATH,
// each time the toolkit or WebKit asks for the bus (the yellow pages' picture cover starts
// WebKit). A dbus-launch first on the PATH notes each start of it: there is none.
TEST(WebModuleStart, WithoutASessionBusNoBusLauncherIsStarted) {
    ScratchDir dir;
    const fs::path started = dir / "launcher-started";
    const fs::path launcher =
        dir.Write("bin/dbus-launch", "#!/bin/sh\necho \"$@\" >>" + started.string() + "\nexit 1\n");
    fs::permissions(launcher, fs::perms::owner_all);
    FirstPaintRun run;
    {
        const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        const ScopedVariable path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));
        run = RunToFirstPaint(dir, VAROLIS_PROGRAM, "yel", "Yellow Pages");
    }
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_TRUE(run.window.IsOk());
    EXPECT_FALSE(fs::exists(started)) << ScratchDir::Read(started);
}

// Installed with cmake --install, the program finds the web module where the installation put
// it.
TEST(WebModuleStart, TheInstalledProgramFindsItsWebModule) {
    ScratchDir dir;
    const fs::path prefix = dir / "installed";
    ASSERT_EQ(varolis::testing::RunProgram({"cmake", "--install", VAROLIS_BUILD_DIR, "--prefix",
                                            prefix.string()},
                                           dir / "install.log"),
              0)
        << ScratchDir::Read(dir / "install.log");
    const FirstPaintRun run =
        RunToFirstPaint(dir, (prefix / "bin" / "varolis").string(), "yel", "Yellow Pages");
    ASSERT_EQ(run.status, 0) << run.log;
    const std::string module = WebModuleFile(run.loaderRecords);
    EXPECT_EQ(fs::path(module).parent_path().filename(), "varolis") << module;
    EXPECT_EQ(module.rfind(prefix.string(), 0), 0u) << module;
}

}  // namespace
