#pragma once
// Process-wide settings of the streams, set by the application at start-up. Each may be set
// and read from any thread (see ProcessSetting).

#include <string>

class V5R_CacheMgr;

namespace v5r {

// The download cache used by streams created with their use-cache flag and no cache manager
// of their own; null (no cache) until the application sets one.
void SetStreamCacheMgr(V5R_CacheMgr* manager);
V5R_CacheMgr* GetStreamCacheMgr();

// The key of the enciphered file kind. It has a built-in default so that files written by
// one installation read in another; an installation with its own data sets its own key at
// start-up. The key is never logged or shown.
void SetCipherKey(std::string key);
std::string GetCipherKey();

}  // namespace v5r
