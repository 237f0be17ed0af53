// Index exports cancelled from another thread, as the progress dialog cancels them: the export
// stops with v5r::AbortException, the earlier export file keeps its content, and neither a
// temporary file nor the free-text export's work file is left in the folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "indexes/IndexKVMapFile.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/OccurrenceFiles.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ListingsIndexRecord;
using varolis::testing::OccurrenceFiles;
using varolis::testing::ScratchDir;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// Forwards to a section of the sample book; while held, GetDocument waits until released, so
// that a test can cancel at a known point of an export.
class GatedSection : public Kv::Section {
public:
    explicit GatedSection(Kv::Section& inner)
        : Section(inner.GetName(), inner.GetSectionType(), nullptr), inner_(inner) {}

    std::shared_ptr<PdfArticle> GetArticleAt(const Kv::PageLocation& location,
                                             bool searchEarlier) override {
        return inner_.GetArticleAt(location, searchEarlier);
    }
    bool HasArticles() override { return inner_.HasArticles(); }
    bool MatchesLinkKey(const std::string& key) override { return inner_.MatchesLinkKey(key); }
    std::string MakeLinkKey(const std::string& link) override { return inner_.MakeLinkKey(link); }
    std::string ResolveRelativeLink(const std::string& link) override {
        return inner_.ResolveRelativeLink(link);
    }
    bool IsDefaultSection() override { return inner_.IsDefaultSection(); }
    bool IsAggregate() override { return inner_.IsAggregate(); }
    std::shared_ptr<Kv::Document> GetDocument(bool classicRead) override {
        {
            std::unique_lock lock(mutex_);
            requested_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        return inner_.GetDocument(classicRead);
    }

    // Waits until the export asks for the document or has ended without asking.
    void WaitForRequest() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return requested_ || ended_; });
    }
    void End() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    Kv::Section& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool released_ = false;
    bool ended_ = false;
};

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ExportCancel : public ::testing::Test {
protected:
    ExportCancel() : book_("Harbour City White Pages", kWhitePages.string(), false) {}
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhitePages / "white" / "white.pdf")) << "the build makes the sample";
    }
    Kv::Section& Section(std::size_t i) { return dynamic_cast<Kv::Section&>(*book_.GetSection(i)); }

    // Runs the export on a thread of its own, cancels it from this thread while it waits for
    // the section's document, and checks what it left in the folder.
    void ExpectCancelled(Kv::Index& index, Kv::Section& inner) {
        const std::string folder = out_.path().string() + "/";
        const fs::path file = index.GetExportFileName(folder, "s");
        out_.Write(file.filename().string(), "earlier\n");
        GatedSection section(inner);
        auto progress = std::make_shared<v5r::TaskProgress>();
        progress->SetRunning(true);
        std::exception_ptr thrown;
        std::thread exporter([&] {
            try {
                index.ExportToText(folder, "WHP26", "White", "s", 100, section, true, progress);
            } catch (...) {
                thrown = std::current_exception();
            }
            section.End();
        });
        section.WaitForRequest();
        progress->RequestCancel();
        section.Release();
        exporter.join();
        ASSERT_TRUE(thrown) << index.GetName() << " ran to its end";
        EXPECT_THROW(std::rethrow_exception(thrown), v5r::AbortException) << index.GetName();
        EXPECT_FALSE(progress->IsRunning());
        EXPECT_EQ(ScratchDir::Read(file), "earlier\n");
        EXPECT_EQ(FilesIn(out_.path()), std::set<std::string>{file.filename().string()});
    }

    Kv::Book book_;
    ScratchDir out_;
};

// The map-file export asks for the document between its passes: it stops in the second, with
// its temporary file open.
TEST_F(ExportCancel, AMapFileExportStopsInItsSecondPass) {
    Kv::Section& residential = Section(0);
    ExpectCancelled(dynamic_cast<Kv::IndexKVMapFile&>(*residential.GetIndex(0)), residential);
}

// The free-text export asks for the document first: it stops in the first pass, with the work
// file of its sort begun.
TEST_F(ExportCancel, AFreeTextExportStopsInItsFirstPass) {
    ScratchDir dir;
    OccurrenceFiles files;
    const std::size_t listing = files.AddListing("SMITH JOHN|SMITH JOHN|0");
    files.Add({"SMITH", 1, listing, 0, {72, 680, 140, 694}});
    files.Add({"JOHN", 2, listing, 1, {150, 680, 190, 694}});
    files.Write(dir.path());
    Kv::IndexKVFreeText index(ListingsIndexRecord(dir.path().string(), 8));
    ExpectCancelled(index, Section(2));
}

}  // namespace
