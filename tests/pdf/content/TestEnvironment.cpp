// Every test of this folder runs as the application starts.
#include "tests/testing/StartedApplication.h"

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new varolis::testing::StartedApplication);

}  // namespace
