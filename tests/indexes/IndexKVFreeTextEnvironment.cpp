// Every index test runs as the application starts: the book-model factory in place, the book
// file's section records read by the sections' reader, and the index kinds of this folder
// installed before any book is read.

#include <gtest/gtest.h>

#include <memory>

#include "book/Factory.h"
#include "book/SectionRecords.h"
#include "book/sections/BookSectionRecords.h"
#include "indexes/IndexKVFreeText.h"

namespace {

class IndexKindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        factory_ = std::make_unique<Kv::Factory_for_Windows>();
        Kv::BookSectionRecords::Install();
        Kv::IndexKVFreeText::Install();
    }
    void TearDown() override {
        Kv::SectionRecords::Install(nullptr);
        factory_.reset();
    }

private:
    std::unique_ptr<Kv::Factory> factory_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new IndexKindsEnvironment);

}  // namespace
