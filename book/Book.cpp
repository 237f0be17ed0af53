/*
 * Turns a book folder into a tree of section groups, with a flat list of the sections beside it,
 * read on first use. Many accessors call EnsureLoaded, which runs Load; Load opens the translated
 * or the plain book file, reads the records and empties the book again through Unload when
 * something throws. The tree owns the sections and the list only points to them, so both must
 * change together. Other methods name export folders and delete the book's files after checking
 * where they lie.
 */
#include "book/Book.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "book/AppFileCache.h"
#include "book/BookFactory.h"
#include "book/BookPaths.h"
#include "book/GroupStack.h"
#include "book/IsOutOfDate.h"
#include "book/Preferences.h"
#include "book/SectionRecords.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"
#include "support/core/NumberText.h"
#include "support/core/Paths.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxExportFolder = 255;

// DeleteFiles must reach exactly one level below the catalogue, so separators, ':' and the two dot
// names are ruled out.
bool IsPlainComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

// Counts in letters from the right: "AAAAAZ" becomes "AAAABA", and "ZZZZZZ" wraps round to
// "AAAAAA". An empty code stays empty.
void IncrementCode(std::string& code) {
    for (std::size_t i = code.size(); i-- > 0;) {
        const char next = static_cast<char>(code[i] + 1);
        if (next <= 'Z') {
            code[i] = next;
            return;
        }
        code[i] = 'A';
    }
}

Book::Book(const std::string& title, const std::string& companyCode,
           const v5r::Version& minimumAppVersion)
    : SectionGroup(title),
      loaded_(true),
      minimumAppVersion_(minimumAppVersion),
      companyCode_(companyCode) {
    InitDefaults();
}

// bookCreation_ must be set before the body runs, because InitDefaults reads it to decide whether
// to ask the skin.
Book::Book(const std::string& title, const std::string& path, bool bookCreation)
    : SectionGroup(title), bookCreation_(bookCreation) {
    SetPath(path);
    InitDefaults();
}

Book::~Book() = default;

// The path "/kv/AB05" gives the name "AB05", the file name "/AB05.kvb", the code "AB" and the year
// 5. The file name brings its own separator, so folder_ + fileName_ is the full path. A name of
// fewer than two characters has an empty code.
void Book::SetPath(const std::string& path) {
    folder_ = path;
    const std::size_t p = LastSeparatorOf(path);
    const std::size_t start = p == std::string::npos ? 0 : p + 1;
    name_ = path.substr(start);
    fileName_ = (p == std::string::npos ? std::string() : path.substr(p, 1)) + name_ + ".kvb";
    const std::size_t codeLength = name_.size() >= 2 ? name_.size() - 2 : 0;
    code_ = name_.substr(0, codeLength);
    year_ = v5r::ParseLeadingInt(name_.substr(codeLength));
}

void Book::InitDefaults() {
    selectionColour_ = {255, 0, 0};
    linkStyle_ = 0;
    linkStyleOutsideArticles_ = 0;
    bookType_ = 1;
    nextAutoSectionCode_ = "AAAAAAAA";
    countryCode_ = "us";
    language_ = "ENU";
    // When a book is being created no skin is asked, and the fixed values above stand.
    if (bookCreation_) return;
    std::unique_ptr<SkinMgr> skin = Factory::Instance().CreateSkinMgr();
    bannerBackground_ = skin->GetDefaultColor();
    imageFitMode_ = skin->GetImageFitMode();
    countryCode_ = skin->GetCountryCode();
    // A skin without a country code must not wipe out the default.
    if (countryCode_.empty()) countryCode_ = "us";
}

void Book::EnsureLoaded() {
    if (loaded_) return;
    // Load can throw or return false. The false answer becomes a fault here, so that no accessor
    // goes on with an empty book.
    if (!Load()) throw v5r::FileFault::NotRead(folder_ + fileName_);
}

bool Book::OpenBookFile(V5R_Fstream& stream) {
    std::string language =
        Preferences::HasInstance() ? Preferences::GetInstance().GetLanguage() : "enu";
    v5r::ToAsciiUpper(language);
    // For the book "AB05" and the language "DEU", "AB05DEU.kvb" is tried before "AB05.kvb".
    // language_ changes only when the translated file opens, so it tells which text was taken.
    if (language != "ENU") {
        const std::string translated = folder_ + GetSeparator() + name_ + language + ".kvb";
        stream.open(translated, std::ios::in);
        // A translated file over the ceiling counts as damaged, not as absent, so the plain file
        // does not quietly take its place.
        if (stream.rdbuf()->PastCeiling()) {
            throw v5r::FileFault(translated, v5r::FileFault::Kind::kDamaged);
        }
        if (stream.good()) {
            language_ = language;
            return true;
        }
        stream.check_read(v5r::FileFault(translated, v5r::FileFault::Kind::kUnreadable));
    }
    stream.open(folder_ + fileName_, std::ios::in);
    stream.check_read(v5r::FileFault(folder_ + fileName_, v5r::FileFault::Kind::kUnreadable));
    return stream.good();
}

bool Book::Load() {
    V5R_Fstream stream(1);
    std::unique_ptr<V5R_CacheMgr> cache;
    V5R_CacheMgr* appCache = Kv::AppFileCache::GetFileCacheMgr();
    if (appCache && v5r::Factory::Instance()) {
        cache = v5r::Factory::Instance()->CreateCacheMgr();
        cache->SetDirectory(appCache->Directory().string());
        cache->SetSizeLimit(appCache->SizeLimit());
        cache->SetMode(1);
        stream.rdbuf()->SetCacheMgr(cache.get());
    }
    stream.rdbuf()->SetSizeCeiling(kMaxFileBytes);
    // Whatever reading the records throws is the book file's fault.
    try {
        v5r::ReadFile(
            [&] {
                // Returning here leaves loaded_ false, so Load answers false without an exception.
                if (!OpenBookFile(stream) || !ReadBookFile(stream)) return;
                // Checked once more before loaded_ is set, so that a read that broke off is not
                // taken for a whole book.
                stream.check_read(
                    v5r::FileFault(folder_ + fileName_, v5r::FileFault::Kind::kUnreadable));
                loaded_ = true;
            },
            [this] { return v5r::FileFault::NotRead(folder_ + fileName_); });
    } catch (...) {
        // What was read before the failure is not the book.
        Unload();
        throw;
    }
    stream.close();
    return loaded_;
}

std::shared_ptr<BookImages> Book::GetImages() {
    EnsureLoaded();
    return images_;
}

// Goes in front of the base method so that a walk over the tree loads the book first.
SectionGroup* Book::FirstChild() {
    EnsureLoaded();
    return SectionGroup::FirstChild();
}

// The list points into the tree, so it is emptied together with the children, and section pointers
// handed out earlier must not be used afterwards. With loaded_ false, the next accessor reads the
// file again.
void Book::Unload() {
    DeleteChildren();
    sections_.clear();
    if (const std::shared_ptr<SectionRecords> records = SectionRecords::Installed()) {
        records->Unload(*this);
    } else {
        images_.reset();
    }
    loadMessages_.clear();
    sectionFaults_.clear();
    unreadableRecords_ = false;
    loaded_ = false;
}

// Stops at the first problem, so it adds at most one message. The error code keeps the file system
// calls from throwing; a folder that cannot be examined counts as missing.
bool Book::Validate(std::vector<std::string>& messages) {
    std::error_code error;
    if (!fs::is_directory(folder_, error)) {
        messages.push_back("[51] Book folder missing: " + folder_ + ".");
        return false;
    }
    if (!fs::exists(v5r::ResolvePathNoCase(folder_ + fileName_), error)) {
        messages.push_back("[52] KVB file missing: " + folder_ + fileName_ + ".");
        return false;
    }
    return true;
}

void Book::DeleteFiles() {
    // This throws, so each step below runs only when the tests before it have passed.
    const auto refuse = [this](const char* why) {
        throw V5R_EXCEPTION(std::string("Book::DeleteFiles(). ") + why + ": " + folder_);
    };
    if (v5r::IsUrl(folder_) || v5r::StartsWithNoCase(folder_, "file:"))
        refuse("Not a local folder");
    if (catalogueFolder_.empty()) refuse("No catalogue folder");
    std::string folder = folder_;
    std::string container = catalogueFolder_;
    v5r::NormalizeUrl(folder);
    v5r::NormalizeUrl(container);
    // Without the closing '/', the catalogue "/kv" would also match a book in its neighbour
    // "/kv2/AB05".
    if (!container.ends_with('/')) container += '/';
    // In the catalogue "/kv/" the folder "/kv/AB05" passes, while "/kv/de/AB05" and "/kv/.." are
    // refused.
    if (!folder.starts_with(container) || !IsPlainComponent(folder.substr(container.size()))) {
        refuse("Not a folder of the catalogue");
    }
    std::error_code error;
    // symlink_status looks at the entry itself; the plain status would describe the folder that a
    // link leads to.
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::is_symlink(status)) refuse("A symbolic link");
    // A folder that is already gone is no error; the book is just reset below.
    if (fs::exists(status)) {
        // Comparing texts cannot show links higher up in the path. The canonical forms resolve
        // them, so the parent must be the catalogue folder on the disk as well.
        const fs::path parent = fs::canonical(fs::path(folder).parent_path(), error);
        const fs::path catalogue = fs::canonical(container, error);
        if (error || parent != catalogue) refuse("Not a folder of the catalogue");
        fs::remove_all(folder, error);
        if (error) throw V5R_EXCEPTION("Book::DeleteFiles(). Could not remove: " + folder_);
    }
    // Reached only when the files are gone, so a refusal leaves the loaded book as it was.
    Unload();
    InitDefaults();
}

std::size_t Book::GetSectionCount() {
    EnsureLoaded();
    return sections_.size();
}

SectionGroup* Book::GetSection(std::size_t index) {
    EnsureLoaded();
    return sections_.at(index);
}

SectionGroup* Book::GetDefaultSection() {
    EnsureLoaded();
    // The search runs from the back, so among several default sections the last one wins.
    for (auto at = sections_.rbegin(); at != sections_.rend(); ++at) {
        if ((*at)->IsDefaultSection()) return *at;
    }
    return nullptr;
}

std::size_t Book::FindSectionFor(const std::string& path, SectionGroup& current, bool& found) {
    // Cleared before the load, so it is false even when loading throws. The 0 returned for a miss
    // is also the first section's position, so found must be tested.
    found = false;
    EnsureLoaded();
    const std::string key = current.MakeLinkKey(path);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (!sections_[i]->MatchesLinkKey(key)) continue;
        found = true;
        return i;
    }
    return 0;
}

void Book::RemoveSection(std::size_t index) {
    // An index outside the list gives null and nothing happens. Otherwise the section is destroyed
    // at the end of this statement, after its document is reset.
    if (std::unique_ptr<SectionGroup> section = TakeSection(index)) section->ResetDocument();
}

std::unique_ptr<SectionGroup> Book::TakeSection(std::size_t index) {
    EnsureLoaded();
    if (index >= sections_.size()) return nullptr;
    SectionGroup* section = sections_[index];
    // The erase drops only the pointer in the list; TakeDescendant then takes the section out of
    // the tree and hands over its ownership.
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(index));
    return TakeDescendant(section);
}

bool Book::IsExportOutOfDate(const std::string& file) const {
    return IsOutOfDate(folder_ + fileName_, file, false);
}

void Book::AddSection(std::unique_ptr<SectionGroup> section) {
    // The pointer is noted before the move, which leaves section null.
    sections_.push_back(section.get());
    AddChild(std::move(section));
}

// The list keeps the order of the calls, however deep in the tree the group stack puts the
// section.
SectionGroup* Book::PlaceSection(GroupStack& groups, std::unique_ptr<SectionGroup> section,
                                 const std::string& closers) {
    sections_.push_back(section.get());
    return groups.PlaceSection(std::move(section), closers);
}

// Ignores ASCII letter case. An unknown name gives 0, the same answer as for the first section.
std::size_t Book::FindSectionByName(const std::string& name) {
    EnsureLoaded();
    const std::string wanted = v5r::AsciiUpperCopy(name);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (v5r::AsciiUpperCopy(sections_[i]->GetName()) == wanted) return i;
    }
    return 0;
}

std::int32_t Book::GetLinkStyle() {
    EnsureLoaded();
    return linkStyle_;
}

std::int32_t Book::GetLinkStyleOutsideArticles() {
    EnsureLoaded();
    return linkStyleOutsideArticles_;
}

std::string Book::GetLinkStyleText() {
    switch (GetLinkStyle()) {
        case 1:
            return "INVISIBLE";
        case 2:
            return "UNDERLINE";
        case 3:
            return "BOX";
        // Style 0, the default, and unknown numbers give an empty text.
        default:
            return std::string();
    }
}

std::array<std::uint8_t, 3> Book::GetSelectionRGB() {
    EnsureLoaded();
    return selectionColour_;
}

bool Book::IsNewerAppRequired(const v5r::Version& appVersion) {
    EnsureLoaded();
    return minimumAppVersion_ > appVersion;
}

v5r::Version Book::GetMinimumAppVersion() {
    EnsureLoaded();
    return minimumAppVersion_;
}

std::string Book::GetCompanyCode() {
    EnsureLoaded();
    return companyCode_;
}

std::string Book::GetProductionMode() {
    EnsureLoaded();
    return productionMode_;
}

std::string Book::GetProductionFile2() {
    EnsureLoaded();
    return productionFile2_;
}

std::string Book::GetProductionFile3() {
    EnsureLoaded();
    return productionFile3_;
}

std::string Book::GetProductionFile4() {
    EnsureLoaded();
    return productionFile4_;
}

std::string Book::GetIYPInfo1() {
    EnsureLoaded();
    return iypInfo1_;
}

std::string Book::GetIYPInfo2() {
    EnsureLoaded();
    return iypInfo2_;
}

std::string Book::GetNextAutoSectionCode() {
    EnsureLoaded();
    return nextAutoSectionCode_;
}

void Book::IncrementAutoSectionCode() {
    EnsureLoaded();
    IncrementCode(nextAutoSectionCode_);
}

// The values do not come out in array order: this hands out places 0, 5, 6 and 7, and
// GetFlashLayout2 hands out 3, 4, 1, 2 and 8, which together cover 0 to 8 once each. Neither loads
// the book.
void Book::GetFlashLayout(std::int32_t& a, std::int32_t& b, std::int32_t& c,
                          std::int32_t& d) const {
    a = flashLayout_[0];
    b = flashLayout_[5];
    c = flashLayout_[6];
    d = flashLayout_[7];
}

void Book::GetFlashLayout2(std::int32_t& e, std::int32_t& f, std::int32_t& g, std::int32_t& h,
                           std::int32_t& i) const {
    e = flashLayout_[3];
    f = flashLayout_[4];
    g = flashLayout_[1];
    h = flashLayout_[2];
    i = flashLayout_[8];
}

// Keeps the style of the book's own path, so that names built from it do not mix '/' and '\'.
std::string Book::GetSeparator() const {
    const std::size_t p = LastSeparatorOf(folder_);
    return p == std::string::npos ? std::string("/") : folder_.substr(p, 1);
}

void Book::EnsureTrailingSeparator(std::string& path) const {
    const std::string separator = GetSeparator();
    if (!path.ends_with(separator)) path += separator;
}

// The base "/out", code "AB", year 5 and suffix "_db" give "/out/AB05_db/"; the year is filled up
// to two digits.
std::string Book::ExportFolder(const std::string& base, const char* suffix) {
    std::string folder = base;
    EnsureTrailingSeparator(folder);
    std::string year = std::to_string(year_);
    if (year.size() < 2) year.insert(0, 2 - year.size(), '0');
    folder += code_ + year + suffix;
    // Measured before the closing separator is added and before a folder is made, so a refused
    // name leaves nothing on the disk.
    if (folder.size() > kMaxExportFolder) {
        throw V5R_EXCEPTION("Book::GetExportFolder(). Folder name too long: " + folder);
    }
    EnsureTrailingSeparator(folder);
    std::error_code error;
    // The error is not reported: the name is returned whether or not the folder could be made.
    fs::create_directories(folder, error);
    return folder;
}

std::string Book::GetDbExportFolder(const std::string& base) { return ExportFolder(base, "_db"); }

std::string Book::GetHtmlExportFolder(const std::string& base) { return ExportFolder(base, "htm"); }

// For 7 the result ends in "AB05htm/007/". Only the "htm" folder is created here, not the numbered
// one inside it.
std::string Book::GetHtmlExportFile(const std::string& base, int n) {
    std::string number = std::to_string(n);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return GetHtmlExportFolder(base) + number + GetSeparator();
}

// Here the number is part of the file name: 7 gives "007top_cat.out" in the "_db" folder.
std::string Book::GetTopCategoryFile(const std::string& base, int n) {
    std::string number = std::to_string(n);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return GetDbExportFolder(base) + number + "top_cat.out";
}

}  // namespace Kv
