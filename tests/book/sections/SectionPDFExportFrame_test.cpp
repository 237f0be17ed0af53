// The frame of a PDF section's long exports: the progress text and fraction, the lines of a
// page that failed to render (with its spread partner), the warning lines of a device, the
// time-stamped lines, an empty progress, and a cancel requested from another thread that ends
// the task between pages.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"
#include "support/core/V5R_Exception.h"
#include "tests/book/sections/ExportFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Kv::SectionPDF;
using varolis::testing::ScratchDir;

constexpr int kPages = 10;

class ExportFrameTest : public ::testing::Test {
protected:
    ExportFrameTest() : book_("Test Book", (dir_ / "B105").string(), true) {
        fs::create_directories(dir_ / "B105");
        // Without page labels, page index i is numbered i + 1: odd indexes are left-hand pages.
        dir_.Write("B105/s01.pdf", varolis::testing::exports::PatternPdf(kPages));
        section_ = std::make_unique<SectionPDF>(
            "Yellow", 4, &book_, (dir_ / "B105/s01.pdf").string(), "s01.pdf", 0, false);
    }

    // A converter that fails on the given pages and writes down every page it is asked for.
    SectionPDF::PageConverter FailingOn(std::vector<std::int32_t> failing) {
        return [this, failing](std::int32_t& pageIndex) {
            asked_.push_back(pageIndex);
            for (std::int32_t bad : failing) {
                if (bad == pageIndex) throw V5R_EXCEPTION("PdfDevice_HTML::ConvertPage()");
            }
            ++pageIndex;
            return SectionPDF::WarningCounts();
        };
    }

    static std::vector<std::string> Messages(v5r::TaskProgress& progress) {
        std::vector<std::string> lines;
        for (std::string line; progress.PopMessage(line);) lines.push_back(line);
        return lines;
    }

    ScratchDir dir_;
    Kv::Book book_;
    std::unique_ptr<SectionPDF> section_;
    std::vector<std::int32_t> asked_;
};

TEST_F(ExportFrameTest, ProgressTextAndFraction) {
    auto progress = std::make_shared<v5r::TaskProgress>();
    SectionPDF::ReportProgress(progress, 3, 120);
    EXPECT_EQ(progress->GetStatusText(), "3 of 120 Pages");
    EXPECT_DOUBLE_EQ(progress->GetProgress(), 0.025);
    // A task of one page has a total of 0.
    SectionPDF::ReportProgress(progress, 0, 0);
    EXPECT_EQ(progress->GetStatusText(), "0 of 0 Pages");
    EXPECT_EQ(progress->GetProgress(), 0.0);
    SectionPDF::ReportProgress(nullptr, 3, 120);
}

TEST_F(ExportFrameTest, AFailedPageIsReportedWithItsPartnerAndSkipped) {
    const struct {
        std::int32_t failing;
        const char* line;
        std::int32_t next;
    } cases[] = {
        // Index 3 is page 4, a left-hand page: its right-hand partner goes with it.
        {3, "BAD RENDER: Render failed for page index 3 and/or 4", 5},
        // Index 4 is page 5, a right-hand page.
        {4, "BAD RENDER: Render failed for page index 4", 5},
        // The last page is a left-hand page without a page after it: named alone, and the
        // index still moves past a spread.
        {9, "BAD RENDER: Render failed for page index 9", 11},
    };
    for (const auto& c : cases) {
        auto progress = std::make_shared<v5r::TaskProgress>();
        std::int32_t index = c.failing;
        section_->ReportRenderFailure(index, progress);
        EXPECT_EQ(index, c.next) << c.failing;
        EXPECT_EQ(Messages(*progress), std::vector<std::string>{c.line}) << c.failing;

        asked_.clear();
        EXPECT_FALSE(section_->ConvertPages(0, kPages - 1, progress, FailingOn({c.failing})));
        std::vector<std::int32_t> expected;
        for (std::int32_t i = 0; i < kPages; ++i) {
            if (i <= c.failing || i >= c.next) expected.push_back(i);
        }
        EXPECT_EQ(asked_, expected) << c.failing;
        EXPECT_EQ(Messages(*progress),
                  (std::vector<std::string>{c.line, "PdfDevice_HTML::ConvertPage()"}))
            << c.failing;
    }
}

TEST_F(ExportFrameTest, WithoutProgressTheTaskRunsToItsEnd) {
    EXPECT_FALSE(section_->ConvertPages(0, kPages - 1, nullptr, FailingOn({3})));
    EXPECT_EQ(asked_, (std::vector<std::int32_t>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
    asked_.clear();
    EXPECT_TRUE(section_->ConvertPages(2, 4, nullptr, FailingOn({})));
    EXPECT_EQ(asked_, (std::vector<std::int32_t>{2, 3, 4}));
    std::int32_t index = 3;
    section_->ReportRenderFailure(index, nullptr);
    EXPECT_EQ(index, 5);
    SectionPDF::CheckCancel(nullptr);
}

TEST_F(ExportFrameTest, ADevicesRepeatedWarningIsOneLineWithItsCount) {
    PdfDevice_for_DType_Image device;
    auto progress = std::make_shared<v5r::TaskProgress>();
    const auto convert = [&](std::int32_t& pageIndex) {
        device.BeginPage();
        for (const char* text :
             {"Unknown operator", "Font missing", "Unknown operator", "Unknown operator"}) {
            device.LogMessage(text);
        }
        // A spread: two pages converted.
        pageIndex += 2;
        return device.GetMessageCounts();
    };
    EXPECT_TRUE(section_->ConvertPages(4, 5, progress, convert));
    EXPECT_EQ(
        Messages(*progress),
        (std::vector<std::string>{"Warning: Adobe Page Index=7 : (cnt=1) : Font missing",
                                  "Warning: Adobe Page Index=7 : (cnt=3) : Unknown operator"}));
    EXPECT_EQ(progress->GetStatusText(), "0 of 1 Pages");
}

TEST_F(ExportFrameTest, TimeStampedLines) {
    auto progress = std::make_shared<v5r::TaskProgress>();
    const v5r::TimeStamp stamp;
    SectionPDF::PushTimeStampLine(progress, stamp, " Rendering HTML Pages for section: Yellow");
    SectionPDF::PushTimeStampLine(progress, stamp, " Done");
    SectionPDF::PushTimeStampLine(nullptr, stamp, " Done");
    const std::vector<std::string> lines = Messages(*progress);
    ASSERT_EQ(lines.size(), 2u);
    const std::string time = R"(\(\d\d/\d\d/\d\d \d{1,2}:\d\d:\d\d [AP]M\))";
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(time + " Rendering HTML Pages for section: Yellow")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(time + " Done"))) << lines[1];
}

TEST_F(ExportFrameTest, ACancelFromAnotherThreadEndsTheTaskAfterThePageInHand) {
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    std::mutex mutex;
    std::condition_variable cancelled;
    bool requested = false;
    // The watcher cancels while page 2 is being converted; the page is finished first.
    std::thread watcher([&] {
        while (progress->GetStatusText() != "2 of 9 Pages") std::this_thread::yield();
        progress->RequestCancel();
        std::lock_guard<std::mutex> lock(mutex);
        requested = true;
        cancelled.notify_one();
    });
    const auto convert = [&](std::int32_t& pageIndex) {
        asked_.push_back(pageIndex);
        if (pageIndex == 2) {
            std::unique_lock<std::mutex> lock(mutex);
            cancelled.wait(lock, [&] { return requested; });
        }
        ++pageIndex;
        return SectionPDF::WarningCounts();
    };
    EXPECT_THROW(section_->ConvertPages(0, kPages - 1, progress, convert), v5r::AbortException);
    watcher.join();
    EXPECT_EQ(asked_, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FALSE(progress->IsRunning());
}

// The section's file changes on disk while its pages are converted, and the page at hand fails:
// the document the run holds is neither read again nor let go (its pages stay readable through
// the pointer the converter kept), and the run ends after that page with a line naming the file.
TEST_F(ExportFrameTest, AFileChangedDuringTheRunEndsItWithTheDocumentItHeld) {
    auto progress = std::make_shared<v5r::TaskProgress>();
    const fs::path file = dir_ / "B105/s01.pdf";
    const SectionPDF::DocumentHold hold(*section_);
    PdfDocument* held = &hold.Document();
    const auto convert = [&](std::int32_t& pageIndex) {
        asked_.push_back(pageIndex);
        EXPECT_EQ(held->GetPageCount(), kPages);
        if (pageIndex == 3) {
            // A new file under the same name, of another page count.
            dir_.Write("B105/s01.pdf", varolis::testing::exports::PatternPdf(2));
            throw V5R_EXCEPTION("PdfDevice_SWF_Paged::ConvertPage()");
        }
        ++pageIndex;
        return SectionPDF::WarningCounts();
    };
    EXPECT_FALSE(section_->ConvertPages(0, kPages - 1, progress, convert));
    EXPECT_EQ(asked_, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Messages(*progress),
              (std::vector<std::string>{"BAD RENDER: Render failed for page index 3 and/or 4",
                                        "PdfDevice_SWF_Paged::ConvertPage()",
                                        "STOPPED: " + file.string() +
                                            " changed on disk while its pages were exported"}));
    EXPECT_EQ(section_->GetPdfDocument(false).get(), held);
    EXPECT_EQ(held->GetPageCount(), kPages);
}

}  // namespace
