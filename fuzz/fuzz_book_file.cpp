// The book file reader on arbitrary bytes, then every accessor of what it read.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "book/Book.h"
#include "book/BookFactory.h"
#include "indexes/Libraries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A new book takes its display defaults from the factory the application makes.
    static Kv::Factory_for_Windows factory;
    static const bool started = (Kv::Libraries::Start(), true);
    (void)started;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Kv::Book book("Fuzz", std::string(), v5r::Version());
    // The program answers a book it cannot read with a message: the exceptions that say so
    // are caught as it catches them, anything else ends the run.
    try {
        book.ReadBookFile(in);
    } catch (const std::exception&) {
        return 0;
    }
    (void)book.GetLinkStyleText();
    (void)book.GetLinkStyleOutsideArticles();
    (void)book.GetSelectionRGB();
    (void)book.GetMinimumAppVersion();
    (void)book.GetCompanyCode();
    (void)book.GetProductionFile4();
    (void)book.GetIYPInfo2();
    (void)book.GetBookType();
    book.IncrementAutoSectionCode();
    return 0;
}
