/*
 * Turns the book file's image, banner, logo, brand and database records into the BookImages of a
 * book, and writes them back. Read picks a reader by the header line; the reader takes lines up to
 * the next header, resolves each image file inside the book folder and builds an image sized for
 * the screen. Banners and logos also keep the file names they were read with, and Write uses
 * those, so a book saved on a small screen does not lose its main pictures. Write checks texts
 * before writing them, because a stray separator or line break would change how the file reads
 * back.
 */
#include "book/sections/BookImageRecords.h"

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>

#include "book/AtomicTextFile.h"
#include "book/Book.h"
#include "book/BookPaths.h"
#include "book/TextRecords.h"
#include "book/sections/BookImages.h"
#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/ImagePDF.h"
#include "support/core/Ascii.h"
#include "support/core/MachineInfo.h"
#include "support/core/NumberText.h"
#include "support/online/Factory.h"

namespace Kv {

namespace {

constexpr const char* kReadContext = "Kv::Book::ReadBookFile(). ";
// Banners in the three-line blocks carry no display time and get this one.
constexpr std::int32_t kOldBannerSeconds = 20;

// A field missing at the end of a line reads as empty, so shorter lines are accepted.
std::string Field(const v5r::FieldList& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

// At the end of the stream the result is empty, as ReadRecordLine clears the line before it reads.
std::string NextLine(std::istream& in) {
    std::string line;
    ReadRecordLine(in, line);
    return line;
}

// The full path of an image file of the book; false, with a load message, for a file that
// would lie outside the book folder.
bool FullPath(Book& book, const std::string& file, std::string& out) {
    // The book folder is the base of the path, and the resolver decides whether the file stays
    // inside it.
    if (ResolveInsideFolder(book.GetFolder() + book.GetSeparator(), file, out)) return true;
    book.AddLoadMessage(std::string(kReadContext) + "File outside the book folder: \"" + file +
                        "\"");
    return false;
}

// A screen narrower than this, with the image fit mode "SHRINK", shows banners and logos smaller.
constexpr int kFullScreenWidth = 1024;
// Pixels: the width of a banner and the height of a logo on a full-size screen.
constexpr std::int32_t kBannerWidth = 234;
constexpr std::int32_t kLogoHeight = 60;
constexpr double kSmallScreenFactor = 0.75;

// Without a platform factory the Windows machine information is asked directly.
int ScreenWidth() {
    v5r::Factory* factory = v5r::Factory::Instance();
    const std::unique_ptr<v5r::MachineInfo> info =
        factory ? factory->CreateMachineInfo() : std::make_unique<v5r::MachineInfo_for_Windows>();
    return info->GetScreenSize().width;
}

bool IsSmallScreen(const Book& book) {
    // The screen is only queried when the book asks for shrinking.
    return book.GetImageFitMode() == "SHRINK" && ScreenWidth() < kFullScreenWidth;
}

// The HTML page shared by the banners of one list; without a platform factory each banner
// makes its own when it is shown.
std::shared_ptr<v5r::TempFile> SharedHtmlPage() {
    v5r::Factory* factory = v5r::Factory::Instance();
    if (!factory) return nullptr;
    return factory->CreateTempFile("", ".html");
}

// How a banner or logo image is shown: either a display size (-1 for the picture's own) or,
// when factor is above 0, the picture's size scaled by it.
struct GifSize {
    std::int32_t width = -1;
    std::int32_t height = -1;
    double factor = 0;
};

// A factor above 0 selects the scaling constructor, and the width and height in size are then
// ignored.
std::shared_ptr<ImageGIF> LinkedGif(Book& book, const std::string& path, const std::string& file,
                                    const std::string& link,
                                    const std::shared_ptr<v5r::TempFile>& htmlPage,
                                    const GifSize& size) {
    if (size.factor > 0) {
        return std::make_shared<ImageGIF>(path, file, link, book.GetBannerBackground(),
                                          book.GetWrapLinks(), htmlPage, size.factor);
    }
    return std::make_shared<ImageGIF>(path, file, link, book.GetBannerBackground(),
                                      book.GetWrapLinks(), htmlPage, size.width, size.height);
}

// The scaled picture, or, when it would come out wider than a banner, the picture at the
// banner's width.
std::shared_ptr<Image> ScaledBanner(Book& book, const std::string& path, const std::string& file,
                                    const std::string& link,
                                    const std::shared_ptr<v5r::TempFile>& htmlPage) {
    std::shared_ptr<ImageGIF> scaled =
        LinkedGif(book, path, file, link, htmlPage, {-1, -1, kSmallScreenFactor});
    // A picture 313 wide scales to 234.75, cut to 234, and is kept; one 400 wide scales to 300 and
    // is made again at width 234 with its own pixel height.
    if (std::trunc(scaled->GetPixelWidth() * kSmallScreenFactor) <= kBannerWidth) return scaled;
    return LinkedGif(book, path, file, link, htmlPage, {kBannerWidth, scaled->GetPixelHeight(), 0});
}

// The image of a banner line; the alternative file, when given, is the one a small screen shows.
std::shared_ptr<Image> BannerImage(Book& book, const BannerFiles& files,
                                   const std::string& link,
                                   const std::shared_ptr<v5r::TempFile>& htmlPage) {
    const bool small = IsSmallScreen(book);
    // Without an alternative file, a small screen falls back to the main file.
    const bool alternative = small && !files.alternative.empty();
    const std::string& file = alternative ? files.alternative : files.file;
    std::string path;
    if (!FullPath(book, file, path)) return nullptr;
    // The alternative is shown at its own size, with no scaling.
    if (alternative) return LinkedGif(book, path, file, link, htmlPage, {});
    if (small) return ScaledBanner(book, path, file, link, htmlPage);
    return LinkedGif(book, path, file, link, htmlPage, {kBannerWidth, -1, 0});
}

// The image of a logo line; each logo makes its own HTML page.
std::shared_ptr<Image> LogoImage(Book& book, const BannerFiles& files,
                                 const std::string& link) {
    const bool small = IsSmallScreen(book);
    const bool alternative = small && !files.alternative.empty();
    const std::string& file = alternative ? files.alternative : files.file;
    std::string path;
    if (!FullPath(book, file, path)) return nullptr;
    GifSize size{-1, kLogoHeight, 0};
    // On a small screen the alternative keeps its own size and the main file is scaled by 0.75;
    // otherwise a logo is 60 high with the width left open.
    if (small) size = alternative ? GifSize{} : GifSize{-1, -1, kSmallScreenFactor};
    return LinkedGif(book, path, file, link, nullptr, size);
}

// The text after the first '.' of the file name, upper-cased.
std::string ExtensionAfterFirstDot(const std::string& file) {
    const std::size_t slash = file.find_last_of("/\\");
    // The search starts after the last slash, so a dot in a folder name does not count:
    // "img.1/cover.gif" gives "GIF".
    const std::size_t dot = file.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? std::string() : v5r::AsciiUpperCopy(file.substr(dot + 1));
}

std::shared_ptr<Image> CoverImage(Book& book, const std::string& file) {
    std::string path;
    if (!FullPath(book, file, path)) return nullptr;
    const std::string extension = ExtensionAfterFirstDot(file);
    // Whatever is not named as one of these two is taken for a bitmap.
    if (extension == "GIF" || extension == "KVG") return std::make_shared<ImageGIF>(path, file);
    return std::make_shared<ImageBMP>(path, file);
}

// For records whose header alone fixes the image class. Null when the file lies outside the book
// folder; FullPath has then left a load message.
template <class Kind>
std::shared_ptr<Image> PlainImage(Book& book, const std::string& file) {
    std::string path;
    if (!FullPath(book, file, path)) return nullptr;
    return std::make_shared<Kind>(path, file);
}

// For a text that becomes one '|'-separated field. It may be empty.
void CheckField(const std::string& text) {
    CheckRecordText(text, "Kv::Book::WriteBanners(). Field", true);
}

}  // namespace

// Makes the book's image set on first need, so a book without such records keeps none and Write
// skips it.
BookImages& BookImageRecords::ImagesOf(Book& book) {
    if (!book.PeekImages()) book.SetImages(std::make_shared<BookImages>());
    return *book.PeekImages();
}

// False means that the header is not one of these records; no line has been read from the stream
// then, so the caller can still handle it.
bool BookImageRecords::Read(const std::string& header, std::istream& in, Book& book) {
    if (header == "** GlobalBanners **") {
        ReadGlobalBanners(in, book);
    } else if (header == "** Banners **") {
        ReadBannerBlocks(in, book);
    } else if (header == "** Logo **") {
        ReadLogos(in, book);
    } else if (header == "** Cover **") {
        // A later cover record of either kind replaces an earlier one, and a refused file leaves
        // no cover.
        ImagesOf(book).cover = CoverImage(book, NextLine(in));
    } else if (header == "** CoverKVP **") {
        ImagesOf(book).cover = PlainImage<ImagePDF>(book, NextLine(in));
    } else if (header == "** BrochureInsert **") {
        ImagesOf(book).brochureInsert = PlainImage<ImagePDF>(book, NextLine(in));
    } else if (header == "** BrandInfo **") {
        ReadBrand(in, book);
    } else if (header == "** Database **") {
        ReadDatabase(in, book);
    } else if (header == "** SectionDB **") {
        ReadSectionDatabase(in, book);
    } else {
        return false;
    }
    return true;
}

void BookImageRecords::ReadGlobalBanners(std::istream& in, Book& book) {
    // Replaces banners read before, also those of a "** Banners **" section, whereas logos add up.
    ImagesOf(book).globalBanners.clear();
    const std::shared_ptr<v5r::TempFile> htmlPage = SharedHtmlPage();
    std::string line;
    // The peek comes first, so the header of the next section stays in the stream for the caller.
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        if (line.empty()) continue;
        const v5r::FieldList fields(line, "|");
        const std::string kind = v5r::AsciiUpperCopy(Field(fields, 0));
        // Lines of another kind are skipped without a message.
        if (kind == "GENERAL" || kind == "BANNER") AddBannerLine(fields, book, htmlPage);
    }
}

void BookImageRecords::AddBannerLine(const v5r::FieldList& fields, Book& book,
                                     const std::shared_ptr<v5r::TempFile>& htmlPage) {
    std::optional<Banner> banner =
        BannerOfLine(fields, book, v5r::ParseLeadingInt(Field(fields, 4)), htmlPage);
    if (banner) ImagesOf(book).globalBanners.push_back(std::move(*banner));
}

std::shared_ptr<v5r::TempFile> BookImageRecords::NewHtmlPage() { return SharedHtmlPage(); }

// The fields are kind, name, file, link, seconds, alternative file, group and top mark.
// "General|Sale|a.gif|L1|15|b.gif|x|top" gives the banner "Sale" with group "X" and number 1. The
// seconds come from the caller, and there is no banner when the file is refused.
std::optional<Banner> BookImageRecords::BannerOfLine(
    const v5r::FieldList& fields, Book& book, std::int32_t seconds,
    const std::shared_ptr<v5r::TempFile>& htmlPage) {
    const std::string link = Field(fields, 3);
    BannerFiles files{Field(fields, 2), Field(fields, 5)};
    std::shared_ptr<Image> image = BannerImage(book, files, link, htmlPage);
    if (!image) return std::nullopt;
    const bool top = v5r::AsciiUpperCopy(Field(fields, 7)) == "TOP";
    // The group is upper-cased because BannerMgr compares it with the page's group in upper case.
    Banner banner(Field(fields, 1), std::move(image), link, seconds,
                  v5r::AsciiUpperCopy(Field(fields, 6)), top ? 1 : 0);
    // Both names are kept whichever file is shown, for BannerLine to write.
    banner.SetWrittenFiles(std::move(files));
    return banner;
}

// The counterpart of BannerOfLine, with the fields in the same order. Each field is checked by
// itself before the joining, since a '|' inside one would shift those after it.
std::string BookImageRecords::BannerLine(const Banner& banner) {
    const BannerFiles files = banner.GetWrittenFiles();
    for (const std::string& field :
         {banner.GetName(), files.file, banner.GetLink(), files.alternative, banner.GetGroup()}) {
        CheckField(field);
    }
    // The alternative picture, the group and the top mark are written too, so that a saved
    // book reads back whole.
    return "General|" + banner.GetName() + "|" + files.file + "|" + banner.GetLink() + "|" +
           std::to_string(banner.GetDisplaySeconds()) + "|" + files.alternative + "|" +
           banner.GetGroup() + "|" + (banner.GetNumber() ? "TOP" : "");
}

// Reads the three-line form: name, file and link on a line each, ended by an empty name or the
// next header. Write knows only the one-line form, so such banners are saved under "**
// GlobalBanners **" with their 20 seconds.
void BookImageRecords::ReadBannerBlocks(std::istream& in, Book& book) {
    ImagesOf(book).globalBanners.clear();
    const std::shared_ptr<v5r::TempFile> htmlPage = SharedHtmlPage();
    while (NextIsRecord(in)) {
        const std::string name = NextLine(in);
        if (name.empty()) return;
        const std::string file = NextLine(in);
        // All three lines are read before the image is made, so a refused file skips its whole
        // block and the next one starts at its name.
        const std::string link = NextLine(in);
        BannerFiles files{file, ""};
        std::shared_ptr<Image> image = BannerImage(book, files, link, htmlPage);
        if (!image) continue;
        Banner banner(name, std::move(image), link, kOldBannerSeconds, "", 0);
        banner.SetWrittenFiles(std::move(files));
        ImagesOf(book).globalBanners.push_back(std::move(banner));
    }
}

void BookImageRecords::ReadLogos(std::istream& in, Book& book) {
    // Makes the image set even when the section turns out to hold no logo.
    ImagesOf(book);
    std::string line;
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        if (line.empty()) continue;
        const v5r::FieldList fields(line, "|");
        const std::string link = Field(fields, 1);
        // A logo line is file, link and alternative file.
        BannerFiles files{Field(fields, 0), Field(fields, 2)};
        std::shared_ptr<Image> image = LogoImage(book, files, link);
        if (!image) continue;
        // The name "logo" makes the Banner constructor mark the image as a logo.
        Banner logo("logo", std::move(image), link, 0, "", 0);
        logo.SetWrittenFiles(std::move(files));
        ImagesOf(book).logos.push_back(std::move(logo));
    }
}

void BookImageRecords::ReadBrand(std::istream& in, Book& book) {
    const v5r::FieldList fields(NextLine(in), "|");
    BookImages& images = ImagesOf(book);
    // Stored before the image is looked at, so a brand of text alone is kept.
    images.brandText = Field(fields, 1);
    if (Field(fields, 0).empty()) return;
    // A refused file leaves the brand image as it was.
    if (auto image = PlainImage<ImageBMP>(book, Field(fields, 0))) images.brandImage = image;
}

void BookImageRecords::ReadDatabase(std::istream& in, Book& book) {
    const v5r::FieldList fields(NextLine(in), "|");
    // A record that names no schema file is dropped.
    if (Field(fields, 1).empty()) return;
    BookImages::Database database{Field(fields, 0), book.GetFolder(), Field(fields, 1), {}, {}};
    // May be null without an installed maker; the record is stored all the same, so that it is
    // written back.
    database.database =
        BookDatabase::MakeFromSchema(database.name, database.folder, database.schemaFile);
    ImagesOf(book).databases.push_back(std::move(database));
}

void BookImageRecords::ReadSectionDatabase(std::istream& in, Book& book) {
    BookImages::Database database;
    database.folder = book.GetFolder();
    std::string line;
    std::string text;
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        // Kept line by line for writing back, while the joined text serves the maker.
        database.sectionLines.push_back(line);
        text += line + "\n";
    }
    if (database.sectionLines.empty()) return;
    database.name = Field(v5r::FieldList(database.sectionLines.front(), "|"), 0);
    // The maker reads from a stream of its own, so it cannot run on into the next section of the
    // book file.
    std::istringstream lines(text);
    database.database = BookDatabase::MakeFromSection(lines, database.folder);
    ImagesOf(book).databases.push_back(std::move(database));
}

// Writes each header only when there is something to put under it, and nothing for a book without
// an image set. Throws when a text could not be read back.
void BookImageRecords::Write(Book& book, AtomicTextFile& file) {
    const std::shared_ptr<BookImages> images = book.PeekImages();
    if (!images) return;
    if (!images->globalBanners.empty()) file.WriteLine("** GlobalBanners **");
    for (const Banner& banner : images->globalBanners) file.WriteLine(BannerLine(banner));
    if (!images->logos.empty()) file.WriteLine("** Logo **");
    for (const Banner& logo : images->logos) {
        const BannerFiles files = logo.GetWrittenFiles();
        for (const std::string& field : {files.file, logo.GetLink(), files.alternative}) {
            CheckField(field);
        }
        // The third field is left out when empty: "a.gif|L1", but "a.gif|L1|b.gif" with an
        // alternative.
        const std::string alternative = files.alternative.empty() ? "" : "|" + files.alternative;
        file.WriteLine(files.file + "|" + logo.GetLink() + alternative);
    }
    const auto single = [&file](const char* header, const std::string& line) {
        // Checked before the header is written, so a refused text leaves no header without its
        // record.
        CheckRecordText(line, "Kv::Book::WriteBanners(). Record", false);
        file.WriteLine(header);
        file.WriteLine(line);
    };
    if (images->cover) {
        // The header must match the image's kind, as Read chooses the image class by it.
        single(images->cover->GetKind() == Image::kPdfCover ? "** CoverKVP **" : "** Cover **",
               images->cover->GetText());
    }
    if (images->brochureInsert) single("** BrochureInsert **", images->brochureInsert->GetText());
    if (images->brandImage || !images->brandText.empty()) {
        const std::string written = images->brandImage ? images->brandImage->GetText() : "";
        // The parts are checked one by one, because the check in single allows a '|' and would not
        // see one inside a part.
        CheckField(written);
        CheckField(images->brandText);
        single("** BrandInfo **", written + "|" + images->brandText);
    }
    for (const BookImages::Database& database : images->databases) {
        // Only databases from a "** SectionDB **" record have section lines; the others are
        // written by name and schema file.
        if (!database.sectionLines.empty()) {
            WriteSectionDatabase(database, file);
            continue;
        }
        CheckField(database.name);
        CheckField(database.schemaFile);
        single("** Database **", database.name + "|" + database.schemaFile);
    }
}

void BookImageRecords::WriteSectionDatabase(const BookImages::Database& database,
                                            AtomicTextFile& file) {
    // The whole record is checked before its first line goes out. A '|' is allowed here, as these
    // are complete lines and not fields.
    for (const std::string& line : database.sectionLines)
        CheckRecordText(line, "Kv::Book::WriteBanners(). Database line", false);
    file.WriteLine("** SectionDB **");
    for (const std::string& line : database.sectionLines) file.WriteLine(line);
}

}  // namespace Kv
