#pragma once
// One section of a book (white pages, yellow pages, front matter ...): its name and type, its
// search indexes, banners and section image, and the display switches the book file sets. The
// kinds supply the document, the articles and the links; the book owns its sections through
// its group tree.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/PageLocation.h"
#include "book/SectionGroup.h"
#include "book/sections/Banner.h"
#include "book/sections/Document.h"
#include "book/sections/Image.h"
#include "book/sections/Index.h"

class PdfArticle;
class PdfArticleRef;

namespace v5r {
class TaskProgress;
}

namespace Kv {

class Book;

class Section : public SectionGroup {
public:
    struct SmartBookmark {
        std::string label;
        std::int32_t number = 0;
        std::string text;
    };

    Section(std::string name, std::int32_t sectionType, Book* book);
    ~Section() override;

    // Unloads every index in list order.
    void Unload() override;

    // Page edits; the base has no pages to change.
    virtual void AppendPage(Page* page, const std::string& title);
    virtual void InsertPageBefore(Page* page, std::int32_t position, const std::string& title);
    virtual void InsertPageAfter(Page* page, std::int32_t position, const std::string& title);
    virtual void DeletePage(std::int32_t pageIndex);
    virtual void SetPageTitle(std::int32_t pageIndex, const std::string& title);
    void ResetDocument() override {}

    // The article thread under the location; with searchEarlier, the last thread of the
    // nearest earlier page that has one. Empty when there is none.
    virtual std::shared_ptr<PdfArticle> GetArticleAt(const PageLocation& location,
                                                     bool searchEarlier) = 0;
    virtual bool HasArticles() = 0;
    bool MatchesLinkKey(const std::string& key) override = 0;
    std::string MakeLinkKey(const std::string& link) override = 0;
    virtual std::string ResolveRelativeLink(const std::string& link) = 0;
    bool IsDefaultSection() override = 0;
    virtual bool IsAggregate() = 0;
    virtual bool IsIncrementalAccess() { return true; }
    // Appends the texts of what is missing; true when nothing is.
    virtual bool Validate(std::vector<std::string>& errors);

    // Exports of the section's pages; the base exports nothing. The PDF exports throw the
    // document's V5R_EXCEPTION when a file cannot be read or written. The JPEG exports answer
    // true only when every page asked for was written.
    virtual void ExportPdf(const std::string& path);
    virtual bool ExportAllPagesJpeg(const std::string& path);
    virtual void ExportArticlePdf(const PdfArticleRef& article, const std::string& path,
                                  bool withCover);
    virtual bool ExportArticleJpeg(const PdfArticleRef& article, const std::string& path,
                                   const std::string& coverPath);
    virtual void ExportPagePdf(std::int32_t pageIndex, const std::string& path, bool withCover,
                               bool withInsert);
    virtual bool ExportPageJpeg(std::int32_t pageIndex, const std::string& path,
                                const std::string& coverPath);
    virtual void ExportPagesPdf(const std::vector<std::int32_t>& pages, const std::string& path,
                                bool withCover, bool withInsert);
    virtual void ExportPageRangePdf(std::int32_t first, std::int32_t last, const std::string& path,
                                    bool withCover);
    virtual bool ExportPagesJpeg(const std::vector<std::int32_t>& pages, const std::string& path,
                                 const std::string& coverPath);
    virtual bool ExportPageRangeJpeg(std::int32_t first, std::int32_t last, const std::string& path,
                                     const std::string& coverPath);
    virtual void ExportCoverImage(const std::string& path);
    // Production exports into an export root or output folder; the progress may be empty. A
    // kind of section that has no such export throws V5R_EXCEPTION saying so.
    // One rendition of every page per zoom size: (0, pixels) a page that many pixels wide, any
    // other dimension that many pixels high.
    using ZoomSizeList = std::vector<std::pair<std::int32_t, std::int32_t>>;
    virtual void ExportPopularHeadings(const std::string& exportRoot, bool force,
                                       std::shared_ptr<v5r::TaskProgress> progress);
    virtual void ExportSectionText(const std::string& exportRoot, const std::string& firstKey,
                                   const std::string& secondKey, bool force,
                                   std::int32_t webEditionKind,
                                   std::shared_ptr<v5r::TaskProgress> progress);
    // True when every page of the range was published; last -1 is the last page.
    virtual bool ExportWebEdition(const std::string& outputFolder, std::int32_t webEditionKind,
                                  const ZoomSizeList& zoomSizes, std::int32_t first,
                                  std::int32_t last, std::shared_ptr<v5r::TaskProgress> progress);
    virtual bool IsExportOutOfDate(const std::string& target, bool force);
    // The section's document, opened when needed; empty when there is none.
    virtual std::shared_ptr<Document> GetDocument(bool classicRead) = 0;

    void SetUpperCaseKvView(bool on) { upperCaseKvView_ = on; }
    bool IsUpperCaseKvView() const { return upperCaseKvView_; }
    bool HasOverlayRGB() const { return hasOverlay_; }
    std::array<std::uint8_t, 3> GetOverlayRGB() const { return overlay_; }
    void SetOverlayRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void SetFacingModeFlipped(bool on) { facingModeFlipped_ = on; }
    bool IsFacingModeFlipped() const { return facingModeFlipped_; }
    void SetFacingPagesAllowed(bool on) { facingPagesAllowed_ = on; }
    bool IsFacingPagesAllowed() const { return facingPagesAllowed_; }
    // The zoom the view starts the section's pages at: 0 optimal, 1 fit width, 2 fit page, 3
    // facing pages at fit width, 4 scale 1; with kind 0 a PDF section's optimal scale comes
    // from the width and ratio its pages were designed for (width 0: fit width).
    void SetZoomKind(std::int32_t kind) { zoomKind_ = kind; }
    std::int32_t GetZoomKind() const { return zoomKind_; }
    void SetDesignSize(std::int32_t width, float ratio) {
        designWidth_ = width;
        designRatio_ = ratio;
    }
    std::int32_t GetDesignWidth() const { return designWidth_; }
    float GetDesignRatio() const { return designRatio_; }

    // Indexes: the section owns them. One iteration at a time: FirstIndex starts it, NextIndex
    // answers null from the end on until FirstIndex starts again.
    void AddIndex(std::unique_ptr<Index> index);
    Index* FirstIndex();
    Index* NextIndex();
    bool IsIndexAtEnd() const { return indexAtEnd_; }
    std::size_t GetIndexCount() const { return indexes_.size(); }
    Index* GetIndex(std::size_t i) const { return indexes_.at(i).get(); }
    Index* FindIndexByRole(std::int32_t roleId) const;
    // The first index of the role whose language code equals the text ignoring case.
    Index* FindIndex(std::int32_t roleId, const std::string& languageCode) const;

    // Banners stay sorted by group name, a group's banners in the order they were added.
    void AddBanner(Banner banner);
    const std::vector<Banner>& GetSortedBanners() const { return banners_; }
    const std::vector<std::string>& GetBannerGroups() const { return bannerGroups_; }
    // The extension of the path chooses the image kind: "PDF" and "KVP" a one-page PDF, "GIF"
    // and "KVG" a GIF picture, any other a Windows bitmap.
    void ReadSectionImage(const std::string& path, const std::string& name);
    const std::shared_ptr<Image>& GetSectionImage() const { return sectionImage_; }
    const std::string& GetSectionImageName() const { return sectionImageName_; }

    std::int32_t GetSectionType() const { return sectionType_; }
    std::int32_t GetRecordNumber() const { return recordNumber_; }
    Book* GetBook() const { return book_; }
    void SetPopularHeading(const std::string& path, const std::string& name);
    const std::string& GetPopularHeadingFile() const { return popularHeadingFile_; }
    const std::string& GetPopularHeadingName() const { return popularHeadingName_; }
    void SetAlternateProductionFile(const std::string& path) { alternateProductionFile_ = path; }
    const std::string& GetAlternateProductionFile() const { return alternateProductionFile_; }
    void SetColumnCount(std::int32_t count) { columnCount_ = count; }
    std::int32_t GetColumnCount() const { return columnCount_; }
    void SetColumnsToDisplay(float columns) { columnsToDisplay_ = columns; }
    float GetColumnsToDisplay() const { return columnsToDisplay_; }
    void SetAlternateRenderFlags(std::int32_t flags) { alternateRenderFlags_ = flags; }
    std::int32_t GetAlternateRenderFlags() const { return alternateRenderFlags_; }
    void SetInteractivity(bool on) { interactivity_ = on; }
    bool IsInteractive() const { return interactivity_; }
    void SetStripPageLabel(bool on) { stripPageLabel_ = on; }
    bool IsStripPageLabel() const { return stripPageLabel_; }
    void AddSmartBookmark(SmartBookmark bookmark) { bookmarks_.push_back(std::move(bookmark)); }
    const std::vector<SmartBookmark>& GetSmartBookmarks() const { return bookmarks_; }

protected:
    void SetRecordNumber(std::int32_t number) { recordNumber_ = number; }
    void NotifyIndexes(const std::function<void(Index&)>& notify);

    std::shared_ptr<Document> document_;

private:
    std::int32_t sectionType_;
    std::int32_t recordNumber_ = 0;
    std::vector<std::unique_ptr<Index>> indexes_;
    std::size_t indexCursor_ = 0;
    bool indexAtEnd_ = true;
    std::vector<Banner> banners_;
    std::vector<std::string> bannerGroups_;
    std::vector<SmartBookmark> bookmarks_;
    Book* book_;
    std::string alternateProductionFile_;
    std::string popularHeadingFile_;
    std::string popularHeadingName_;
    std::int32_t columnCount_ = 0;
    float columnsToDisplay_ = 0;
    std::shared_ptr<Image> sectionImage_;
    std::string sectionImageName_;
    bool upperCaseKvView_ = false;
    std::int32_t alternateRenderFlags_ = 0;
    bool interactivity_ = true;
    bool stripPageLabel_ = true;
    bool hasOverlay_ = false;
    std::array<std::uint8_t, 3> overlay_{255, 255, 255};
    bool facingModeFlipped_ = false;
    bool facingPagesAllowed_ = true;
    std::int32_t zoomKind_ = 0;
    std::int32_t designWidth_ = 0;
    float designRatio_ = 0;
};

}  // namespace Kv
