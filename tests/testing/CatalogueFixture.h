#pragma once
// Catalogue files written as the Windows publishers write them (CR LF), for tests and benchmarks.

#include <string>

namespace varolis::testing {

// A catalogue named "Online" of `books` books "Book 000" .. in folders "B00005" ..
inline std::string CatalogueOf(int books) {
    std::string text = "4.0.0\r\n\r\n4.0.0\r\n\r\n** Name **\r\nOnline\r\n** Books **\r\n";
    for (int i = 0; i < books; ++i) {
        const std::string n = std::to_string(1000 + i).substr(1);
        text += "Book " + n + "\r\nB" + n + "05\r\n";
    }
    return text;
}

}  // namespace varolis::testing
