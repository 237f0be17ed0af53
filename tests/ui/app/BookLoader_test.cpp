// The view's worker for places of online catalogues: its end waits for the worker and serves
// the window's thread meanwhile, so a worker that waits for the window's thread (a network
// failure ends the program there) never leaves the window waiting for ever.
#include "ui/view/BookLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(BookLoader, ItsEndServesTheWindowsThreadWhileAWorkerWaitsForIt) {
    wxEvtHandler owner;
    std::atomic<bool> served{false};
    std::atomic<bool> released{false};
    {
        BookLoader loader(owner, [&] { served = true; });
        ASSERT_TRUE(loader.StartWork(
            [&] {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!served && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                released = served.load();
            },
            [] {}));
        EXPECT_FALSE(loader.StartWork([] {}, [] {})) << "a second read while the first runs";
    }
    EXPECT_TRUE(released) << "the worker was released by the waiting step, not by its deadline";
}

}  // namespace
