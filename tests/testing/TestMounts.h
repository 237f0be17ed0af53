#pragma once
// File systems that one test mounts inside its scratch folder (a tmpfs, or a bind mount of a
// folder), all detached when the test ends, pass or fail: also those a faulty program moved
// elsewhere in the folder. Mounting needs root; VAROLIS_REQUIRE_MOUNTS ends a test that cannot
// mount (a failure under CI, a skip elsewhere, saying why).

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testing/Peers.h"

namespace varolis::testing {

class TestMounts {
public:
    explicit TestMounts(std::filesystem::path scope);
    ~TestMounts();
    TestMounts(const TestMounts&) = delete;
    TestMounts& operator=(const TestMounts&) = delete;

    // Empty when this process may mount, else why not.
    static std::string Unavailable();

    // Mounts a tmpfs of at most `bytes` on the folder, made when missing; empty, or the error.
    std::string Tmpfs(const std::filesystem::path& folder, std::size_t bytes) const;
    // Mounts the folder `from` on the folder, made when missing; empty, or the error.
    std::string Bind(const std::filesystem::path& from, const std::filesystem::path& folder) const;
    // The mount points in the scope, sorted.
    std::vector<std::filesystem::path> MountPoints() const;

private:
    std::filesystem::path scope_;
};

}  // namespace varolis::testing

#define VAROLIS_REQUIRE_MOUNTS()                                                        \
    VAROLIS_REQUIRE_PEER(::varolis::testing::TestMounts::Unavailable().empty(),          \
                         ::varolis::testing::TestMounts::Unavailable())
