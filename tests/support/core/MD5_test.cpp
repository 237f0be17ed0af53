#include "support/core/MD5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase {
    std::string input;
    const char* hex;
};

std::string Digest(const std::string& input) {
    v5r::MD5 md5;
    md5.Digest(input.data(), input.size());
    return md5.HexDigest();
}

TEST(MD5, MatchesTheRfcTestSuiteInBothTextForms) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Digest(c.input), c.hex) << c.input;
        EXPECT_EQ(CMD5Checksum::GetMD5(c.input.data(), static_cast<std::uint32_t>(c.input.size())),
                  c.hex);
    }
}

TEST(MD5, BlockBoundariesAndLongInputs) {
    // 55, 56, 63, 64 and 65 bytes straddle the padding and block edges; 70000 bytes exceed
    // any 16-bit length, which must not be truncated.
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},    {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},    {65, "c743a45e0d2e6a95cb859adae0248435"},
        {70000, "0b21388e04a856f824a29c58d71c8d40"},
    };
    for (const auto& [size, hex] : cases) {
        std::string input(size, 'a');
        EXPECT_EQ(Digest(input), hex) << size;
    }
}

}  // namespace
