#pragma once
// The page collection of a section, whatever its kind: page count, labels, page lookup and the
// pairing of pages into two-page spreads. It carries no data.

#include <cstdint>
#include <string>

#include "pdf/content/page/Page.h"

class PdfLink;

namespace Kv {

class Document {
public:
    Document() = default;
    virtual ~Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    virtual bool IsPageDescription() = 0;
    // Non-zero when the page has a label.
    virtual std::int32_t GetPageLabel(std::int32_t pageIndex, std::string& label) = 0;
    // Non-zero when a page has the label.
    virtual std::int32_t FindPageByLabel(const std::string& label, std::int32_t& pageIndex) = 0;
    virtual std::int32_t GetPageCount() = 0;
    // The page, owned by the document; null for an index outside it.
    virtual Page* GetPage(std::int32_t pageIndex) = 0;
    // Spread modes: 0 none, 1 neighbours of matching size, 2 pairs marked by notes.
    virtual std::int32_t GetSpreadMode() { return 0; }
    virtual std::int32_t SetSpreadMode(std::int32_t) { return 1; }
    // The action the document asks to be performed when it opens; null when it asks none.
    virtual PdfLink* GetOpenAction() { return nullptr; }
};

}  // namespace Kv
