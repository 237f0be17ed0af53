// Every export test runs as the application starts: the book-model factory in place and pages
// served through the page ring.
#include <gtest/gtest.h>

#include <memory>

#include "book/Factory.h"
#include "pdf/content/PdfPageRing.h"

namespace {

class ExportEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        factory_ = std::make_unique<Kv::Factory_for_Windows>();
        PdfPageRing::Install();
    }
    void TearDown() override { factory_.reset(); }

private:
    std::unique_ptr<Kv::Factory> factory_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ExportEnvironment);

}  // namespace
