#pragma once
// The book file's records of global banners ("** GlobalBanners **" and the older
// "** Banners **" blocks), logos, cover, brochure insert, brand and databases, read into the
// book's BookImages and written back. Image files are relative to the book folder; a file
// that would lie outside it makes nothing and leaves a load message on the book. Banners and
// logos are GIF images, made smaller on a small screen when the book's image fit mode asks for
// it; the cover is a GIF, BMP or PDF image, the brochure insert a PDF and the brand a BMP.

#include <istream>
#include <memory>
#include <string>

#include "support/core/FieldList.h"
#include "support/core/TempFile.h"

namespace Kv {

class AtomicTextFile;
class Book;
class BookImages;

class BookImageRecords {
public:
    // Reads the record that the header opens; false when the header is none of these.
    static bool Read(const std::string& header, std::istream& in, Book& book);
    // Writes the book's records. Throws V5R_EXCEPTION for a text that would not read back.
    static void Write(Book& book, AtomicTextFile& file);

private:
    static BookImages& ImagesOf(Book& book);
    static void ReadGlobalBanners(std::istream& in, Book& book);
    static void ReadBannerBlocks(std::istream& in, Book& book);
    static void ReadLogos(std::istream& in, Book& book);
    static void ReadBrand(std::istream& in, Book& book);
    static void ReadDatabase(std::istream& in, Book& book);
    static void AddBannerLine(const v5r::FieldList& fields, Book& book,
                              const std::shared_ptr<v5r::TempFile>& htmlPage);
};

}  // namespace Kv
