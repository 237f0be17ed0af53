// The book file reader on arbitrary bytes, then every accessor of what it read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "book/Book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Kv::Book book("Fuzz", std::string(), v5r::Version());
    book.ReadBookFile(in);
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
