/*
 * Builds and edits one entry of extracted text and works out the rectangles it covers. Text and
 * points are edited together, so that with one-byte characters character i starts at point i and
 * one further point closes the run. The box and point lookups count on that order. isBox_ decides
 * whether they answer from the points or from the fixed box.
 */
#include "pdf/devices/PdfTextRun.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "pdf/content/font/PdfFont.h"
#include "pdf/document/PdfMatrix.h"

// isBox_ is left as it is, so a former box entry needs Clear() before it takes glyph text.
void PdfTextRun::SetText(std::string text, std::vector<v5r::Point> points) {
    text_ = std::move(text);
    points_ = std::move(points);
}

void PdfTextRun::SetArticle(const PdfArticle* article) {
    article_.reset();
    if (article) article_.emplace(*article);
}

void PdfTextRun::SetBoxText(std::string text, const v5r::Rect& box, const PdfArticle* article) {
    font_ = nullptr;
    text_ = std::move(text);
    box_ = box;
    isBox_ = true;
    points_.clear();
    SetArticle(article);
}

// box_ keeps its old value, which is read only while isBox_ is set.
void PdfTextRun::Clear() {
    font_ = nullptr;
    article_.reset();
    text_.clear();
    points_.clear();
    beadNumber_ = 0;
    isBox_ = false;
}

std::string PdfTextRun::GetFontName() const { return font_ ? font_->GetName() : std::string(); }

double PdfTextRun::GetFontScaleY() const { return font_ ? font_->GetScaleY() : 0.0; }

std::string PdfTextRun::GetArticleTitle() {
    std::string title;
    if (article_) article_->GetTitle(title, false);
    return title;
}

v5r::Point PdfTextRun::GetGlyphPointOrCentre(std::size_t i) const {
    if (isBox_) return box_.GetCenter();
    return points_.at(i);
}

v5r::Rect PdfTextRun::GetBox(std::int64_t i, std::int64_t j) const {
    if (isBox_) return box_;
    if (points_.empty()) return {};
    const std::int64_t last = static_cast<std::int64_t>(points_.size()) - 1;
    if (j < 0 || j > last) j = last;
    i = std::clamp<std::int64_t>(i, 0, last);
    const v5r::Point p = points_[static_cast<std::size_t>(i)];
    const v5r::Point q = points_[static_cast<std::size_t>(j)];
    if (!font_) return v5r::Rect::FromCorners(p.x, p.y, q.x, q.y);
    const PdfMatrix& m = font_->GetMatrix();
    // Ascent and descent are offsets from a point, so the matrix goes in without its translation.
    const PdfMatrix linear(m.a(), m.b(), m.c(), m.d(), 0, 0);
    v5r::Point u = linear.TransformVector({0, static_cast<double>(font_->GetAscent())});
    v5r::Point v = linear.TransformVector({0, static_cast<double>(font_->GetDescent())});
    // The margin assumes y growing downwards: an ascent offset of -10 becomes -13, a descent
    // offset of 3 becomes 4.6.
    u.y = u.y * 1.2 - 1;
    v.y = v.y * 1.2 + 1;
    const v5r::Point corners[] = {{p.x + u.x, p.y + u.y}, {p.x + v.x, p.y + v.y},
                                  {q.x + v.x, q.y + v.y}, {q.x + u.x, q.y + u.y}};
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const v5r::Point& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return v5r::Rect(left, top, right - left, bottom - top);
}

v5r::Rect PdfTextRun::GetTrimmedBox(std::int64_t i, std::int64_t j) const {
    const std::int64_t end = j < 0 ? static_cast<std::int64_t>(text_.size()) : j;
    while (i >= 0 && i < end && i < static_cast<std::int64_t>(text_.size()) &&
           text_[static_cast<std::size_t>(i)] == ' ') {
        ++i;
    }
    return GetBox(i, j);
}

// This run's end point gives way to the other's first origin: "ab" and "cd" with three points each
// make four characters and five points.
void PdfTextRun::Append(const PdfTextRun& other) {
    text_ += other.text_;
    if (!points_.empty()) points_.pop_back();
    points_.insert(points_.end(), other.points_.begin(), other.points_.end());
}

void PdfTextRun::AppendSpace() {
    if (points_.empty()) return;
    const v5r::Point end = points_.back();
    const v5r::Point advance = font_ ? font_->GetAdvanceVector(32) : v5r::Point();
    // The old end point stays in the list as the blank's origin.
    text_ += ' ';
    points_.push_back({end.x + advance.x, end.y + advance.y});
}

void PdfTextRun::RemoveChar(std::size_t i) {
    if (i >= text_.size()) return;
    text_.erase(i, 1);
    // Later points do not move, so the removed character leaves its gap.
    if (i < points_.size()) points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(i));
}

void PdfTextRun::InsertChar(std::int64_t i, char character, v5r::Point point) {
    // For "ab" and i = -1, at is 2, the index of the end point, which therefore stays last.
    const std::size_t at = i < 0 ? text_.size() : std::min(static_cast<std::size_t>(i), text_.size());
    text_.insert(at, 1, character);
    points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(std::min(at, points_.size())), point);
}
