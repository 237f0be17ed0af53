/*
 * Derives a repeatable key stream from MD5 digests and XORs it over payload bytes. A successful
 * Recognize or a MakeHeader must come before Apply, because both compute the seed through
 * SelectVersion. Apply has LoadBlock digest the seed with a block number whenever the offset
 * enters another 16-byte block, and keeps the latest block for the next call.
 */
#include "support/streams/KvCipher.h"

#include <cstring>
#include <string>

#include "support/core/MD5.h"
#include "support/streams/StreamSettings.h"

namespace v5r {

namespace {

constexpr char kSignature[4] = {'_', 'K', 'V', '_'};

}  // namespace

bool KvCipher::Recognize(const char* bytes, std::size_t length) {
    // Set before the header test and on every call, so a reused object does not keep the answer
    // for an earlier file.
    pdf_ = length >= 4 && std::memcmp(bytes, "%PDF", 4) == 0;
    if (length < kHeaderLength || std::memcmp(bytes, kSignature, 4) != 0) return false;
    const auto* u = reinterpret_cast<const std::uint8_t*>(bytes);
    SelectVersion(static_cast<std::uint16_t>(u[6] | (u[7] << 8)));
    return true;
}

void KvCipher::MakeHeader(std::uint16_t version, char out[kHeaderLength]) {
    std::memcpy(out, kSignature, 4);
    out[4] = 0;
    out[5] = 0;
    out[6] = static_cast<char>(version & 0xFF);
    out[7] = static_cast<char>(version >> 8);
    SelectVersion(version);
}

// The seed is the digest of the version word and the key, so every version word selects its
// own key stream and the key itself is never kept in the stream's state.
void KvCipher::SelectVersion(std::uint16_t version) {
    version_ = version;
    const std::string key = GetCipherKey();
    std::string material;
    material.reserve(key.size() + 2);
    material += static_cast<char>(version & 0xFF);
    material += static_cast<char>(version >> 8);
    material += key;
    MD5 md5;
    md5.Digest(material.data(), material.size());
    seed_ = md5.Bytes();
    // A block made from the former seed must not be used again; -1 matches no block, so the next
    // Apply computes a new one.
    block_ = -1;
}

void KvCipher::LoadBlock(std::int64_t block) {
    std::uint8_t input[24];
    std::memcpy(input, seed_.data(), seed_.size());
    auto counter = static_cast<std::uint64_t>(block);
    // Shifts fix the byte order whatever the machine: block 258 is digested as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) input[16 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    MD5 md5;
    md5.Digest(input, sizeof input);
    stream_ = md5.Bytes();
    block_ = block;
}

void KvCipher::Apply(char* data, std::size_t length, std::int64_t payloadOffset) {
    for (std::size_t i = 0; i < length; ++i) {
        const std::int64_t offset = payloadOffset + static_cast<std::int64_t>(i);
        // Payload offset 35 uses byte 3 of block 2, however the calls are split.
        const std::int64_t block = offset / 16;
        if (block != block_) LoadBlock(block);
        data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ stream_[offset % 16]);
    }
}

}  // namespace v5r
