#include "support/streams/StreamSettings.h"

#include <utility>

namespace v5r {

namespace {

V5R_CacheMgr* streamCacheMgr = nullptr;

std::string& CipherKey() {
    static std::string key = "Morvant Software/Varolis/enciphered-kind/1";
    return key;
}

}  // namespace

void SetStreamCacheMgr(V5R_CacheMgr* manager) { streamCacheMgr = manager; }
V5R_CacheMgr* GetStreamCacheMgr() { return streamCacheMgr; }

void SetCipherKey(std::string key) { CipherKey() = std::move(key); }
const std::string& GetCipherKey() { return CipherKey(); }

}  // namespace v5r
