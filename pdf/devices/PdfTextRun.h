#pragma once
// One word of the text devices: its text (one byte per character, a character above 255 as two
// bytes, high byte first), the origin of each character plus the end point where the last
// advance ends, the font it was shown with (not owned), the article and bead it lies in. A box
// entry is a named region instead: a fixed box and a text, no font and no points.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf/document/PdfArticle.h"
#include "support/core/Rect.h"

class PdfFont;

class PdfTextRun {
public:
    PdfTextRun() = default;

    void SetFont(PdfFont* font) { font_ = font; }
    PdfFont* GetFont() const { return font_; }
    // Replaces text and points.
    void SetText(std::string text, std::vector<v5r::Point> points);
    // Keeps a copy of the article; null clears it.
    void SetArticle(const PdfArticle* article);
    bool HasArticle() const { return article_.has_value(); }
    PdfArticle* GetArticle() { return article_ ? &*article_ : nullptr; }
    void SetBeadNumber(std::int32_t number) { beadNumber_ = number; }
    std::int32_t GetBeadNumber() const { return beadNumber_; }
    // Makes a box entry; the bead number is left as it was.
    void SetBoxText(std::string text, const v5r::Rect& box, const PdfArticle* article);
    bool IsBox() const { return isBox_; }
    void Clear();

    const std::string& GetText() const { return text_; }
    std::size_t GetLength() const { return text_.size(); }
    const std::vector<v5r::Point>& GetPoints() const { return points_; }
    // The font's name, empty without a font.
    std::string GetFontName() const;
    // The font's em height in device units; 0 without a font.
    double GetFontScaleY() const;
    // The article's title, empty without an article.
    std::string GetArticleTitle();

    v5r::Point GetGlyphPoint(std::size_t i) const { return points_.at(i); }
    // Point i, or the box centre for a box entry.
    v5r::Point GetGlyphPointOrCentre(std::size_t i) const;
    // The point where the last character's advance ends.
    v5r::Point GetEndPoint() const { return points_.back(); }
    // The box from character i to point j (-1: the end point), as tall as the font's ascent
    // to descent with a margin; a box entry gives its box.
    v5r::Rect GetBox(std::int64_t i, std::int64_t j) const;
    // GetBox with leading blanks skipped.
    v5r::Rect GetTrimmedBox(std::int64_t i, std::int64_t j) const;

    // Appends the other run's text; its points replace this run's end point.
    void Append(const PdfTextRun& other);
    // A blank at the end point, and the end point moved by the advance of code 32.
    void AppendSpace();
    void RemoveChar(std::size_t i);
    // Inserts before character i; i = -1 inserts after the last character (before the end
    // point).
    void InsertChar(std::int64_t i, char character, v5r::Point point);

private:
    bool isBox_ = false;
    v5r::Rect box_;
    PdfFont* font_ = nullptr;
    std::optional<PdfArticle> article_;
    std::int32_t beadNumber_ = 0;
    std::string text_;
    std::vector<v5r::Point> points_;
};
