/*
 * Decides whether a downloaded program is accepted, from a small signed text that describes it.
 * Check decodes the key, parses the text, verifies the signature over its first three lines, then
 * compares the name and the file's digest, and last the version. No name, digest or version is
 * compared before the signature has been verified. The parsing and hex helpers answer nothing for
 * malformed input, which Check reports as Unverified, or as NoKey for the key.
 */
#include "ui/app/UpgradeSignature.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// The parts of a signature file. The text is kept byte for byte, because the signature covers
// those bytes and not the values cut out of them.
struct Statement {
    // The signed lines, their ends included.
    std::string text;
    std::string name;
    std::string version;
    std::string digestHex;
    std::string signatureHex;
};

// The value of the line "key=value" that starts at the position, which moves past the line's
// end; nothing when the line has another key or no end.
std::optional<std::string> Line(const std::string& text, std::size_t& position,
                                const std::string& key, bool last) {
    // The equals sign belongs to the compared head, so a line "names=x" does not pass for the key
    // "name". At the end of the text the compare sees an empty piece and fails, so a missing line
    // gives nothing.
    const std::string head = key + "=";
    if (text.compare(position, head.size(), head) != 0) return std::nullopt;
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) {
        if (!last) return std::nullopt;
        end = text.size();
    }
    std::string value = text.substr(position + head.size(), end - position - head.size());
    position = end == text.size() ? end : end + 1;
    return value;
}

std::optional<Statement> ParseStatement(const std::string& text) {
    if (text.size() > UpgradeSignature::kMaxFileBytes) return std::nullopt;
    std::size_t position = 0;
    // Each line is looked for only when the one before it was found, which fixes both the set of
    // lines and their order.
    const auto name = Line(text, position, "name", false);
    const auto version = name ? Line(text, position, "version", false) : std::nullopt;
    const auto digest = version ? Line(text, position, "sha256", false) : std::nullopt;
    if (!digest) return std::nullopt;
    // The position now stands just past the third line's end: for "name=a", "version=1" and
    // "sha256=b" with their line ends that is 7 + 10 + 9 = 26, so the signed text is the first 26
    // bytes.
    const std::size_t signedEnd = position;
    const auto signature = Line(text, position, "signature", true);
    // The signature line may end in one line break or none; anything after that, even an empty
    // line, refuses the whole text.
    if (!signature || position != text.size()) return std::nullopt;
    return Statement{text.substr(0, signedEnd), *name, *version, *digest, *signature};
}

// Exactly size bytes from exactly 2 * size hex digits.
template <std::size_t size>
std::optional<std::array<unsigned char, size>> FromHex(const std::string& hex) {
    std::array<unsigned char, size> bytes{};
    std::size_t length = 0;
    const char* end = nullptr;
    // The decoder can stop at the first character that is no hex digit and still report success,
    // so the byte count and the stopping place are checked as well.
    if (hex.size() != 2 * size ||
        sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length,
                       &end) != 0 ||
        length != size || end != hex.data() + hex.size()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::array<unsigned char, crypto_hash_sha256_BYTES>> DigestOf(
    const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> block(64 * 1024);
    // The last read usually comes up short and fails, yet gcount still tells how many bytes it
    // brought. A file of 100000 bytes is hashed as 65536 and then 34464; without the second test
    // the tail would be left out.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    // A read error ends the loop just as the end of the file does, and must not yield the digest
    // of a part.
    if (in.bad()) return std::nullopt;
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state, digest.data());
    return digest;
}

// The dotted decimal numbers of a version; nothing for any other text.
std::optional<std::vector<unsigned long>> Numbers(const std::string& version) {
    std::vector<unsigned long> numbers;
    const char* position = version.data();
    const char* const end = position + version.size();
    for (;;) {
        unsigned long number = 0;
        const auto [next, error] = std::from_chars(position, end, number);
        // An empty part, a sign or a number too large for unsigned long gives nothing, so "1..2",
        // "1." and "-1" are no versions.
        if (error != std::errc() || next == position) return std::nullopt;
        numbers.push_back(number);
        if (next == end) return numbers;
        if (*next != '.') return std::nullopt;
        position = next + 1;
    }
}

}  // namespace

UpgradeSignature::UpgradeSignature(std::string publicKeyHex)
    : publicKeyHex_(std::move(publicKeyHex)) {}

const UpgradeSignature& UpgradeSignature::BuiltIn() {
    static const UpgradeSignature key(VAROLIS_UPGRADE_PUBLIC_KEY);
    return key;
}

bool UpgradeSignature::HasKey() const {
    return FromHex<kPublicKeyBytes>(publicKeyHex_).has_value();
}

UpgradeSignature::Result UpgradeSignature::Check(const std::filesystem::path& file,
                                                 const std::string& signatureFile,
                                                 const std::string& name,
                                                 const std::string& runningVersion) const {
    const auto key = FromHex<kPublicKeyBytes>(publicKeyHex_);
    if (!key) return Result::NoKey;
    // Only a negative answer is a failure; a repeated call answers 1, so every check may call
    // this.
    if (sodium_init() < 0) return Result::Unverified;
    const auto statement = ParseStatement(signatureFile);
    if (!statement) return Result::Unverified;
    const auto signature = FromHex<kSignatureBytes>(statement->signatureHex);
    if (!signature ||
        crypto_sign_verify_detached(signature->data(),
                                    reinterpret_cast<const unsigned char*>(statement->text.data()),
                                    statement->text.size(), key->data()) != 0) {
        return Result::Unverified;
    }
    const auto announced = FromHex<crypto_hash_sha256_BYTES>(statement->digestHex);
    const auto digest = DigestOf(file);
    if (statement->name != name || !announced || !digest || *announced != *digest) {
        return Result::Unverified;
    }
    // A version that is not dotted numbers, on either side, also ends as NotNewer.
    return IsNewer(statement->version, runningVersion) ? Result::Verified : Result::NotNewer;
}

bool UpgradeSignature::IsNewer(const std::string& version, const std::string& running) {
    auto offered = Numbers(version);
    auto current = Numbers(running);
    if (!offered || !current) return false;
    const std::size_t length = std::max(offered->size(), current->size());
    // Padding with zeros makes "1.2" equal to "1.2.0". The vectors then compare number by number,
    // so "1.10" is above "1.9", which a text compare would get wrong.
    offered->resize(length, 0);
    current->resize(length, 0);
    return *offered > *current;
}
