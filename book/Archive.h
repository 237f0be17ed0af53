#pragma once
// The catalogue of one installation: the books that lie in folders beside the catalogue file
// "_bksinst.kva" (local or behind an http or https URL), a few catalogue-wide indexes and the
// settings the rest of the program asks about. The file is read on first use.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/CatalogueIndexLine.h"
#include "book/PageLocation.h"
#include "support/core/Version.h"

namespace Kv {

class AtomicTextFile;

class Archive {
public:
    // A catalogue lists books and indexes in a few kilobytes; a file larger than this is
    // damaged, and is neither read nor copied into the download cache.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{16} << 20;

    // A catalogue read from a file or URL on first use. The first catalogue made while there
    // is no main catalogue becomes the main one.
    Archive(const std::string& path, bool bookCreation);
    // A catalogue made in memory, loaded from the start.
    Archive(const std::string& name, const v5r::Version& version);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Reads the file; throws v5r::FileFault when it is missing, cannot be read (not a regular
    // file among them), is larger than kMaxFileBytes or does not read as a catalogue, V5R_EXCEPTION
    // for a book folder or index file outside the catalogue folder.
    void LoadArchiveFile();

    Book* FirstBook();
    Book* NextBook();
    CatalogueIndexLine* FirstIndex();
    CatalogueIndexLine* NextIndex();
    // Searches the first index of the role with the key: true, with the place of its first
    // hit, when it finds something; false when no index has the role or nothing is found.
    bool FindInIndexes(std::int32_t roleId, const std::string& key, PageLocation& location);
    std::size_t GetBookCount();
    Book* GetBook(std::size_t index);
    std::size_t FindBookByCode(const std::string& code, std::int32_t year, bool& found);
    std::size_t FindBookByName(const std::string& text, bool& found);
    Book* GetDefaultBook();
    void AddBook(std::unique_ptr<Book> book);
    // Deletes the book's folder (see Book::DeleteFiles) and drops it from the list; a folder
    // that may not be removed throws V5R_EXCEPTION and the book stays.
    void RemoveBook(std::size_t index);
    // Drops the book from the list and hands it over with its files in place, so that the
    // caller deletes them only once the catalogue without it is saved. Null for an index
    // outside the list.
    std::unique_ptr<Book> TakeBook(std::size_t index);

    bool IsOfficial();
    static bool IsMainArchiveOfficial();
    bool IsOnline();
    bool IsNewerAppRequired(const v5r::Version& appVersion);
    // The parent and historical catalogues; null when the file names none or names one this
    // catalogue may not lead to (see GetRefusedCatalogues).
    std::shared_ptr<Archive> GetParentArchive();
    std::shared_ptr<Archive> GetHistoricalArchive();
    // The parent and historical catalogues the file names that a catalogue read from a server
    // may not lead to (a local file, another server, port or scheme), each a URL as the program
    // would have asked for it (RequestedUrl, user name and password kept), another path as the
    // file names it: they are left out and the catalogue opens without them.
    const std::vector<std::string>& GetRefusedCatalogues();
    bool HasShortcut();
    std::string GetShortcutName();
    std::string GetShortcutTarget();
    bool IsPageViewLogOn();
    std::string GetPageViewLogHost();
    bool IsUrlWrapping();
    std::string GetUrlWrapperBase();
    std::string GetDeliveryMethod();
    std::string GetDisplayName();
    std::string GetNextAutoBookCode();
    v5r::Version GetMinimumAppVersion();
    v5r::Version GetFileVersion();
    const std::string& GetFilePath() const { return path_; }
    // The folder that holds the catalogue folder (names the installation).
    const std::string& GetPath() const { return dataFolder_; }
    const std::string& GetFolder() const { return folder_; }

    // Writes the catalogue file "_BKSINST.KVA" (into the folder when one is given) and the book
    // files of its loaded books. False when there is nowhere to write or a file cannot be
    // written; the old files then stay whole. Throws V5R_EXCEPTION, writing nothing, for a text
    // that would not read back.
    bool Save(const v5r::Version& version, const std::string& folder = std::string());

private:
    void SetPath(const std::string& path);
    void EnsureLoaded();
    bool ReadHeader(std::istream& in);
    void ReadBody(std::istream& in);
    std::shared_ptr<Archive> LinkedCatalogue(const std::string& path);
    void ReadBooks(std::istream& in);
    void ReadIndexes(std::istream& in);
    void ReadShortcut(std::istream& in);
    void CheckTexts() const;
    void WriteFile(AtomicTextFile& file, const v5r::Version& version);
    bool SaveBooks(const v5r::Version& version);

    bool loaded_ = false;
    std::string path_;
    bool official_ = false;
    bool onlineProtocol_ = false;
    bool protocolGiven_ = false;
    std::vector<std::unique_ptr<Book>> books_;
    std::size_t bookCursor_ = 0;
    std::string folder_;
    std::shared_ptr<Archive> parent_;
    std::shared_ptr<Archive> historical_;
    std::vector<std::string> refusedCatalogues_;
    std::vector<std::unique_ptr<CatalogueIndexLine>> indexes_;
    std::size_t indexCursor_ = 0;
    std::string name_;
    v5r::Version minimumAppVersion_;
    v5r::Version fileVersion_;
    std::string dataFolder_;
    bool shortcut_ = false;
    std::string shortcutName_;
    std::string shortcutTarget_;
    bool pageViewLog_ = false;
    std::string logHost_;
    std::string nextAutoBookCode_ = "AAAAAA";
    std::string defaultBookCode_;
    std::string defaultBookName_;
    std::string deliveryMethod_;
    bool urlWrapping_ = true;
    std::string wrapperBase_;
    bool bookCreation_ = false;
};

}  // namespace Kv
