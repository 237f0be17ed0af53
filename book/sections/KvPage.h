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
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/sections/KvPageModel.h"
#include "pdf/content/KvPage.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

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

    // Drawing (KvPageDraw.cpp). Coordinates are device units at the current zoom; everything
    // is drawn at the drawing offset plus its coordinate.
    //
    // Rescales the page to a zoom in percent, reloading the page file first when it is at
    // another zoom than 100; lays the page out when that is pending.
    void Prepare(std::int32_t zoom);
    // Completes a page whose layout is pending: fonts, bitmaps, pictures, bitmap bottoms,
    // width and height.
    void Layout();
    // Draws the items that meet the context's clip box; on a display context then the
    // selected item highlighted.
    void Draw(gdi::DeviceContext& dc);
    // The font of a run (the first entry of the list when none matches), made at the current
    // zoom on first use; null for a header without fonts, whose runs use the context's font.
    gdi::Font* GetFont(std::int32_t id, std::int32_t size);
    // The rectangle of an item's line in page coordinates at the current zoom: its column's
    // width, and the height of its tallest run ending just below the last run's y. Empty for
    // no item.
    gdi::RectL GetItemRect(gdi::DeviceContext& dc, const PageItem* item);
    // Draws the line that starts with a text run, highlighted white on black or not.
    void DrawTextLine(gdi::DeviceContext& dc, const PageItem& item, bool highlight);
    // Draws a linked run blue (white when highlighted) and underlined, placing its link
    // rectangle when that is still unset.
    void DrawLink(gdi::DeviceContext& dc, const PageItem& item, bool highlight);
    void SetDrawOffset(std::int32_t x, std::int32_t y) { offset_ = {x, y}; }
    gdi::PointL GetDrawOffset() const { return offset_; }
    void SetSelectedItem(const PageItem* item) { selected_ = item; }
    const PageItem* GetSelectedItem() const { return selected_; }
    // Where a bitmap or picture that cannot be read is reported (text and path); standard
    // error when unset.
    static void SetErrorReporter(std::function<void(const std::string&)> reporter);

private:
    struct LineRuns;
    void ResetDrawing();
    void CaptureBitmapTops();
    void ScaleModel(double factor);
    void LoadBitmaps();
    void PlaceBitmaps();
    void FinishLayout();
    void ReportUnreadable(const std::string& fileName) const;
    const ColumnBlock* ColumnUnder(std::int32_t x) const;
    std::uint32_t TextAlign(char letter) const;
    LineRuns RunsOf(const PageItem& item) const;
    void DrawRun(gdi::DeviceContext& dc, const PageItem& item, bool highlight);
    void DrawRightPart(gdi::DeviceContext& dc, const LineRuns& runs, std::size_t leader,
                       bool highlight);
    void DrawLeader(gdi::DeviceContext& dc, const PageItem& leaderRun, std::int32_t from);
    void DrawHeading(gdi::DeviceContext& dc, const PageItem& item);
    void DrawRule(gdi::DeviceContext& dc, const PageItem& item);
    void DrawMonoBitmap(gdi::DeviceContext& dc, const PageItem& item);
    void DrawPicture(gdi::DeviceContext& dc, PageItem& item);
    void DrawPanels(gdi::DeviceContext& dc, const gdi::RectL& clip, bool all);
    gdi::RectL Bounds(const PageItem& item, std::int32_t lineTop) const;
    void SelectRunFont(gdi::DeviceContext& dc, const TextRun& run);

    // Drawing state: the drawing offset, the selected item and the fonts made for the font
    // list (index for index) at the current zoom.
    gdi::PointL offset_;
    const PageItem* selected_ = nullptr;
    std::vector<std::unique_ptr<gdi::Font>> fontObjects_;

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
