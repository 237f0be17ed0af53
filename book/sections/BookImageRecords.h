#pragma once
// The book file's records of global banners ("** GlobalBanners **" and the older
// "** Banners **" blocks), logos, cover, brochure insert, brand and databases, read into the
// book's BookImages and written back; "** Database **" and "** SectionDB **" records become
// the book's power-search databases through the installed database makers. Image files are
// relative to the book folder; a file that would lie outside it makes nothing and leaves a
// load message on the book. Banners and logos are GIF images, made smaller on a small screen
// when the book's image fit mode asks for it; the cover is a GIF, BMP or PDF image, the
// brochure insert a PDF and the brand a BMP.

#include <istream>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "book/sections/Banner.h"
#include "book/sections/BookImages.h"
#include "support/core/FieldList.h"
#include "support/core/TempFile.h"

namespace Kv {

class AtomicTextFile;
class Book;

class BookImageRecords {
public:
    // Reads the record that the header opens; false when the header is none of these.
    static bool Read(const std::string& header, std::istream& in, Book& book);
    // Writes the book's records. Throws V5R_EXCEPTION for a text that would not read back.
    static void Write(Book& book, AtomicTextFile& file);

    // The HTML page that the banners of one list of banner lines share; none without a
    // platform factory (each banner then makes its own when it is shown).
    static std::shared_ptr<v5r::TempFile> NewHtmlPage();
    // The banner of a banner line, its image chosen and sized for the screen; none, with a
    // load message on the book, when its file would lie outside the book folder.
    static std::optional<Banner> BannerOfLine(const v5r::FieldList& fields, Book& book,
                                              std::int32_t seconds,
                                              const std::shared_ptr<v5r::TempFile>& htmlPage);
    // The line that writes the banner back whole, alternative file, group and top mark included.
    // Throws V5R_EXCEPTION for a field that would not read back.
    static std::string BannerLine(const Banner& banner);

private:
    static BookImages& ImagesOf(Book& book);
    static void ReadGlobalBanners(std::istream& in, Book& book);
    static void ReadBannerBlocks(std::istream& in, Book& book);
    static void ReadLogos(std::istream& in, Book& book);
    static void ReadBrand(std::istream& in, Book& book);
    static void ReadDatabase(std::istream& in, Book& book);
    static void ReadSectionDatabase(std::istream& in, Book& book);
    static void WriteSectionDatabase(const BookImages::Database& database, AtomicTextFile& file);
    static void AddBannerLine(const v5r::FieldList& fields, Book& book,
                              const std::shared_ptr<v5r::TempFile>& htmlPage);
};

}  // namespace Kv
