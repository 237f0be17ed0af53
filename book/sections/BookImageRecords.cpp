#include "book/sections/BookImageRecords.h"

#include <memory>

#include "book/AtomicTextFile.h"
#include "book/Book.h"
#include "book/BookPaths.h"
#include "book/TextRecords.h"
#include "book/sections/BookImages.h"
#include "support/core/Ascii.h"
#include "support/core/NumberText.h"

namespace Kv {

namespace {

constexpr const char* kReadContext = "Kv::Book::ReadBookFile(). ";
constexpr std::int32_t kOldBannerSeconds = 20;

std::string Field(const v5r::FieldList& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

std::string NextLine(std::istream& in) {
    std::string line;
    ReadRecordLine(in, line);
    return line;
}

// The full path of an image file of the book; false, with a load message, for a file that
// would lie outside the book folder.
bool FullPath(Book& book, const std::string& file, std::string& out) {
    if (ResolveInside(book.GetFolder() + book.GetSeparator(), file, out)) return true;
    book.AddLoadMessage(std::string(kReadContext) + "File outside the book folder: \"" + file +
                        "\"");
    return false;
}

std::shared_ptr<Image> LinkedImage(Book& book, const std::string& file, const std::string& link) {
    std::string path;
    if (!FullPath(book, file, path)) return nullptr;
    return std::make_shared<Image>(path, file, link, book.GetBannerBackground(),
                                   book.GetWrapLinks());
}

std::shared_ptr<Image> PlainImage(Book& book, const std::string& file, std::int32_t kind) {
    std::string path;
    if (!FullPath(book, file, path)) return nullptr;
    return std::make_shared<Image>(path, file, kind);
}

void CheckField(const std::string& text) {
    CheckRecordText(text, "Kv::Book::WriteBanners(). Field", true);
}

}  // namespace

BookImages& BookImageRecords::ImagesOf(Book& book) {
    if (!book.PeekImages()) book.SetImages(std::make_shared<BookImages>());
    return *book.PeekImages();
}

bool BookImageRecords::Read(const std::string& header, std::istream& in, Book& book) {
    if (header == "** GlobalBanners **") {
        ReadGlobalBanners(in, book);
    } else if (header == "** Banners **") {
        ReadBannerBlocks(in, book);
    } else if (header == "** Logo **") {
        ReadLogos(in, book);
    } else if (header == "** Cover **") {
        ImagesOf(book).cover = PlainImage(book, NextLine(in), Image::kBitmap);
    } else if (header == "** CoverKVP **") {
        ImagesOf(book).cover = PlainImage(book, NextLine(in), Image::kPdfCover);
    } else if (header == "** BrochureInsert **") {
        ImagesOf(book).brochureInsert = PlainImage(book, NextLine(in), Image::kPdfCover);
    } else if (header == "** BrandInfo **") {
        ReadBrand(in, book);
    } else if (header == "** Database **") {
        ReadDatabase(in, book);
    } else {
        return false;
    }
    return true;
}

void BookImageRecords::ReadGlobalBanners(std::istream& in, Book& book) {
    ImagesOf(book);
    std::string line;
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        if (line.empty()) continue;
        const v5r::FieldList fields(line, "|");
        const std::string kind = v5r::AsciiUpperCopy(Field(fields, 0));
        if (kind == "GENERAL" || kind == "BANNER") AddBannerLine(fields, book);
    }
}

void BookImageRecords::AddBannerLine(const v5r::FieldList& fields, Book& book) {
    const std::string link = Field(fields, 3);
    std::shared_ptr<Image> image = LinkedImage(book, Field(fields, 2), link);
    if (!image) return;
    const bool top = v5r::AsciiUpperCopy(Field(fields, 7)) == "TOP";
    ImagesOf(book).globalBanners.emplace_back(Field(fields, 1), std::move(image), link,
                                              v5r::ParseLeadingInt(Field(fields, 4)),
                                              v5r::AsciiUpperCopy(Field(fields, 6)), top ? 1 : 0);
}

void BookImageRecords::ReadBannerBlocks(std::istream& in, Book& book) {
    ImagesOf(book);
    while (NextIsRecord(in)) {
        const std::string name = NextLine(in);
        if (name.empty()) return;
        const std::string file = NextLine(in);
        const std::string link = NextLine(in);
        std::shared_ptr<Image> image = LinkedImage(book, file, link);
        if (!image) continue;
        ImagesOf(book).globalBanners.emplace_back(name, std::move(image), link, kOldBannerSeconds,
                                                  "", 0);
    }
}

void BookImageRecords::ReadLogos(std::istream& in, Book& book) {
    ImagesOf(book);
    std::string line;
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        if (line.empty()) continue;
        const v5r::FieldList fields(line, "|");
        const std::string link = Field(fields, 1);
        std::shared_ptr<Image> image = LinkedImage(book, Field(fields, 0), link);
        if (!image) continue;
        ImagesOf(book).logos.emplace_back("logo", std::move(image), link, 0, "", 0);
    }
}

void BookImageRecords::ReadBrand(std::istream& in, Book& book) {
    const v5r::FieldList fields(NextLine(in), "|");
    BookImages& images = ImagesOf(book);
    images.brandText = Field(fields, 1);
    if (Field(fields, 0).empty()) return;
    if (auto image = PlainImage(book, Field(fields, 0), Image::kBitmap)) images.brandImage = image;
}

void BookImageRecords::ReadDatabase(std::istream& in, Book& book) {
    const v5r::FieldList fields(NextLine(in), "|");
    if (Field(fields, 1).empty()) return;
    ImagesOf(book).databases.push_back({Field(fields, 0), book.GetFolder(), Field(fields, 1)});
}

void BookImageRecords::Write(Book& book, AtomicTextFile& file) {
    const std::shared_ptr<BookImages> images = book.PeekImages();
    if (!images) return;
    if (!images->globalBanners.empty()) file.WriteLine("** GlobalBanners **");
    for (const Banner& banner : images->globalBanners) {
        const std::string written = banner.GetImage() ? banner.GetImage()->GetText() : "";
        for (const std::string& field :
             {banner.GetName(), written, banner.GetLink(), banner.GetGroup()}) {
            CheckField(field);
        }
        // The group and the top mark are written too, so that a saved book reads back whole.
        file.WriteLine("General|" + banner.GetName() + "|" + written + "|" + banner.GetLink() +
                       "|" + std::to_string(banner.GetDisplaySeconds()) + "||" + banner.GetGroup() +
                       "|" + (banner.GetNumber() ? "TOP" : ""));
    }
    if (!images->logos.empty()) file.WriteLine("** Logo **");
    for (const Banner& logo : images->logos) {
        const std::string written = logo.GetImage() ? logo.GetImage()->GetText() : "";
        CheckField(written);
        CheckField(logo.GetLink());
        file.WriteLine(written + "|" + logo.GetLink());
    }
    const auto single = [&file](const char* header, const std::string& line) {
        CheckRecordText(line, "Kv::Book::WriteBanners(). Record", false);
        file.WriteLine(header);
        file.WriteLine(line);
    };
    if (images->cover) {
        single(images->cover->GetKind() == Image::kPdfCover ? "** CoverKVP **" : "** Cover **",
               images->cover->GetText());
    }
    if (images->brochureInsert) single("** BrochureInsert **", images->brochureInsert->GetText());
    if (images->brandImage || !images->brandText.empty()) {
        const std::string written = images->brandImage ? images->brandImage->GetText() : "";
        CheckField(written);
        CheckField(images->brandText);
        single("** BrandInfo **", written + "|" + images->brandText);
    }
    for (const BookImages::Database& database : images->databases) {
        CheckField(database.name);
        CheckField(database.schemaFile);
        single("** Database **", database.name + "|" + database.schemaFile);
    }
}

}  // namespace Kv
