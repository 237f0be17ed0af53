#pragma once
// A test program runs as the application starts: the book-model factory in place and the
// libraries started (Kv::Libraries), both ended after the last test. A test folder registers it
// once with ::testing::AddGlobalTestEnvironment and links varolis_indexes.

#include <gtest/gtest.h>

#include <memory>

#include "book/BookFactory.h"
#include "indexes/Libraries.h"

namespace varolis::testing {

class StartedApplication : public ::testing::Environment {
public:
    void SetUp() override {
        factory_ = std::make_unique<Kv::Factory_for_Windows>();
        Kv::Libraries::Start();
    }
    void TearDown() override {
        Kv::Libraries::Stop();
        factory_.reset();
    }

private:
    std::unique_ptr<Kv::Factory> factory_;
};

}  // namespace varolis::testing
