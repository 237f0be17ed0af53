/*
 * Reads a catalogue file into books, indexes and settings, answers questions from them and writes
 * them back as a whole file. The getters go through EnsureLoaded, so the first question may read
 * from disk or a server, and may throw. LoadArchiveFile opens the stream, ReadHeader takes the
 * version lines and ReadBody hands each section to its reader. Save goes the other way: it checks
 * the texts, saves the books, then writes the catalogue through an AtomicTextFile. A process-wide
 * pointer remembers the main catalogue.
 */
#include "book/Archive.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "book/AtomicTextFile.h"
#include "book/BookPaths.h"
#include "book/TextRecords.h"
#include "support/core/Ascii.h"
#include "support/core/FieldList.h"
#include "support/core/FileFault.h"
#include "support/core/NumberText.h"
#include "support/core/Paths.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"
#include "support/streams/StreamSettings.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace {

std::atomic<Archive*> mainArchive{nullptr};

// The exchange succeeds only while no main catalogue is set, so the first one constructed wins
// even when threads race, and later ones leave the pointer alone.
void BecomeMain(Archive* archive) {
    Archive* none = nullptr;
    mainArchive.compare_exchange_strong(none, archive);
}

// Where the host and port of a URL end: the position of the '/' after them, else the length.
std::size_t AuthorityEnd(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return 0;
    return std::min(url.find('/', scheme + 3), url.size());
}

std::string VersionText(const v5r::Version& version) {
    std::ostringstream text;
    text << version;
    return text.str();
}

// The folder of a book as the catalogue names it: its path below the catalogue folder (a
// nested folder keeps its whole relative path), else the last component of its folder path.
std::string FolderName(const Book& book, const std::string& catalogueFolder) {
    // With the catalogue folder "/kv/", a book in "/kv/de/AB05" is named "de/AB05". The result is
    // empty for a book that has no folder yet, and SaveBooks relies on that to give it one.
    const std::string& folder = book.GetFolder();
    if (!catalogueFolder.empty() && folder.starts_with(catalogueFolder)) {
        return folder.substr(catalogueFolder.size());
    }
    const std::size_t p = LastSeparatorOf(folder);
    return p == std::string::npos ? folder : folder.substr(p + 1);
}

}  // namespace

Archive::Archive(const std::string& path, bool bookCreation) : bookCreation_(bookCreation) {
    SetPath(path);
    BecomeMain(this);
}

// loaded_ starts true, so that EnsureLoaded does not try to open the empty path.
Archive::Archive(const std::string& name, const v5r::Version& version)
    : loaded_(true), name_(name), minimumAppVersion_(version), fileVersion_(version) {
    BecomeMain(this);
}

// Clears the main pointer only when it names this catalogue; the end of another one, such as a
// linked parent, leaves the main catalogue in place.
Archive::~Archive() {
    Archive* self = this;
    mainArchive.compare_exchange_strong(self, nullptr);
}

// Derives both folders from the path: "/data/kv/_bksinst.kva" gives folder_ "/data/kv/" and
// dataFolder_ "/data/". Both keep their closing separator, since names are appended to folder_
// without adding one. A path without a separator leaves both empty.
void Archive::SetPath(const std::string& path) {
    path_ = path;
    folder_ = v5r::StartsWithNoCase(path, "file://") ? path.substr(7) : path;
    const std::size_t cut = LastSeparatorOf(folder_);
    folder_ = cut == std::string::npos ? std::string() : folder_.substr(0, cut + 1);
    // The closing separator is cut off first, or the search below would find it again instead of
    // the one above it.
    dataFolder_ = folder_.empty() ? std::string() : folder_.substr(0, folder_.size() - 1);
    const std::size_t dataCut = LastSeparatorOf(dataFolder_);
    dataFolder_ = dataCut == std::string::npos ? std::string() : dataFolder_.substr(0, dataCut + 1);
    // A catalogue at a server's root has no folder above its own: the data lies at the server.
    if (v5r::IsUrl(folder_) && dataFolder_.size() <= AuthorityEnd(folder_)) dataFolder_ = folder_;
}

// loaded_ is set only at the end of a complete read, so after a failure the next question tries
// the file again instead of answering from half of it.
void Archive::EnsureLoaded() {
    if (!loaded_) LoadArchiveFile();
}

void Archive::LoadArchiveFile() {
    // A load that failed part-way may have listed some books; the next one starts afresh.
    books_.clear();
    indexes_.clear();
    refusedCatalogues_.clear();
    V5R_Fstream stream(1);
    std::unique_ptr<V5R_CacheMgr> cache;
    V5R_CacheMgr* streamCache = v5r::GetStreamCacheMgr();
    // The load gets a cache manager of its own with the folder and size limit of the stream cache,
    // so that the mode set here does not change the shared one.
    if (streamCache && v5r::Factory::Instance()) {
        cache = v5r::Factory::Instance()->CreateCacheMgr();
        cache->SetDirectory(streamCache->Directory().string());
        cache->SetSizeLimit(streamCache->SizeLimit());
        cache->SetMode(1);
        stream.rdbuf()->SetCacheMgr(cache.get());
    }
    // The ceiling is 16 << 20, that is 16,777,216 bytes, and is set before the open so that it
    // holds from the first read.
    stream.rdbuf()->SetSizeCeiling(kMaxFileBytes);
    stream.open(path_, std::ios::in);
    // The causes are told apart in order: a read error, a file over the ceiling, then a file that
    // did not open, so that each gets its own kind of fault.
    const std::string unreadable = v5r::FileFault::Text(path_, v5r::FileFault::Kind::kUnreadable);
    stream.check_read(unreadable);
    if (stream.rdbuf()->PastCeiling()) throw v5r::FileFault(path_, v5r::FileFault::Kind::kDamaged);
    if (!stream.is_open()) throw v5r::FileFault::NotOpened(path_);
    if (stream.good() && ReadHeader(stream)) {
        ReadBody(stream);
        // Checked again before loaded_ is set, because a read that breaks off looks to ReadBody
        // just like the end of the file.
        stream.check_read(unreadable);
        loaded_ = true;
    }
    stream.close();
    if (!loaded_) throw v5r::FileFault(path_, v5r::FileFault::Kind::kDamaged);
    // This waits for the whole body, since the name and the URL wrapping may stand after the books
    // in the file.
    for (auto& book : books_) {
        book->SetWrapLinks(urlWrapping_);
        book->SetCatalogueName(name_);
    }
}

bool Archive::ReadHeader(std::istream& in) {
    const int first = in.peek();
    // An empty file, or one that begins at once with a section line, has no version lines. It
    // passes with the versions as they were, and peek has consumed nothing, so ReadBody still sees
    // that first line.
    if (first == std::char_traits<char>::eof() || first == '*') return !in.bad();
    std::string line;
    ReadRecordLine(in, line);
    fileVersion_ = v5r::Version(line);
    // The line between the two versions is read and dropped; WriteFile leaves it blank.
    ReadRecordLine(in, line);
    ReadRecordLine(in, line);
    minimumAppVersion_ = v5r::Version(line);
    return !in.bad();
}

// Books are pairs of lines, the title and then the folder; an empty title ends the list.
void Archive::ReadBooks(std::istream& in) {
    std::string title;
    std::string folderLine;
    while (NextIsRecord(in) && ReadRecordLine(in, title) && !title.empty()) {
        ReadRecordLine(in, folderLine);
        // Spaces are dropped anywhere in the line, so "AB 05" becomes "AB05", before the path is
        // judged.
        folderLine.erase(std::remove(folderLine.begin(), folderLine.end(), ' '), folderLine.end());
        std::string folder;
        // One folder that leads outside refuses the whole catalogue, not just that book: the throw
        // leaves loaded_ false.
        if (!ResolveInsideFolder(folder_, folderLine, folder)) {
            throw V5R_EXCEPTION(
                "Archive::LoadArchiveFile(). Book folder outside the catalogue: \"" + folderLine +
                "\"");
        }
        auto book = std::make_unique<Book>(title, folder, bookCreation_);
        // The book needs this later: its DeleteFiles refuses to work without a catalogue folder.
        book->SetCatalogueFolder(folder_);
        books_.push_back(std::move(book));
    }
}

void Archive::ReadIndexes(std::istream& in) {
    std::string line;
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        // A blank line names no index; the lines after it are still the section's.
        if (line.empty()) continue;
        // From "Names|3|x|names.idx" the fields used are "Names", 3 and "names.idx"; the third is
        // ignored. A short line is accepted, with 0 for a missing number and an empty text for a
        // missing file.
        const v5r::FieldList fields(line, "|");
        const std::string fileName = fields.size() > 3 ? fields[3] : std::string();
        // A line without a file names the catalogue folder, which no search can open.
        std::string path = folder_;
        if (!fileName.empty() && !ResolveInsideFolder(folder_, fileName, path)) {
            throw V5R_EXCEPTION("Archive::LoadArchiveFile(). Index file outside the catalogue: \"" +
                                fileName + "\"");
        }
        indexes_.push_back(CatalogueIndexLine::Make(
            fields[0], fields.size() > 1 ? v5r::ParseLeadingInt(fields[1]) : 0, path, fileName));
    }
}

// Takes up to three lines: a switch or a name, after "ON" the name, then the target. The first
// line is put in capitals, so a name given there directly loses its case, while one after "ON"
// keeps it. The target line is read after "OFF" too.
void Archive::ReadShortcut(std::istream& in) {
    std::string line;
    ReadRecordLine(in, line);
    v5r::ToAsciiUpper(line);
    if (line == "OFF" || line == "NONE") {
        shortcut_ = false;
    } else {
        shortcut_ = true;
        shortcutName_ = line;
        if (line == "ON" && NextIsRecord(in)) ReadRecordLine(in, shortcutName_);
    }
    if (NextIsRecord(in)) {
        ReadRecordLine(in, line);
        std::string directory = path_;
        const std::size_t cut = LastSeparatorOf(directory);
        directory = cut == std::string::npos ? std::string() : directory.substr(0, cut + 1);
        shortcutTarget_ = directory + line;
    }
    // Name and shortcut name stand in for each other. The Name section does the same the other way
    // round, so the two sections may come in either order.
    if (name_.empty()) name_ = shortcutName_;
}

// A catalogue read from a server may only lead to catalogues of that server and scheme: its
// data must not make the program open local files or other hosts. A catalogue named elsewhere
// is noted, by the address the program would have asked, and left out, so that the catalogue
// itself still opens.
std::shared_ptr<Archive> Archive::LinkedCatalogue(const std::string& path) {
    // A local catalogue may lead anywhere. The linked catalogue is only constructed here and reads
    // its file when first asked something, so two catalogues that name each other do not load in a
    // circle.
    if (!v5r::IsUrl(path_)) return std::make_shared<Archive>(path, false);
    const std::string origin = UrlOrigin(path);
    // An empty origin is refused by itself, as compared with another empty one it would pass for
    // equal.
    if (origin.empty() || origin != UrlOrigin(path_)) {
        refusedCatalogues_.push_back(RequestedUrl(path));
        return nullptr;
    }
    return std::make_shared<Archive>(path, false);
}

// Section headers are matched exactly, letter case included. An unknown section matches no branch;
// its lines are then taken as headers in turn, match nothing either, and are passed over.
void Archive::ReadBody(std::istream& in) {
    std::string line;
    const auto next = [&in, &line] {
        ReadRecordLine(in, line);
        return line;
    };
    const auto upperNext = [&] { return v5r::AsciiUpperCopy(next()); };
    while (ReadRecordLine(in, line)) {
        // The header needs a string of its own, because next() writes the following lines into
        // line.
        const std::string header = std::move(line);
        // A section without content leaves its setting alone; reading on would take the next
        // section's header for its value.
        if (!NextIsRecord(in)) continue;
        if (header == "** Books **") {
            ReadBooks(in);
        } else if (header == "** Index4.0 **") {
            ReadIndexes(in);
        } else if (header == "** Official2 **") {
            // Compared in capitals, so that the "true" that WriteFile writes reads back; other
            // text means false.
            official_ = upperNext() == "TRUE";
        } else if (header == "** Protocol2 **") {
            onlineProtocol_ = upperNext() == "WAN";
            protocolGiven_ = true;
        } else if (header == "** Parent Archive **") {
            parent_ = LinkedCatalogue(next());
        } else if (header == "** Historical Archive **") {
            historical_ = LinkedCatalogue(next());
        } else if (header == "** Name **") {
            name_ = next();
            if (shortcutName_.empty()) shortcutName_ = name_;
        } else if (header == "** Shortcut **") {
            ReadShortcut(in);
        } else if (header == "** Detail **") {
            pageViewLog_ = upperNext() == "ON";
            if (NextIsRecord(in)) logHost_ = next();
        } else if (header == "** NextAutoBookCode **") {
            nextAutoBookCode_ = next();
        } else if (header == "** DefaultBookCode **") {
            defaultBookCode_ = next();
        } else if (header == "** DefaultBook **") {
            defaultBookName_ = next();
        } else if (header == "** DeliveryMethod **") {
            deliveryMethod_ = next();
        } else if (header == "** URL Wrapping **") {
            // Wrapping is on by default, so only "OFF" changes it. The base address may follow
            // either value.
            if (upperNext() == "OFF") urlWrapping_ = false;
            if (NextIsRecord(in)) wrapperBase_ = next();
        }
    }
}

// Starts a walk that NextBook continues. The cursor belongs to the catalogue, not to the caller,
// so a second walk begun inside the first one moves it back to the start.
Book* Archive::FirstBook() {
    EnsureLoaded();
    bookCursor_ = 0;
    return books_.empty() ? nullptr : books_.front().get();
}

Book* Archive::NextBook() {
    // With two books the cursor goes from 0 to 1, then to 2, which ends the walk. The first test
    // stops it from growing further, so more calls go on returning null.
    if (bookCursor_ >= books_.size() || ++bookCursor_ >= books_.size()) return nullptr;
    return books_[bookCursor_].get();
}

CatalogueIndexLine* Archive::FirstIndex() {
    EnsureLoaded();
    indexCursor_ = 0;
    return indexes_.empty() ? nullptr : indexes_.front().get();
}

// Indexes have a cursor of their own, so this walk can run inside a walk over the books.
CatalogueIndexLine* Archive::NextIndex() {
    if (indexCursor_ >= indexes_.size() || ++indexCursor_ >= indexes_.size()) return nullptr;
    return indexes_[indexCursor_].get();
}

bool Archive::FindInIndexes(std::int32_t roleId, const std::string& key,
                            PageLocation& location) {
    EnsureLoaded();
    for (const std::unique_ptr<CatalogueIndexLine>& index : indexes_) {
        if (index->GetRoleId() == roleId) return index->FindFirst(key, location);
    }
    return false;
}

std::size_t Archive::GetBookCount() {
    EnsureLoaded();
    return books_.size();
}

// A bad index throws std::out_of_range here, while TakeBook answers null. The list keeps
// ownership, and positions shift when a book before this one is taken out.
Book* Archive::GetBook(std::size_t index) {
    EnsureLoaded();
    return books_.at(index).get();
}

// The year -1 matches every year, and the first match in list order wins. A miss returns 0, which
// is also the position of the first book, so only found tells them apart.
std::size_t Archive::FindBookByCode(const std::string& code, std::int32_t year, bool& found) {
    EnsureLoaded();
    for (std::size_t i = 0; i < books_.size(); ++i) {
        if (books_[i]->GetCode() == code && (year == -1 || books_[i]->GetYear() == year)) {
            found = true;
            return i;
        }
    }
    found = false;
    return 0;
}

// The text is a case-sensitive beginning of the title: "Ber" finds "Berlin". An empty text would
// match the first book, which is why GetDefaultBook tests for one before calling.
std::size_t Archive::FindBookByName(const std::string& text, bool& found) {
    EnsureLoaded();
    for (std::size_t i = 0; i < books_.size(); ++i) {
        if (books_[i]->GetTitle().starts_with(text)) {
            found = true;
            return i;
        }
    }
    found = false;
    return 0;
}

Book* Archive::GetDefaultBook() {
    EnsureLoaded();
    bool found = false;
    std::size_t index = 0;
    // A set code decides alone: the name is tried only when there is no code, not when the code
    // finds nothing.
    if (!defaultBookCode_.empty()) {
        index = FindBookByCode(defaultBookCode_, -1, found);
    } else if (!defaultBookName_.empty()) {
        index = FindBookByName(defaultBookName_, found);
    }
    return found ? books_[index].get() : nullptr;
}

void Archive::AddBook(std::unique_ptr<Book> book) {
    // Loading must come first, because a later load would clear the list and lose the added book.
    EnsureLoaded();
    book->SetCatalogueFolder(folder_);
    books_.push_back(std::move(book));
}

void Archive::RemoveBook(std::size_t index) {
    EnsureLoaded();
    books_.at(index)->DeleteFiles();
    books_.erase(books_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::unique_ptr<Book> Archive::TakeBook(std::size_t index) {
    EnsureLoaded();
    if (index >= books_.size()) return nullptr;
    // The pointer is moved out before the erase, which would otherwise destroy the book.
    std::unique_ptr<Book> book = std::move(books_[index]);
    books_.erase(books_.begin() + static_cast<std::ptrdiff_t>(index));
    return book;
}

bool Archive::IsOfficial() {
    EnsureLoaded();
    return official_;
}

// Without a main catalogue the answer is false. With one, the question may read its file and so
// can throw.
bool Archive::IsMainArchiveOfficial() {
    Archive* main = mainArchive.load();
    return main && main->IsOfficial();
}

bool Archive::IsOnline() {
    EnsureLoaded();
    // A stated protocol decides and the official flag only fills the gap: official without a
    // protocol section is online, official with "LAN" is not, and "WAN" is online whether official
    // or not.
    return onlineProtocol_ || (official_ && !protocolGiven_);
}

bool Archive::IsNewerAppRequired(const v5r::Version& appVersion) {
    EnsureLoaded();
    return minimumAppVersion_ > appVersion;
}

std::shared_ptr<Archive> Archive::GetParentArchive() {
    EnsureLoaded();
    return parent_;
}

std::shared_ptr<Archive> Archive::GetHistoricalArchive() {
    EnsureLoaded();
    return historical_;
}

const std::vector<std::string>& Archive::GetRefusedCatalogues() {
    EnsureLoaded();
    return refusedCatalogues_;
}

bool Archive::HasShortcut() {
    EnsureLoaded();
    return shortcut_;
}

std::string Archive::GetShortcutName() {
    EnsureLoaded();
    return shortcutName_;
}

std::string Archive::GetShortcutTarget() {
    EnsureLoaded();
    return shortcutTarget_;
}

bool Archive::IsPageViewLogOn() {
    EnsureLoaded();
    return pageViewLog_;
}

std::string Archive::GetPageViewLogHost() {
    EnsureLoaded();
    return logHost_;
}

bool Archive::IsUrlWrapping() {
    EnsureLoaded();
    return urlWrapping_;
}

std::string Archive::GetUrlWrapperBase() {
    EnsureLoaded();
    return wrapperBase_;
}

std::string Archive::GetDeliveryMethod() {
    EnsureLoaded();
    return deliveryMethod_;
}

std::string Archive::GetDisplayName() {
    EnsureLoaded();
    return name_;
}

std::string Archive::GetNextAutoBookCode() {
    EnsureLoaded();
    return nextAutoBookCode_;
}

v5r::Version Archive::GetMinimumAppVersion() {
    EnsureLoaded();
    return minimumAppVersion_;
}

v5r::Version Archive::GetFileVersion() {
    EnsureLoaded();
    return fileVersion_;
}

// Runs before Save changes a path or writes a file, so that a text that would break the line
// format stops the save early. Book folders are checked in the form in which WriteFile puts them
// down.
void Archive::CheckTexts() const {
    CheckRecordText(name_, "Archive::Save(). Catalogue name", false);
    for (const auto& book : books_) {
        CheckRecordText(book->GetTitle(), "Archive::Save(). Book name", false, false);
        CheckRecordText(FolderName(*book, folder_), "Archive::Save(). Book folder", false);
    }
    for (const auto& index : indexes_) {
        CheckRecordText(index->GetName(), "Archive::Save(). Index name", true);
        CheckRecordText(index->GetWrittenFileName(), "Archive::Save(). Index file", true);
    }
    if (parent_)
        CheckRecordText(parent_->GetFilePath(), "Archive::Save(). Parent catalogue", false);
    for (const std::string* text :
         {&defaultBookCode_, &logHost_, &deliveryMethod_, &wrapperBase_, &nextAutoBookCode_}) {
        CheckRecordText(*text, "Archive::Save(). Setting", false);
    }
}

bool Archive::SaveBooks(const v5r::Version& version) {
    for (auto& book : books_) {
        if (FolderName(*book, folder_).empty()) {
            // With the code "AAAAAA" the new folder ends in "AAAAAA00" and the next code becomes
            // "AAAAAB". The code moves on only after the book is saved, so a failed save does not
            // use it up.
            const std::string folder = folder_ + nextAutoBookCode_ + "00";
            if (!book->Save(version, folder)) return false;
            book->SetCatalogueFolder(folder_);
            IncrementCode(nextAutoBookCode_);
        } else if (!book->Save(version)) {
            return false;
        }
    }
    return true;
}

void Archive::WriteFile(AtomicTextFile& file, const v5r::Version& version) {
    const auto section = [&file](const char* header, const std::string& text) {
        file.WriteLine(header);
        file.WriteLine(text);
    };
    // ReadHeader takes the first three of these five lines. ReadBody passes over the two blank
    // ones, as they match no section.
    file.WriteLine(VersionText(version));
    file.WriteLine("");
    file.WriteLine(VersionText(version));
    file.WriteLine("");
    file.WriteLine("");
    section("** Name **", name_);
    file.WriteLine("** Books **");
    for (const auto& book : books_) {
        file.WriteLine(book->GetTitle());
        file.WriteLine(FolderName(*book, folder_));
    }
    if (!defaultBookCode_.empty()) section("** DefaultBookCode **", defaultBookCode_);
    if (parent_) section("** Parent Archive **", parent_->GetFilePath());
    if (pageViewLog_) {
        section("** Detail **", "ON");
        if (!logHost_.empty()) file.WriteLine(logHost_);
    }
    if (!deliveryMethod_.empty()) section("** DeliveryMethod **", deliveryMethod_);
    if (official_) section("** Official2 **", "true");
    if (onlineProtocol_ && protocolGiven_) section("** Protocol2 **", "WAN");
    if (!urlWrapping_) {
        section("** URL Wrapping **", "OFF");
        if (!wrapperBase_.empty()) file.WriteLine(wrapperBase_);
    } else if (!wrapperBase_.empty()) {
        section("** URL Wrapping **", "ON");
        file.WriteLine(wrapperBase_);
    }
    if (!indexes_.empty()) {
        file.WriteLine("** Index4.0 **");
        for (const auto& index : indexes_) {
            std::ostringstream line;
            index->WriteDescriptor(line);
            file.WriteLine(line.str());
        }
    }
    // A new catalogue starts with "AAAAAA", so leaving the section out reads back as the same
    // code.
    if (nextAutoBookCode_ != "AAAAAA") section("** NextAutoBookCode **", nextAutoBookCode_);
}

bool Archive::Save(const v5r::Version& version, const std::string& folder) {
    // Nothing was read, so nothing can have changed; the file is not loaded just to be written
    // again.
    if (!loaded_) return true;
    CheckTexts();
    if (!folder.empty()) {
        const std::size_t p = LastSeparatorOf(folder);
        // The separator follows the style of the given folder. A folder with none, or whose last
        // one is the ':' of a drive, gets '/'.
        const char separator = p == std::string::npos || folder[p] == ':' ? '/' : folder[p];
        // An existing catalogue file keeps its name's case, so no second file shadows it.
        const std::string end = folder.back() == separator ? "" : std::string(1, separator);
        SetPath(v5r::ResolvePathNoCase(folder + end + "_BKSINST.KVA"));
    } else if (path_.empty()) {
        return false;
    }
    // The test follows SetPath, so that a folder that is itself a URL is refused too, before a
    // folder is made.
    if (v5r::IsUrl(path_)) return false;
    std::error_code error;
    // The error is not looked at: a folder that could not be made shows when the files in it
    // cannot be opened.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    minimumAppVersion_ = version;
    fileVersion_ = version;
    // The books come before the catalogue, because saving them may use up codes and WriteFile must
    // write the code that comes after them.
    if (!SaveBooks(version)) return false;
    // Normalizing changes the text in place, so it works on a copy and path_ keeps the form it was
    // given in.
    std::string target = path_;
    v5r::NormalizeUrl(target);
    AtomicTextFile file(target);
    if (!file.IsOpen()) return false;
    WriteFile(file, version);
    // Only this call replaces the old catalogue file; the returns before it leave that file as it
    // was.
    return file.Commit();
}

}  // namespace Kv
