#pragma once
// The operator table: every operator text the interpreter knows, the factory of its command
// class and the type id the command reports. The engine builds its operator map from it.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class PdfCmd;

using PdfCmdFactory = std::unique_ptr<PdfCmd> (*)();

struct PdfCmdRow {
    std::string_view text;
    PdfCmdFactory make;
    std::int32_t type;
};

// The 71 rows in table order.
std::span<const PdfCmdRow> PdfCmdRows();
