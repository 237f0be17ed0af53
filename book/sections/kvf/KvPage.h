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

#include "book/PageLocation.h"
#include "book/sections/kvf/KvPageModel.h"
#include "pdf/content/page/Page.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

namespace KVF {

struct RecordTag;

class KvPage : public Kv::Page {
public:
    static constexpr std::size_t kMaxLineLength = 510;
    // No real page or header file comes near this size; a larger one is damaged.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{16} << 20;

    KvPage() = default;
    ~KvPage() override = default;

    // Clears the page and reads the header file and the page file of pageNumber ("NN/wpNNNN.kvf"
    // under the prefix, else ".pls"); returns 1. Throws v5r::FileFault naming the file when the
    // header or the page file cannot be opened or is larger than kMaxFileBytes, and when the
    // page file is empty or stops inside a line (cut short); the page is then left clear.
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
    // The colour the page lies on, its section's; white unless set. Loading keeps it.
    void SetBackground(const RgbColour& colour) { background_ = colour; }
    const RgbColour& GetBackground() const { return background_; }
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

    // Listing queries, on the model at the current zoom (KvPageQueries.cpp). Items are text runs
    // of the page; a line is the run of items with one y in one block, its start its first text
    // run, and a listing start a line start at most at its block's left edge (x + indent 1).
    // The column under x is the first block after the page's first (full-width) one that
    // reaches x + CW + G/2, else the last block; a page with one block has none.

    // The column under x; null for a page with one block.
    const ColumnBlock* ColumnUnder(std::int32_t x) const;
    // The line start under a point, or the last line of its column above it; null when the
    // page has no column there.
    const PageItem* ItemAt(std::int32_t x, std::int32_t y) const;
    // 1 and the link's target when the point lies in a link rectangle set by drawing (the
    // first such link in read order); else 0 and an empty target.
    std::int32_t LinkAt(std::int32_t x, std::int32_t y, std::string& target) const;
    // The item's page index (page number - firstOffset) and place in page units.
    Kv::PageLocation ItemLocation(const PageItem& item, std::int32_t firstOffset) const;
    // Navigation: each answers an item of the page, the item itself when there is nowhere to go.
    const PageItem* NextItem(const PageItem& item) const;
    const PageItem* PrevItem(const PageItem& item) const;
    const PageItem* NextLineStart(const PageItem& item) const;
    const PageItem* ItemInNextColumn(const PageItem& item) const;
    const PageItem* ItemInPrevColumn(const PageItem& item) const;
    // The first listing start from the page's second block on, else the first text run; null
    // for a page without text.
    const PageItem* FirstListing() const;
    // The next listing start after a listing; null at the end of the page.
    const PageItem* NextListing(const PageItem& item) const;
    // Appends the texts of the item and of the runs after it on its line, each with a blank,
    // to lineText and keyText; startText is the upper-cased first word of the listing start at
    // or before the item. For section kind 5 keyText begins with startText and a blank.
    void GetListingText(const PageItem& item, std::string& lineText, std::string& keyText,
                        std::string& startText) const;
    // The upper-cased name of the listing that holds the item, each text with a blank.
    std::string GetListingName(const PageItem& item) const;
    // Selects and answers the first listing whose key begins with text (matchLength = its
    // length), else the listing that matches it best (matchLength = the common prefix); null
    // when the page has no listing. With normalise the keys pass the installed normaliser.
    const PageItem* FindText(const std::string& text, const PageItem*& foundItem,
                             std::int32_t& matchLength, bool normalise);
    // The search key of a listing for sections of kinds other than 5.
    std::string ListingKey(const PageItem& listing) const;
    // Kind 5: the surname part of a line, and the key of a listing under the current surname
    // (which a listing that is not indented replaces).
    std::string SurnameKey(const PageItem& line) const;
    std::string SurnameKeyLine(const PageItem& listing, std::string& surname) const;
    // The links in read order; drawing sets their rectangles.
    std::list<PageLink>& GetLinks() { return links_; }
    // Replaces the place and title prefixes of a listing key; installed by the index layer at
    // start-up, before pages are searched. Safe from any thread.
    using KeyNormaliser = std::function<void(std::string&)>;
    static void InstallKeyNormaliser(KeyNormaliser normaliser);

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
    const ColumnBlock* DrawingColumn(std::int32_t x) const;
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

    // Drawing state: the drawing offset and the fonts made for the font
    // list (index for index) at the current zoom.
    gdi::PointL offset_;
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
    RgbColour background_{255, 255, 255};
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
    const PageItem* selected_ = nullptr;

    std::vector<FontEntry> fonts_;
    std::list<ColumnBlock> blocks_;
    std::list<PageLink> links_;

    // While reading the page file.
    ColumnBlock* block_ = nullptr;
    PageItem* current_ = nullptr;
    std::int32_t relativeTotal_ = 0;
};

}  // namespace KVF
