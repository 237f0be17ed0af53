#pragma once
// The listing texts of the result list are the book's index texts, in ISO 8859-1; the files a
// user opens in other programs and the printed page take them in UTF-8.

#include <string>

std::string ListingTextUtf8(const std::string& latin1);
