#pragma once
// The page model of a page-description page written out as text, for tests that compare
// pages with expected runs or with another reading of the same page.

#include <sstream>
#include <string>
#include <vector>

#include "book/sections/kvf/KvPage.h"

namespace varolis::testing {

// Every text run as "x,y,alignment:text", in block and item order.
inline std::vector<std::string> PageRuns(const KVF::KvPage& page) {
    std::vector<std::string> runs;
    for (const auto& block : page.GetBlocks()) {
        for (const auto& item : block.items) {
            const KVF::TextRun* run = item.Text();
            if (!run) continue;
            runs.push_back(std::to_string(item.x) + "," + std::to_string(item.y) + "," +
                           run->alignment + ":" + run->text);
        }
    }
    return runs;
}

// The whole model: page values, fonts, blocks, items with their links and the y of the item
// before each.
inline std::string DescribePage(const KVF::KvPage& page) {
    std::ostringstream out;
    out << page.GetPageNumber() << ' ' << page.GetWidth() << 'x' << page.GetHeight() << '\n';
    for (const auto& font : page.GetFonts()) {
        out << "font " << font.id << ' ' << font.size << ' ' << font.sizeFactor << ' '
            << font.fileName << '|' << font.faceName << '\n';
    }
    for (const auto& block : page.GetBlocks()) {
        out << "block " << block.index << ' ' << block.x << ' ' << block.y << '\n';
        for (const auto& item : block.items) {
            out << static_cast<int>(item.kind) << ' ' << item.x << ' ' << item.y << ' '
                << (item.previous ? item.previous->y : -99) << ' ' << item.record.index();
            if (const auto* run = item.Text()) out << ' ' << run->alignment << run->text;
            if (item.link) out << " link " << item.link->kind << item.link->target;
            out << '\n';
        }
    }
    return out.str();
}

}  // namespace varolis::testing
