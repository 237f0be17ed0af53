#pragma once
// One page of a page-description section: its page file and the section's header file
// ("wp.fnt") read into the page model, with the listing conventions that the files leave
// unwritten (right-aligned phone numbers, leader runs, cross references).
//
// Files are read through V5R_Fstream, so the page folder prefix may be a local folder or an
// http or https URL; local names are found without regard to case. Lines hold at most
// kMaxLineLength characters: a longer line is malformed and skipped whole. Fields are read with
// width limits, file names from records are reduced to their base names, and records that do
// not fit the model (more columns than it holds, names longer than their fields) are skipped.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "book/sections/KvPageModel.h"
#include "pdf/content/KvPage.h"

namespace KVF {

struct RecordTag;

class KvPage : public Kv::Page {
public:
    static constexpr std::size_t kMaxLineLength = 510;

    KvPage() = default;
    ~KvPage() override = default;

    // Clears the page and reads the header file and the page file of pageNumber ("NN/wpNNNN.kvf"
    // under the prefix, else ".pls"); returns 1. Throws V5R_EXCEPTION naming the file when the
    // header or the page file cannot be opened.
    std::int32_t Load(std::int32_t kind, const std::string& prefix, const std::string& headerPath,
                      const std::string& fontFolder, std::int32_t pageNumber,
                      std::int32_t firstOffset);
    // Reads the header records, after setting the defaults; the font list is read anew.
    void ReadHeader(const std::string& path);
    // Frees the blocks, fonts and links; width and height 0, zoom 100.
    void Clear();

    // Reads the one-bit bitmap file of a record; false when it cannot be read.
    bool ReadMonoBitmap(MonoBitmapRecord& bitmap) const;
    // Loads the picture of a record; false when it cannot be read.
    bool LoadPicture(PictureRecord& picture) const;

    // The length of the phone-number tail of a listing text; 0 when it has none.
    static std::size_t PhoneTailLength(std::string_view text);
    static bool IsCrossReference(std::string_view text);
    // The page file of a page number under a prefix, with the extension ("kvf" or "pls").
    static std::string PagePath(const std::string& prefix, std::int32_t pageNumber,
                                const char* extension);

    v5r::Rect GetPageRect() override;
    std::int32_t GetPageIndex() override { return number_ - firstOffset_; }

    std::int32_t GetPageNumber() const { return number_; }
    std::int32_t GetKind() const { return kind_; }
    std::int32_t GetZoom() const { return zoom_; }
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    bool IsHeaderRead() const { return headerRead_; }
    bool IsLayoutPending() const { return layoutPending_; }
    const PageHeader& GetHeader() const { return header_; }
    const std::vector<FontEntry>& GetFonts() const { return fonts_; }
    const std::list<ColumnBlock>& GetBlocks() const { return blocks_; }
    const std::list<PageLink>& GetLinks() const { return links_; }
    // The path of a bitmap file named by a record of this page.
    std::string BitmapPath(const std::string& fileName) const;

private:
    void ReadHeaderLine(std::string_view tag, std::string_view line);
    void AddFont(std::string_view line);
    void ReadGeometry(std::string_view line, bool freeForm);
    void ReadPageLine(std::string_view tag, std::string_view line);
    void StartBlock(std::string_view line);
    PageItem& Append(PageItem item, bool headingStart);
    void AddText(const RecordTag& info, std::string_view tag, std::string_view line);
    void ApplyAlignment(char letter, PageItem& item);
    void ApplyListingRules(PageItem& item);
    void SplitPhoneTail(PageItem& item, std::size_t tailLength);
    PageItem& InsertRunAfter(PageItem& item, std::string text, char alignment);
    void AddRule(std::string_view line);
    void AddPanel(std::string_view line);
    void AddMonoBitmap(std::string_view line);
    void AddPicture(const RecordTag& info, std::string_view tag, std::string_view line);
    void AddLink(PageItem& item, std::int32_t kind, std::string_view line);
    std::int32_t Relative(std::int32_t y);
    ColumnBlock& CurrentBlock();
    void RemoveOverprints();
    void Remove(ColumnBlock& block, std::list<PageItem>::iterator item);
    void Finish();

    std::int32_t number_ = 0;
    std::int32_t zoom_ = 100;
    std::int32_t kind_ = 0;
    std::string prefix_;
    std::string headerPath_;
    std::string fontFolder_;
    std::int32_t firstOffset_ = 0;
    PageHeader header_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool headerRead_ = false;
    bool layoutPending_ = false;

    std::vector<FontEntry> fonts_;
    std::list<ColumnBlock> blocks_;
    std::list<PageLink> links_;

    // While reading the page file.
    ColumnBlock* block_ = nullptr;
    PageItem* current_ = nullptr;
    std::int32_t relativeTotal_ = 0;
};

}  // namespace KVF
