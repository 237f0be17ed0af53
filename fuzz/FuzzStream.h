#pragma once
// Builds a stream object around fuzz input, as the lexer would read it from a file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/document/PdfDirectObj.h"

inline PdfDirectObj FuzzStream(const std::string& entries, const std::uint8_t* data,
                               std::size_t size) {
    std::string text = "<< " + entries + " /Length " + std::to_string(size) + " >>\nstream\n";
    text.append(reinterpret_cast<const char*>(data), size);
    text += "\nendstream";
    return PdfDirectObj(text);
}
