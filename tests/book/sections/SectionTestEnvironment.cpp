// Every section test runs as the application starts: the book-model factory in place, pages
// served through the page ring, and the book file's section records read by the sections'
// reader.
#include <gtest/gtest.h>

#include <memory>

#include "book/Factory.h"
#include "book/SectionRecords.h"
#include "book/sections/BookSectionRecords.h"
#include "pdf/content/PdfPageRing.h"

namespace {

class SectionEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        factory_ = std::make_unique<Kv::Factory_for_Windows>();
        PdfPageRing::Install();
        Kv::BookSectionRecords::Install();
    }
    void TearDown() override {
        Kv::SectionRecords::Install(nullptr);
        factory_.reset();
    }

private:
    std::unique_ptr<Kv::Factory> factory_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SectionEnvironment);

}  // namespace
