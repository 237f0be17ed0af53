#pragma once
// The book-wide pictures and settings of a book file besides its sections: the global banners
// and logos, the cover, the brochure insert, the brand image and text, and the databases
// named by the book. BookImageRecords reads and writes them; a book holds one set.

#include <memory>
#include <string>
#include <vector>

#include "book/sections/Banner.h"
#include "book/sections/BookDatabase.h"
#include "book/sections/Image.h"

namespace Kv {

class BookImages {
public:
    // A database of the book: a "** Database **" line's name and schema file, or the lines of
    // a "** SectionDB **" record, and the database made from them (null when the database
    // layer is not installed or the lines make none).
    struct Database {
        std::string name;
        std::string folder;
        std::string schemaFile;
        std::vector<std::string> sectionLines;
        std::shared_ptr<BookDatabase> database;
    };

    std::vector<Banner> globalBanners;
    std::vector<Banner> logos;
    // Given as a picture ("** Cover **") or as a one-page PDF ("** CoverKVP **").
    std::shared_ptr<Image> cover;
    std::shared_ptr<Image> brochureInsert;
    std::shared_ptr<Image> brandImage;
    std::string brandText;
    std::vector<Database> databases;
};

}  // namespace Kv
