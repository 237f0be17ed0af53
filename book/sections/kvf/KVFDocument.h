#pragma once
// The pages of a page-description section: numbers and labels, and the page objects handed
// out from a cache of at most three that are reused in turn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/sections/DibImage.h"
#include "book/sections/Document.h"
#include "book/sections/kvf/KvPage.h"

namespace KVF {

class KVFDocument : public Kv::Document {
public:
    static constexpr std::size_t kCacheSize = 3;

    // What every page load is given.
    struct Settings {
        // The page folder (pages lie in its hundreds sub-folders) and the section's kind.
        std::string prefix;
        std::int32_t kind = 0;
        // The header file ("wp.fnt") and the folder of the section's font files.
        std::string headerPath;
        std::string fontFolder;
        // The number of the first page, and the page count.
        std::int16_t firstOffset = 0;
        std::int16_t pageCount = 0;
        // The section record's colour: the background the page controls fill before the page
        // draws itself.
        RgbColour colour{255, 255, 255};
    };

    explicit KVFDocument(Settings settings);
    ~KVFDocument() override;

    bool IsPageDescription() override { return true; }
    // The decimal page number of the index; always 1.
    std::int32_t GetPageLabel(std::int32_t pageIndex, std::string& label) override;
    // The index of the page number the label starts with, moved into the document; always 1.
    std::int32_t FindPageByLabel(const std::string& label, std::int32_t& pageIndex) override;
    std::int32_t GetPageCount() override { return settings_.pageCount; }
    // The page of the index (an index past the end gives the last page, a negative one the
    // first), from the cache when it holds that page number, else loaded into the next cached
    // object in turn. The page stays valid until three further distinct pages were asked for.
    // A page file that cannot be read throws the page's V5R_EXCEPTION.
    KvPage* GetPage(std::int32_t pageIndex) override;

    const Settings& GetSettings() const { return settings_; }
    // The page objects made so far, in the order they were made.
    std::size_t GetCachedPageCount() const { return cache_.size(); }
    const KvPage* GetCachedPage(std::size_t i) const { return cache_.at(i).page.get(); }

private:
    struct CachedPage {
        std::unique_ptr<KvPage> page;
        // False until the page object holds a page that loaded.
        bool loaded = false;
    };

    std::int32_t PageNumberOf(std::int32_t pageIndex) const;
    CachedPage& NextSlot();

    Settings settings_;
    std::vector<CachedPage> cache_;
    // The next cached page to reuse.
    std::size_t cursor_ = 0;
};

}  // namespace KVF
