#pragma once
// The check of a downloaded upgrade program: an Ed25519 detached signature (libsodium's
// crypto_sign_verify_detached) of the whole file, made with the release key, whose public half
// is built into the program (the CMake cache variable VAROLIS_UPGRADE_PUBLIC_KEY).

#include <filesystem>
#include <string>

class UpgradeSignature {
public:
    static constexpr std::size_t kSignatureBytes = 64;
    static constexpr std::size_t kPublicKeyBytes = 32;

    // The built-in public key as 64 hex digits.
    static std::string PublicKeyHex();

    // True when the signature (kSignatureBytes raw bytes) verifies the file's bytes against
    // the built-in key; false for any other signature, a missing file or a key that is not
    // built in.
    static bool Verify(const std::filesystem::path& file, const std::string& signature);
};
