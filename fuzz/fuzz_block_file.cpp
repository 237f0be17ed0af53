// Reads arbitrary blocks after the block-compressed signature, whole and by seeks: damaged
// blocks end the content, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz/FuzzFile.h"
#include "support/streams/BlockCompressed.h"
#include "support/streams/V5R_Fstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string signature(reinterpret_cast<const char*>(v5r::blockfile::kSignature),
                                v5r::blockfile::kSignatureLength);
    const std::string& path = varolis::fuzz::WriteInput(data, size, signature);
    for (auto mode : {std::ios::in | std::ios::binary, std::ios::in}) {
        V5R_Fstream in(path, mode);
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (std::streamoff target :
             {std::streamoff{0}, std::streamoff{4097}, std::streamoff{9000}}) {
            in.clear();
            in.seekg(target);
            in.get();
        }
    }
    return 0;
}
