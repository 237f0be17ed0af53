#pragma once
// A download cache in a scratch folder, installed for the object's life as the cache through
// which streams, book files and PDF documents read URLs, as the program installs its own.

#include <cstdint>

#include "book/AppFileCache.h"
#include "pdf/document/PdfDocument.h"
#include "support/online/Factory.h"
#include "support/online/V5R_CacheMgr.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

class InstalledDownloadCache {
public:
    explicit InstalledDownloadCache(std::int32_t mode = 3) {
        cache_.SetDirectory((dir_ / "cache").string());
        cache_.SetMode(mode);
        cache_.SetSizeLimit(100 * 1000 * 1000);
        v5r::SetStreamCacheMgr(&cache_);
        Kv::AppFileCache::SetFileCacheMgr(&cache_);
        PdfDocument::SetDefaultCacheMgr(&cache_);
    }
    ~InstalledDownloadCache() {
        PdfDocument::SetDefaultCacheMgr(nullptr);
        Kv::AppFileCache::SetFileCacheMgr(nullptr);
        v5r::SetStreamCacheMgr(nullptr);
    }
    InstalledDownloadCache(const InstalledDownloadCache&) = delete;
    InstalledDownloadCache& operator=(const InstalledDownloadCache&) = delete;

    V5R_CacheMgr_for_Windows& Cache() { return cache_; }
    // The scratch folder; the cache's files lie in its "cache" folder.
    const ScratchDir& Dir() const { return dir_; }

private:
    ScratchDir dir_;
    v5r::Factory_for_Windows platform_;
    V5R_CacheMgr_for_Windows cache_;
};

}  // namespace varolis::testing
