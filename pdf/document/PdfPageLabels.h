#pragma once
// Page labels of a document: the catalogue's /PageLabels number tree (/Nums, /Kids, /Limits,
// /S, /P, /St) turned into label texts, and the page found by a label a user types.
//
// A document without /PageLabels numbers its pages from 1. The label map is built once, by
// labelling every page, and compares texts ignoring case.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class PdfDirectObj;
class PdfDocument;

// Orders texts character by character after upper-casing both characters.
struct LessIgnoreCase {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The upper-case roman numeral of a value from 1 to 3999; empty for 0 or less. Larger values
// have no numeral with these letters and are written in decimal.
void ToRoman(std::int32_t number, std::string& out);

// Splits a label into prefix, number and suffix; false (and all three empty or 0) for an
// empty label. A trailing run of digits is the number with the rest as prefix; else a leading
// run is the number with the rest as suffix; else a label ending in a '-' and five more
// characters has those six, upper-cased, as suffix and the number 1 for "-RIGHT", else 0.
// A run of digits too long for 32 bits gives the largest 32-bit number.
bool SplitPageLabel(std::string_view label, std::string& prefix, std::int32_t& number,
                    std::string& suffix);

class PdfPageLabels {
public:
    explicit PdfPageLabels(PdfDirectObj* catalog);

    // The label of a page; false only for an index outside the document.
    bool GetLabel(std::int32_t pageIndex, std::string& out);
    // True and the page when the text is a label; false with a nearest page, or with the index
    // untouched when no page can be named.
    bool FindPage(std::string_view text, std::int32_t& pageIndex);

    void BuildLabelMap();
    // The leaf of the tree holding the index's range, or null when the tree ends without one.
    PdfDirectObj* FindNumsNode(std::int32_t pageIndex, PdfDirectObj* node);

private:
    std::int32_t PageCount() const;
    bool FindPageWithoutTree(std::string_view text, std::int32_t& pageIndex) const;

    PdfDirectObj* root_ = nullptr;
    PdfDirectObj* catalog_ = nullptr;
    bool mapBuilt_ = false;
    std::map<std::string, std::int32_t, LessIgnoreCase> labels_;
};
