/*
 * Checks that a program registered with ReplaceProcessAtExit takes over when the process calls
 * exit, and that KeepProcessAtExit cancels this. Both cases run in death tests, where the exit
 * code tells which program ended.
 */
#include "platform/shell/ExitHandoff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

// A stand-in that records how it was started; the record file comes through the environment,
// which the run that dies (this program started again) inherits.
TEST(ExitHandoff, TheProgramGetsItsPathAndTheArgumentsAsTheyStand) {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ScratchDir dir;
    // The threadsafe style runs this test again from the top in the child, which makes a scratch
    // folder of its own. The inherited variable keeps both processes on the parent's folder, where
    // the record is read.
    if (!std::getenv("VAROLIS_TEST_HANDOFF")) {
        setenv("VAROLIS_TEST_HANDOFF", dir.path().c_str(), 1);
    }
    const std::filesystem::path folder = std::getenv("VAROLIS_TEST_HANDOFF");
    const std::filesystem::path program = folder / "stand in.sh";
    EXPECT_EXIT(
        {
            std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > "
                                      "\"$(dirname \"$0\")/record\"\nexit 7\n";
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            platform::shell::ReplaceProcessAtExit(program, {"-fupgrade", "two words; $(id)"});
            std::exit(0);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(ScratchDir::Read(folder / "record"),
              program.string() + "\n-fupgrade\ntwo words; $(id)\n");
    unsetenv("VAROLIS_TEST_HANDOFF");
}

TEST(ExitHandoff, AProgramThatWasTakenBackLeavesANormalEnd) {
    // Had /bin/false still taken over, the code would be 1 instead of 3.
    EXPECT_EXIT(
        {
            platform::shell::ReplaceProcessAtExit("/bin/false", {});
            platform::shell::KeepProcessAtExit();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
