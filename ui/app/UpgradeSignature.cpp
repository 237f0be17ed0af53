#include "ui/app/UpgradeSignature.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

std::optional<std::array<unsigned char, UpgradeSignature::kPublicKeyBytes>> PublicKey() {
    const std::string hex = UpgradeSignature::PublicKeyHex();
    std::array<unsigned char, UpgradeSignature::kPublicKeyBytes> key{};
    std::size_t length = 0;
    if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) !=
            0 ||
        length != key.size()) {
        return std::nullopt;
    }
    return key;
}

}  // namespace

std::string UpgradeSignature::PublicKeyHex() { return VAROLIS_UPGRADE_PUBLIC_KEY; }

bool UpgradeSignature::Verify(const std::filesystem::path& file, const std::string& signature) {
    if (signature.size() != kSignatureBytes || sodium_init() < 0) return false;
    const auto key = PublicKey();
    if (!key) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size(), key->data()) == 0;
}
