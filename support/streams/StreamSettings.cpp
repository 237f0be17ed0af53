/*
 * Keeps two process-wide values, the cache manager pointer and the cipher key, behind plain
 * setters and getters.
 */
#include "support/streams/StreamSettings.h"

#include <utility>

#include "support/core/ProcessSetting.h"

namespace v5r {

namespace {

constinit ProcessSetting<V5R_CacheMgr*> streamCacheMgr{nullptr};

ProcessSetting<std::string>& CipherKey() {
    // Built on first use, so code that runs during static initialisation already finds the key.
    static ProcessSetting<std::string> key{"Morvant Software/Varolis/enciphered-kind/1"};
    return key;
}

}  // namespace

void SetStreamCacheMgr(V5R_CacheMgr* manager) { streamCacheMgr.Set(manager); }
V5R_CacheMgr* GetStreamCacheMgr() { return streamCacheMgr.Get(); }

void SetCipherKey(std::string key) { CipherKey().Set(std::move(key)); }
std::string GetCipherKey() { return CipherKey().Get(); }

}  // namespace v5r
