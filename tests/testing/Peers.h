#pragma once
// The outside programs the tests compare against (poppler, mupdf, Ghostscript, netpbm,
// ImageMagick, libjpeg's tools, Python's imaging library, wkhtmltoimage). scripts/setup.sh
// installs them all, so under CI (the environment variable CI is "true") a missing peer fails
// the test; elsewhere the test is skipped and says which peer is missing.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace varolis::testing {

// Whether the program is found on PATH.
bool OnPath(const std::string& program);
// The programs of the list that are not on PATH, joined by blanks; empty when all are there.
std::string MissingPrograms(std::initializer_list<const char*> programs);
// Whether the tests run under CI.
bool UnderCi();

}  // namespace varolis::testing

// Ends the test (or its SetUp) when `present` is false: a failure under CI, a skip elsewhere.
// `what` names the missing peer and its package.
#define VAROLIS_REQUIRE_PEER(present, what)                                         \
    do {                                                                            \
        if (!(present)) {                                                           \
            if (::varolis::testing::UnderCi()) GTEST_FAIL() << "missing peer under CI: " << what; \
            GTEST_SKIP() << "missing peer: " << what;                               \
        }                                                                           \
    } while (false)

// The same for programs looked up on PATH, e.g. VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "gs").
#define VAROLIS_REQUIRE_PROGRAMS(...)                                                      \
    do {                                                                                   \
        const std::string varolisMissing = ::varolis::testing::MissingPrograms({__VA_ARGS__}); \
        VAROLIS_REQUIRE_PEER(varolisMissing.empty(), varolisMissing);                      \
    } while (false)
