#pragma once
// The check of a downloaded upgrade program. Beside the program lies its signature file, a
// statement of four lines:
//
//   name=<the program's file name, as the catalogue's folder names it>
//   version=<the version it installs, dotted numbers>
//   sha256=<64 hex digits of the program's SHA-256 digest>
//   signature=<128 hex digits: the Ed25519 signature of the three lines above, ends included>
//
// The signature is checked (libsodium's crypto_sign_verify_detached) against the release key,
// whose public half is built into the program (the CMake cache variable
// VAROLIS_UPGRADE_PUBLIC_KEY; builds made for tests use the test key instead). A program is
// accepted only when the statement is signed, names the program asked for, describes exactly
// the downloaded bytes and installs a version newer than the running one. A build without a
// key accepts none.

#include <filesystem>
#include <string>

class UpgradeSignature {
public:
    static constexpr std::size_t kSignatureBytes = 64;
    static constexpr std::size_t kPublicKeyBytes = 32;
    // A signature file is a few short lines; anything longer is not one.
    static constexpr std::size_t kMaxFileBytes = 1024;

    enum class Result { Verified, NoKey, Unverified, NotNewer };

    // The public key as 64 hex digits; empty for none.
    explicit UpgradeSignature(std::string publicKeyHex);
    // The key built into the program.
    static const UpgradeSignature& BuiltIn();

    bool HasKey() const;
    const std::string& PublicKeyHex() const { return publicKeyHex_; }

    // Checks the downloaded file against the signature file's text, the program name the
    // download asked for and the running program's version.
    Result Check(const std::filesystem::path& file, const std::string& signatureFile,
                 const std::string& name, const std::string& runningVersion) const;

    // True when the version (dotted decimal numbers) is above the running one; false when
    // either is not such a version.
    static bool IsNewer(const std::string& version, const std::string& running);

private:
    std::string publicKeyHex_;
};
