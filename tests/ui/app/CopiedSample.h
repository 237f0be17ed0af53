#pragma once
// The program's window on a copy of the sample catalogue's yellow pages, for tests that change
// the book's files.

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"

namespace varolis::testing {

// The catalogue is copied when made and opened by Open, on the yellow pages unless another
// book and section are named; production modes are switched off, expected dialogs forgotten
// and the frame destroyed when it goes.
struct CopiedSample {
    CopiedSample() {
        std::filesystem::copy(VAROLIS_SAMPLE_DIR, scratch / "sample",
                              std::filesystem::copy_options::recursive);
    }
    bool Open(const std::string& book = "yel", const std::string& section = "Yellow Pages",
              const std::string& heading = "") {
        frame = ShowFrame(document, (scratch / "sample").string(), book, section, wxSize(1000, 800),
                          heading);
        return frame != nullptr;
    }
    ~CopiedSample() {
        KvApp::Get().Production().ClearAll();
        KvApp::Get().Production().logPath.clear();
        ModalAnswers::Instance().Clear();
        if (frame) frame->Destroy();
        page_testing::PageFrame::Settle();
    }
    // The yellow pages' production record (mode name, log, first and last page of the range)
    // in place of the sample's; before Open.
    void SetYellowProductionRecord(const std::string& record) {
        const std::filesystem::path book = scratch / "sample" / "books" / "yel26" / "yel26.kvb";
        std::string text = ScratchDir::Read(book);
        const std::string head = "** ProductionMode **\r\n";
        const std::size_t start = text.find(head);
        ASSERT_NE(start, std::string::npos);
        const std::size_t from = start + head.size();
        text.replace(from, text.find("\r\n", from) - from, record);
        std::ofstream(book, std::ios::binary | std::ios::trunc) << text;
    }
    std::filesystem::path YellowPdf() const {
        return scratch / "sample" / "books" / "yel26" / "yellow" / "yellow.pdf";
    }
    // The yellow pages' page object of the index made unreadable (see DamagePage).
    void DamageYellowPage(std::size_t index) { DamagePage(YellowPdf(), index); }
    // The PDF's page object of the index made unreadable, as a damaged copy leaves it: the "<<"
    // that opens its dictionary overwritten, so the file's table and the other pages still
    // read. The sample's page trees are one node whose kids are the pages in order.
    static void DamagePage(const std::filesystem::path& pdf, std::size_t index) {
        std::string text = ScratchDir::Read(pdf);
        std::smatch kids;
        ASSERT_TRUE(std::regex_search(text, kids, std::regex(R"(/Kids \[([^\]]*)\])")));
        const std::string list = kids[1].str();
        std::vector<std::string> numbers;
        const std::regex reference(R"((\d+) 0 R)");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), reference);
             it != std::sregex_iterator(); ++it)
            numbers.push_back((*it)[1].str());
        ASSERT_LT(index, numbers.size());
        const std::string head = "\n" + numbers[index] + " 0 obj\n<<";
        const std::size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        text.replace(at + head.size() - 2, 2, "xx");
        std::ofstream(pdf, std::ios::binary | std::ios::trunc) << text;
    }

    ScratchDir scratch;
    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
};

// A sample frame test on a copy of the sample: the test changes the copy's files, then opens
// it with OpenCopy and drives the frame with the sample frame tests' mouse.
class CopiedSampleTest : public SampleFrameTest {
protected:
    bool OpenCopy(const std::string& book, const std::string& section,
                  const std::string& heading = "") {
        if (!sample.Open(book, section, heading)) return false;
        document = std::move(sample.document);
        frame = std::exchange(sample.frame, nullptr);
        return true;
    }
    std::filesystem::path Books() const { return sample.scratch / "sample" / "books"; }

    CopiedSample sample;
};

}  // namespace varolis::testing
