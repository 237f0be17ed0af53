#pragma once
// What the book model takes from the application: its download cache for files and index
// downloads, whose folder and size limit a book loader copies into a private cache manager.

class V5R_CacheMgr;

namespace Kv::AppFileCache {

// Set by the application at start-up (null: no cache); read from any thread.
void SetFileCacheMgr(V5R_CacheMgr* manager);
V5R_CacheMgr* GetFileCacheMgr();

}  // namespace Kv::AppFileCache
