#pragma once
// The book file's records of global banners ("** GlobalBanners **" and the older
// "** Banners **" blocks), logos, cover, brochure insert, brand and databases, read into the
// book's BookImages and written back. Image files are relative to the book folder; a file
// that would lie outside it makes nothing and leaves a load message on the book.

#include <istream>
#include <string>

#include "support/core/FieldList.h"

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
    static void AddBannerLine(const v5r::FieldList& fields, Book& book);
};

}  // namespace Kv
