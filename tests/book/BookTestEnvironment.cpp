// Every book test runs with the program's book-model factory in place, as the application
// makes it at start-up.
#include <gtest/gtest.h>

#include <memory>

#include "book/Factory.h"

namespace {

class FactoryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { factory_ = std::make_unique<Kv::Factory_for_Windows>(); }
    void TearDown() override { factory_.reset(); }

private:
    std::unique_ptr<Kv::Factory> factory_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FactoryEnvironment);

}  // namespace
