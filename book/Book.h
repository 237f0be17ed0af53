#pragma once
// One book of a catalogue: a folder holding the book file (".kvb"), its section folders,
// images and index files. A catalogue book reads its book file the first time something asks
// for its content (a book file that cannot be opened then throws v5r::FileFault naming it); a
// new book made by the tools is loaded from the start.

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "book/SectionGroup.h"
#include "support/core/FileFault.h"
#include "support/core/Version.h"

class V5R_Fstream;

namespace Kv {

class AtomicTextFile;
class BookImages;
class GroupStack;

class Book : public SectionGroup {
public:
    // A book file lists sections, pictures and banners; one larger than this is damaged, and
    // is neither read nor copied into the download cache.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{64} << 20;

    // A new, empty book (loaded from the start).
    Book(const std::string& title, const std::string& companyCode,
         const v5r::Version& minimumAppVersion);
    // A book of a catalogue, read on first use from the book file in its folder.
    Book(const std::string& title, const std::string& path, bool bookCreation);
    ~Book() override;

    // Folder, name, file name, code and year from the folder path. A name shorter than two
    // characters has an empty code and takes its year from what there is.
    void SetPath(const std::string& path);
    void InitDefaults();

    // The catalogue folder that holds the book's folder; DeleteFiles removes nothing else.
    void SetCatalogueFolder(const std::string& folder) { catalogueFolder_ = folder; }

    SectionGroup* FirstChild() override;
    void Unload() override;
    // The book's validation: "[51]" when the folder is missing, "[52]" when the book file is.
    virtual bool Validate(std::vector<std::string>& messages);

    // Removes the book folder with everything in it, then unloads. Only a local folder named
    // by one component directly inside the catalogue folder is removed, never through a
    // symbolic link: anything else throws V5R_EXCEPTION and removes nothing.
    void DeleteFiles();

    // Reads the book file; false when it cannot be opened or is larger than kMaxFileBytes.
    // Throws v5r::FileFault for a translated book file larger than that.
    bool Load();
    // Reads an open book file to its end.
    bool ReadBookFile(std::istream& in);
    // Writes the book file (new path: the book moves there first). False when the book has no
    // folder, left out sections it could not read (GetSectionFaults), or the file cannot be
    // written; the old file then stays whole. Throws V5R_EXCEPTION
    // for a text that would not read back (see CheckRecordText).
    bool Save(const v5r::Version& appVersion, const std::string& newPath = std::string());

    // Sections in file order (the flat list; the group tree owns them).
    std::size_t GetSectionCount();
    SectionGroup* GetSection(std::size_t index);
    void AddSection(std::unique_ptr<SectionGroup> section);
    // Adds a section read from the book file to the open group on top of the stack and to the
    // flat list, then closes one group per '<' of the closers.
    SectionGroup* PlaceSection(GroupStack& groups, std::unique_ptr<SectionGroup> section,
                               const std::string& closers);
    // The banners, logos, cover, brand and database records, kept for the layer that reads
    // them (book/sections); null when the book file has none. GetImages loads the book;
    // PeekImages and SetImages are for that layer's reader while the book loads.
    std::shared_ptr<BookImages> GetImages();
    const std::shared_ptr<BookImages>& PeekImages() const { return images_; }
    void SetImages(std::shared_ptr<BookImages> images) { images_ = std::move(images); }
    // Texts of the records the last load refused, one per record.
    const std::vector<std::string>& GetLoadMessages() const { return loadMessages_; }
    void AddLoadMessage(const std::string& message) { loadMessages_.push_back(message); }
    // True when the last load met lines that are no text (garbled bytes): the records they
    // held are lost, the others were read.
    bool HasUnreadableRecords() const { return unreadableRecords_; }
    // The faults of the files that kept sections out of the last load (a page-description
    // section's list that could not be read): the book opens without them, and tells them.
    const std::vector<v5r::FileFault>& GetSectionFaults() const { return sectionFaults_; }
    void AddSectionFault(const v5r::FileFault& fault) { sectionFaults_.push_back(fault); }
    // Index of the first section whose name equals the text ignoring case; 0 when none.
    std::size_t FindSectionByName(const std::string& name);
    // The last section marked as the default one; null when none is.
    SectionGroup* GetDefaultSection();
    // The index of the first section whose own file the link path names, once the current
    // section has made the path a link key; found false and 0 when no section does (the view
    // then reports "Invalid destination: " and the path).
    std::size_t FindSectionFor(const std::string& path, SectionGroup& current, bool& found);
    // Resets the section's document (a file the section wrote is deleted) and takes it out of
    // the list and of the tree, wherever it sits there; an index outside the list does nothing.
    void RemoveSection(std::size_t index);
    // Takes the section out of the list and of the tree and hands it to the caller with its
    // document untouched, so its file can be deleted once the book without it is written; null
    // for an index outside the list. The section still names this book.
    std::unique_ptr<SectionGroup> TakeSection(std::size_t index);
    // True when the export file is missing or older than the book file.
    bool IsExportOutOfDate(const std::string& file) const;

    std::int32_t GetLinkStyle();
    std::int32_t GetLinkStyleOutsideArticles();
    std::string GetLinkStyleText();
    std::array<std::uint8_t, 3> GetSelectionRGB();
    bool IsNewerAppRequired(const v5r::Version& appVersion);
    v5r::Version GetMinimumAppVersion();
    std::string GetCompanyCode();
    std::string GetProductionMode();
    std::string GetProductionFile2();
    std::string GetProductionFile3();
    std::string GetProductionFile4();
    std::string GetIYPInfo1();
    std::string GetIYPInfo2();
    std::string GetNextAutoSectionCode();
    void IncrementAutoSectionCode();

    void GetFlashLayout(std::int32_t& a, std::int32_t& b, std::int32_t& c, std::int32_t& d) const;
    void GetFlashLayout2(std::int32_t& e, std::int32_t& f, std::int32_t& g, std::int32_t& h,
                         std::int32_t& i) const;
    // The page layout that "section.out" gives the Flash 2.x web editions; 2 until set. The
    // book file has no record for it: the program that publishes sets it.
    static constexpr std::int32_t kDefaultFlashPageLayout = 2;
    std::int32_t GetFlashPageLayout() const { return flashPageLayout_; }
    void SetFlashPageLayout(std::int32_t layout) { flashPageLayout_ = layout; }
    // The colour in which the HTML web edition draws the text on web links, while switched on;
    // off until set, like the page layout.
    bool IsHtmlLinkColourOn() const { return htmlLinkColourOn_; }
    std::array<std::uint8_t, 3> GetHtmlLinkColour() const { return htmlLinkColour_; }
    void SetHtmlLinkColour(bool on, const std::array<std::uint8_t, 3>& colour) {
        htmlLinkColourOn_ = on;
        htmlLinkColour_ = colour;
    }

    // These do not load the book.
    bool IsLoaded() const { return loaded_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetCode() const { return code_; }
    std::int32_t GetYear() const { return year_; }
    const std::string& GetFolder() const { return folder_; }
    const std::string& GetFileName() const { return fileName_; }
    const std::string& GetLanguage() const { return language_; }
    const std::string& GetCountryCode() const { return countryCode_; }
    std::int32_t GetBookType() const { return bookType_; }
    bool GetWrapLinks() const { return wrapLinks_; }
    void SetWrapLinks(bool wrap) { wrapLinks_ = wrap; }
    const std::string& GetCatalogueName() const { return catalogueName_; }
    void SetCatalogueName(const std::string& name) { catalogueName_ = name; }
    std::array<std::uint8_t, 3> GetBannerBackground() const { return bannerBackground_; }
    const std::string& GetImageFitMode() const { return imageFitMode_; }
    std::string GetTitle() const { return SectionGroup::GetName(); }

    // Export folders: base, code, two-digit year and "_db" or "htm", made when missing.
    // Throws V5R_EXCEPTION for a folder name longer than 255 characters.
    std::string GetDbExportFolder(const std::string& base);
    std::string GetHtmlExportFolder(const std::string& base);
    std::string GetHtmlExportFile(const std::string& base, int n);
    std::string GetTopCategoryFile(const std::string& base, int n);
    void EnsureTrailingSeparator(std::string& path) const;
    // The separator character of the folder path ("\\", "/" or ":"; "/" when it has none).
    std::string GetSeparator() const;

private:
    void EnsureLoaded();
    bool OpenBookFile(V5R_Fstream& stream);
    std::string ExportFolder(const std::string& base, const char* suffix);
    void ReadLinkStyle(std::istream& in, std::int32_t& style);
    void ReadSelectionRGB(std::istream& in);
    void ReadBookType(std::istream& in);
    void WriteBookFile(AtomicTextFile& file) const;
    void WriteNextSectionCode(AtomicTextFile& file) const;
    void CheckTexts() const;

    std::string folder_;
    std::string name_;
    std::string fileName_;
    bool unreadableRecords_ = false;
    std::string catalogueFolder_;
    bool loaded_ = false;
    std::vector<SectionGroup*> sections_;
    std::shared_ptr<BookImages> images_;
    std::vector<std::string> loadMessages_;
    std::vector<v5r::FileFault> sectionFaults_;
    std::string code_;
    std::int32_t year_ = 0;
    std::int32_t linkStyle_ = 0;
    std::int32_t linkStyleOutsideArticles_ = 0;
    std::array<std::uint8_t, 3> selectionColour_{255, 0, 0};
    v5r::Version minimumAppVersion_;
    std::string companyCode_;
    std::string productionMode_;
    std::string productionFile2_;
    std::string productionFile3_;
    std::string productionFile4_;
    std::string iypInfo1_;
    std::string iypInfo2_;
    std::string nextAutoSectionCode_ = "AAAAAAAA";
    bool wrapLinks_ = false;
    std::string catalogueName_;
    std::array<std::uint8_t, 3> bannerBackground_{0, 0, 0};
    std::int32_t bookType_ = 1;
    std::string imageFitMode_;
    bool bookCreation_ = false;
    std::string language_ = "ENU";
    std::array<std::int32_t, 9> flashLayout_{};
    std::int32_t flashPageLayout_ = kDefaultFlashPageLayout;
    bool htmlLinkColourOn_ = false;
    std::array<std::uint8_t, 3> htmlLinkColour_{0, 0, 255};
    std::string countryCode_ = "us";
};

// Adds one to a code from its last character on, 'Z' wrapping to 'A' with a carry; a carry
// out of the first character is dropped, so the code never grows.
void IncrementCode(std::string& code);

}  // namespace Kv
