/*
 * Holds one process-wide pointer that the setter replaces and the getter hands back, without
 * deleting it.
 */
#include "book/AppFileCache.h"

#include "support/core/ProcessSetting.h"

namespace Kv::AppFileCache {

namespace {
v5r::ProcessSetting<V5R_CacheMgr*> fileCache{nullptr};
}

void SetFileCacheMgr(V5R_CacheMgr* manager) { fileCache.Set(manager); }

V5R_CacheMgr* GetFileCacheMgr() { return fileCache.Get(); }

}  // namespace Kv::AppFileCache
