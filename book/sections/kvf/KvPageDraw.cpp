// The listing renderer of a page-description page: scaling the page model to a zoom, laying it
// out, and drawing its panels, listing lines with leaders and links, headings, rules, one-bit
// bitmaps and pictures on a device context.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "book/FontInstaller.h"
#include "book/sections/kvf/KvPage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Pen.h"

namespace KVF {

namespace {

constexpr gdi::ColorRef kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
constexpr gdi::ColorRef kLinkBlue = gdi::Rgb(0, 0, 255);
// Leaders are drawn in one call when fewer than this many are needed.
constexpr std::int32_t kLeaderRun = 100;
// What a bitmap that cannot be read is reported with, before its path.
constexpr const char* kCannotRead = "Could not read the file ";

// The function-local static is built on the first call, so a reporter can be installed during
// static initialisation of another source without depending on initialisation order.
std::function<void(const std::string&)>& ErrorReporter() {
    static std::function<void(const std::string&)> reporter;
    return reporter;
}

// NaN fails the comparison with itself and becomes 0, since clamping would let it through and
// casting it is undefined. The lower limit is the negated maximum, not the minimum of the type, so
// callers such as GetFont can negate a result without overflow. The cast drops the fraction toward
// zero.
std::int32_t Clamp32(double value) {
    if (!(value == value)) return 0;
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, -kLimit, kLimit));
}

// trunc(f × value + 0.5), as every stored length is scaled.
std::int32_t Scale(std::int32_t value, double factor) { return Clamp32(factor * value + 0.5); }

// Rounding is not symmetric because the cast truncates toward zero: at factor 1.5 a value of 10
// gives 15.5 and so 15, while -10 gives -14.5 and so -14.
void ScaleInPlace(std::int32_t& value, double factor) { value = Scale(value, factor); }

// Class 0 and classes without an entry fall to black, so an unknown class still gives visible
// text.
gdi::ColorRef ClassColour(std::int32_t colourClass) {
    switch (colourClass) {
        case 1:
            return gdi::Rgb(255, 0, 0);
        case 2:
            return gdi::Rgb(255, 255, 51);
        case 3:
            return gdi::Rgb(0, 0, 255);
        case 4:
            return gdi::Rgb(0, 255, 0);
        case 5:
            return gdi::Rgb(204, 204, 204);
        default:
            return kBlack;
    }
}

// Panel types have a table of their own, so a number need not mean the same colour as in
// ClassColour: 3 is a light blue here and full blue there. Type 4 and unlisted types fall to
// black.
gdi::ColorRef PanelColour(std::int32_t type) {
    switch (type) {
        case 0:
            return gdi::Rgb(255, 255, 255);
        case 1:
            return gdi::Rgb(255, 204, 204);
        case 2:
            return gdi::Rgb(255, 255, 102);
        case 3:
            return gdi::Rgb(153, 204, 255);
        case 5:
            return gdi::Rgb(204, 204, 204);
        default:
            return kBlack;
    }
}

// Edges that merely touch count as meeting. This matters for flat rectangles: a text line whose
// top equals its bottom would otherwise be culled although it has something to draw.
bool Meets(const gdi::RectL& a, const gdi::RectL& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

gdi::RectL Moved(gdi::RectL rect, gdi::PointL by) {
    return {rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

bool IsText(const PageItem& item) { return item.kind == ItemKind::kListingText; }

// The three parts of a heading: up to the first double blank, after the blanks that follow
// up to the next double blank, and after the blanks that follow that.
struct HeadingParts {
    std::string_view left;
    std::string_view middle;
    std::string_view right;
};

// Returns the part before the first double blank and shortens text to what follows the gap, so
// repeated calls walk through the string. For "Aa B  Cc   Dd" the first call returns "Aa B" and
// leaves "Cc   Dd"; single blanks stay inside a part. Without a gap the whole text is returned and
// nothing is left. The views point into the caller's string.
std::string_view CutAtDoubleBlank(std::string_view& text) {
    const std::size_t gap = text.find("  ");
    const std::string_view part = text.substr(0, gap);
    if (gap == std::string_view::npos) {
        text = {};
        return part;
    }
    const std::size_t next = text.find_first_not_of(' ', gap);
    text = next == std::string_view::npos ? std::string_view() : text.substr(next);
    return part;
}

HeadingParts SplitHeading(std::string_view text) {
    HeadingParts parts;
    parts.left = CutAtDoubleBlank(text);
    parts.middle = CutAtDoubleBlank(text);
    // The remainder is taken uncut, so further double blanks stay inside the right part. A heading
    // with a single gap, such as "A  B", yields left "A", middle "B" and an empty right part.
    parts.right = text;
    return parts;
}

// Measures with the font now selected in the context, so callers must select the run's font first.
std::int32_t TextWidth(gdi::DeviceContext& dc, std::string_view text) {
    gdi::SizeL size;
    dc.GetTextExtentPoint32(text, &size);
    return size.cx;
}

// A 24-bit device-independent bitmap with the picture's pixels, top row first.
std::unique_ptr<gdi::Bitmap> PicturePixels(const DibImage& image) {
    gdi::BitmapInfoHeader header;
    header.width = image.GetWidth();
    // A negative height makes the bitmap top-down, which is what lets row y of the bitmap take row
    // y of the picture in the loop below.
    header.height = -image.GetHeight();
    std::unique_ptr<gdi::Bitmap> bitmap = gdi::Bitmap::CreateDibSection(header);
    if (!bitmap) return nullptr;
    for (std::int32_t y = 0; y < image.GetHeight(); ++y) {
        std::uint8_t* row = bitmap->Row(y);
        for (std::int32_t x = 0; x < image.GetWidth(); ++x, row += 3) {
            const RgbColour colour = image.ColourAt(x, y);
            // 24-bit bitmaps store each pixel as blue, green, red.
            row[0] = colour.blue;
            row[1] = colour.green;
            row[2] = colour.red;
        }
    }
    return bitmap;
}

// Copies the bitmap onto the context's rectangle with the raster operation.
void Blit(gdi::DeviceContext& dc, gdi::Bitmap& bitmap, const gdi::RectL& to, std::uint32_t rop) {
    std::unique_ptr<gdi::DeviceContext> memory = gdi::DeviceContext::CreateCompatibleDC(&dc);
    memory->SelectBitmap(&bitmap);
    dc.StretchBlt(to.left, to.top, to.right - to.left, to.bottom - to.top, *memory, 0, 0,
                  bitmap.Width(), bitmap.Height(), rop);
    // The bitmap belongs to the caller, so it is taken out of the memory context before that
    // context goes away.
    memory->SelectBitmap(nullptr);
}

}  // namespace

// The runs of one listing line: the text items that follow each other in their block at the
// same y, starting with the line's first run.
struct KvPage::LineRuns {
    // Borrowed pointers into a block's item list; they stay good until the page is cleared or
    // reloaded.
    std::vector<const PageItem*> runs;
};

void KvPage::SetErrorReporter(std::function<void(const std::string&)> reporter) {
    ErrorReporter() = std::move(reporter);
}

// A missing bitmap does not stop the layout: the failure is reported and the loading loop goes on
// with the next item.
void KvPage::ReportUnreadable(const std::string& fileName) const {
    const std::string message = kCannotRead + prefix_ + fileName;
    if (ErrorReporter()) {
        ErrorReporter()(message);
    } else {
        std::cerr << message << '\n';
    }
}

void KvPage::ResetDrawing() {
    // The selection points into the blocks and must not outlive them.
    selected_ = nullptr;
    fontObjects_.clear();
}

// Scaling starts from the model at 100 because the factor is absolute. Going from 150 to 200
// reloads the page and applies 2.0; applying 2.0 to the model at 150 would give 300. A zoom that
// is zero, negative or already current just completes a pending layout.
void KvPage::Prepare(std::int32_t zoom) {
    if (zoom <= 0 || zoom == zoom_) {
        if (layoutPending_) Layout();
        return;
    }
    // Reloading frees the blocks, so item pointers obtained before this call must not be used
    // after it. It can also throw when the files can no longer be read.
    if (zoom_ != 100) Load(kind_, prefix_, headerPath_, fontFolder_, number_, firstOffset_);
    fontObjects_.clear();
    // The order matters: item.y is still a bitmap's top here, ScaleModel then scales the captured
    // copy, and PlaceBitmaps finally overwrites item.y with the bottom. On a page that is already
    // laid out item.y is the bottom, so capturing again would shift the bitmap down by its height.
    if (layoutPending_) CaptureBitmapTops();
    const double factor = zoom * 0.01;
    ScaleModel(factor);
    if (layoutPending_) LoadBitmaps();
    PlaceBitmaps();
    // GetFont sizes fonts by zoom_. The old font objects were dropped above and none is made
    // before this assignment, so the next ones come out at the new zoom.
    zoom_ = zoom;
    FinishLayout();
}

void KvPage::Layout() {
    if (!layoutPending_) return;
    CaptureBitmapTops();
    // Makes the listed fonts now, which also registers their font files; after Prepare has changed
    // the zoom they are made on first use instead.
    for (const FontEntry& font : fonts_) GetFont(font.id, font.size);
    LoadBitmaps();
    PlaceBitmaps();
    FinishLayout();
}

// Keeps the top left corner in the record because item.y is later reused for the bottom edge. Must
// run once per load, before PlaceBitmaps.
void KvPage::CaptureBitmapTops() {
    for (ColumnBlock& block : blocks_) {
        for (PageItem& item : block.items) {
            if (auto* bitmap = std::get_if<MonoBitmapRecord>(&item.record)) {
                bitmap->x = item.x;
                bitmap->y = item.y;
            } else if (auto* picture = std::get_if<PictureRecord>(&item.record)) {
                picture->x = item.x;
                picture->y = item.y;
            }
        }
    }
}

void KvPage::ScaleModel(double f) {
    PageHeader& h = header_;
    // The range includes index h.columns, since column n starts at positions[n] and index 0
    // precedes the first column. The second condition guards against a column count larger than
    // the array.
    for (std::int32_t i = 0; i <= h.columns && i < static_cast<std::int32_t>(h.positions.size());
         ++i) {
        ScaleInPlace(h.positions[static_cast<std::size_t>(i)], f);
    }
    for (std::int32_t* value : {&h.width, &h.columnWidth, &h.gutter, &h.marginV1, &h.marginV2,
                                &h.marginLeft, &h.marginRight}) {
        ScaleInPlace(*value, f);
    }
    for (ColumnBlock& block : blocks_) {
        ScaleInPlace(block.x, f);
        ScaleInPlace(block.y, f);
        // The header's indents are not scaled in place like the other header lengths; they stay in
        // units of zoom 100 and are scaled here for each block. With block.x already scaled to
        // 300, an indent of 12 at factor 1.5 gives 318.
        block.left = block.x + Scale(h.indent1, f);
        block.right = block.x + Scale(h.indent2, f);
        for (PageItem& item : block.items) {
            ScaleInPlace(item.x, f);
            ScaleInPlace(item.y, f);
            if (auto* rule = std::get_if<RuleRecord>(&item.record)) {
                // The first five values are the two end points and the thickness. Value 5 is a
                // colour class and must stay as it is.
                for (std::size_t i = 0; i < 5; ++i) ScaleInPlace(rule->values[i], f);
            } else if (auto* panel = std::get_if<PanelRecord>(&item.record)) {
                // Stops before value 9, the panel's colour type, which must not be scaled.
                for (std::size_t i = 0; i < 8; ++i) ScaleInPlace(panel->values[i], f);
            } else if (auto* bitmap = std::get_if<MonoBitmapRecord>(&item.record)) {
                ScaleInPlace(bitmap->x, f);
                ScaleInPlace(bitmap->y, f);
                // The bits keep their own size; the zoom goes into the scale factors, which are
                // applied when the bitmap is placed and drawn.
                bitmap->xScale *= f;
                bitmap->yScale *= f;
            } else if (auto* picture = std::get_if<PictureRecord>(&item.record)) {
                ScaleInPlace(picture->x, f);
                ScaleInPlace(picture->y, f);
                // A negative width marks a picture sized by its scale factors. It must not be
                // scaled itself: -1 at factor 0.5 would become 0 and be taken for a real width.
                if (picture->width >= 0) {
                    ScaleInPlace(picture->width, f);
                    ScaleInPlace(picture->height, f);
                } else {
                    picture->xScale *= f;
                    picture->yScale *= f;
                }
            }
        }
    }
    // Four times -1 means unset. The old rectangles belong to the previous zoom, so links answer
    // no point until drawing places them again.
    for (PageLink& link : links_) link.rect = {-1, -1, -1, -1};
}

void KvPage::LoadBitmaps() {
    for (ColumnBlock& block : blocks_) {
        for (PageItem& item : block.items) {
            if (auto* bitmap = std::get_if<MonoBitmapRecord>(&item.record)) {
                if (!ReadMonoBitmap(*bitmap)) ReportUnreadable(bitmap->fileName);
                continue;
            }
            auto* picture = std::get_if<PictureRecord>(&item.record);
            // A picture that already holds its image is left alone, which also keeps the tint from
            // being applied twice.
            if (!picture || picture->image) continue;
            if (!LoadPicture(*picture)) {
                ReportUnreadable(picture->fileName);
                continue;
            }
            if ((picture->tintFlags & 1) != 0 && picture->colour != RgbColour{})
                picture->image->Tint({255, 255, 255}, picture->colour);
        }
    }
}

// Sets item.y to the bottom edge: a top of 200, a height of 50 and a scale of 1.5 give 275. It
// works from the record and not from the old item.y, so repeating it does no harm. A picture
// without an image counts as height 0.
void KvPage::PlaceBitmaps() {
    for (ColumnBlock& block : blocks_) {
        for (PageItem& item : block.items) {
            if (const auto* bitmap = std::get_if<MonoBitmapRecord>(&item.record)) {
                item.y = Clamp32(bitmap->y + bitmap->height * bitmap->yScale);
            } else if (const auto* picture = std::get_if<PictureRecord>(&item.record)) {
                const std::int32_t height = picture->image ? picture->image->GetHeight() : 0;
                item.y = Clamp32(picture->y + height * picture->yScale);
            }
        }
    }
}

// Needs PlaceBitmaps to have run, because the page height comes from the lowest item.y and for
// bitmaps that must be the bottom. A page without items is as high as its two vertical margins.
void KvPage::FinishLayout() {
    width_ = header_.width + header_.marginLeft + header_.marginRight;
    std::int32_t lowest = 0;
    for (const ColumnBlock& block : blocks_) {
        for (const PageItem& item : block.items) lowest = std::max(lowest, item.y);
    }
    height_ = lowest + header_.marginV1 + header_.marginV2;
    layoutPending_ = false;
}

// The page owns the returned font, and it stays good until the font objects are dropped by a
// change of zoom or a reset. Runs with an unknown id and size share the object of entry 0.
gdi::Font* KvPage::GetFont(std::int32_t id, std::int32_t size) {
    if (fonts_.empty()) return nullptr;
    const auto match = std::find_if(fonts_.begin(), fonts_.end(), [&](const FontEntry& font) {
        return font.id == id && font.size == size;
    });
    const std::size_t index = match == fonts_.end() ? 0 : std::size_t(match - fonts_.begin());
    fontObjects_.resize(fonts_.size());
    std::unique_ptr<gdi::Font>& object = fontObjects_[index];
    if (object) return object.get();
    const FontEntry& font = fonts_[index];
    // The file name is a base name (the reader cut off any folder), so the font file is always
    // found in the section's font folder.
    if (!font.fileName.empty())
        Kv::FontInstaller::Register(font.faceName, fontFolder_ + font.fileName);
    // In GDI a positive height asks for a cell height and a negative one for a character height. A
    // negative sizeFactor selects the first: height 20 at zoom 150 gives 30.25 and so 30.
    // Otherwise size 10 with factor 1 at zoom 100 gives 20.25 and so -20. Adding 0.25 rounds up
    // only from a fraction of 0.75.
    const std::int32_t height = font.sizeFactor < 0
                                    ? Clamp32(zoom_ * font.height * 0.01 + 0.25)
                                    : -Clamp32(zoom_ * font.size * font.sizeFactor * 0.02 + 0.25);
    object = gdi::Font::Create(height, 0, false, static_cast<std::uint32_t>(font.outputPrecision),
                               static_cast<std::uint32_t>(font.quality), font.faceName);
    return object.get();
}

void KvPage::SelectRunFont(gdi::DeviceContext& dc, const TextRun& run) {
    if (gdi::Font* font = GetFont(run.fontId, run.fontSize)) dc.SelectFont(font);
}

std::uint32_t KvPage::TextAlign(char letter) const {
    const std::uint32_t base = header_.baseline ? gdi::kTaBaseline : gdi::kTaBottom;
    switch (letter) {
        case 'C':
            return base | gdi::kTaCenter;
        case 'L':
            return base;
        case 'R':
            return base | gdi::kTaRight;
        default:
            // Other letters, such as T, X and M, flow: with the update flag TextOut ignores its
            // coordinates, starts at the context's current position and moves it past the text.
            // The letters C, L and R place a run at its own x.
            return base | gdi::kTaUpdateCp;
    }
}

const ColumnBlock* KvPage::ColumnUnder(std::int32_t x) const {
    if (blocks_.size() < 2) return nullptr;
    // Computed in 64 bits so that adding a block's x cannot overflow. With a column width of 200
    // and a gutter of 20 the reach is 210: for a column at 10, x = 220 still belongs to it and 221
    // goes to the next.
    const std::int64_t reach = std::int64_t{header_.columnWidth} + header_.gutter / 2;
    for (auto it = std::next(blocks_.begin()); it != blocks_.end(); ++it) {
        if (it->x + reach >= x) return &*it;
    }
    return &blocks_.back();
}

// A page of one block draws its lines across that block.
const ColumnBlock* KvPage::DrawingColumn(std::int32_t x) const {
    if (blocks_.size() == 1) return &blocks_.front();
    return ColumnUnder(x);
}

// Finds the item by address and collects from there on, so an item in mid-line yields just the
// rest of its line. The first item of another kind or another y ends the line. An item without a
// block gives no runs.
KvPage::LineRuns KvPage::RunsOf(const PageItem& item) const {
    LineRuns line;
    if (!item.block) return line;
    const auto& items = item.block->items;
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const PageItem& each) { return &each == &item; });
    for (; it != items.end() && it->kind == item.kind && it->y == item.y; ++it)
        line.runs.push_back(&*it);
    return line;
}

gdi::RectL KvPage::GetItemRect(gdi::DeviceContext& dc, const PageItem* item) {
    if (!item || !item->Text()) return {};
    const LineRuns line = RunsOf(*item);
    // Measuring selects the run fonts, so the caller's font is kept and put back afterwards.
    gdi::Font* previous = dc.GetFont();
    std::int32_t cy = 0;
    for (const PageItem* run : line.runs) {
        SelectRunFont(dc, *run->Text());
        gdi::SizeL size;
        dc.GetTextExtentPoint32(run->Text()->text, &size);
        cy = std::max(cy, size.cy);
    }
    dc.SelectFont(previous);
    const PageItem& last = *line.runs.back();
    const ColumnBlock* column = DrawingColumn(last.x);
    const std::int32_t left = column ? column->x : 0;
    // On baseline pages an eighth of the height is added for the parts of letters below the
    // baseline: y 300 and height 16 give bottom 303 and top 287.
    const std::int32_t bottom = last.y + 1 + (header_.baseline ? cy / 8 : 0);
    return {left, bottom - cy, left + header_.columnWidth, bottom};
}

void KvPage::DrawRun(gdi::DeviceContext& dc, const PageItem& item, bool highlight) {
    const TextRun& run = *item.Text();
    // When highlighting, the white set by DrawTextLine must stay in force.
    if (!highlight) dc.SetTextColor(ClassColour(run.colourClass));
    SelectRunFont(dc, run);
    // Must come before DrawLink, which reads the alignment back from the context to learn where
    // the text will stand.
    dc.SetTextAlign(TextAlign(run.alignment));
    if (item.link) {
        DrawLink(dc, item, highlight);
    } else {
        dc.TextOut(offset_.x + item.x, offset_.y + item.y, run.text);
    }
}

void KvPage::DrawTextLine(gdi::DeviceContext& dc, const PageItem& item, bool highlight) {
    const LineRuns line = RunsOf(item);
    if (line.runs.empty()) return;
    // Flowing runs start at the context's current position, so it is put at the line's start
    // before the first of them is drawn.
    dc.MoveToEx(offset_.x + item.x, offset_.y + item.y);
    if (highlight) {
        dc.FillRect(Moved(GetItemRect(dc, &item), offset_), gdi::Brush{kBlack});
        dc.SetTextColor(kWhite);
    }
    std::size_t index = 0;
    // Runs up to the leader (alignment M) are drawn from the left; those after it are set from the
    // right edge by DrawRightPart, and the leader fills what remains.
    for (; index < line.runs.size() && line.runs[index]->Text()->alignment != 'M'; ++index) {
        const PageItem& run = *line.runs[index];
        DrawRun(dc, run, highlight);
        // The coordinates are ignored because T is a flowing alignment; the blank moves the
        // current position on for the next run.
        if (run.Text()->alignment == 'T') dc.TextOut(0, 0, " ");
    }
    if (index < line.runs.size()) DrawRightPart(dc, line, index, highlight);
}

void KvPage::DrawRightPart(gdi::DeviceContext& dc, const LineRuns& line, std::size_t leader,
                           bool highlight) {
    gdi::PointL remembered;
    // Remembers where the left part ended; the leader must not run past this point.
    dc.GetCurrentPositionEx(&remembered);
    const PageItem& last = *line.runs.back();
    const ColumnBlock* column = DrawingColumn(last.x);
    const std::int32_t right = (column ? column->x : 0) + header_.columnWidth;
    dc.MoveToEx(offset_.x + right, offset_.y + last.y);
    // Goes backwards because right-aligned text with the update flag moves the current position to
    // its left end. From a right edge of 500, a run 80 wide ends at 420 and the run before it is
    // set to the left of that.
    for (std::size_t i = line.runs.size() - 1; i > leader; --i) {
        const PageItem& item = *line.runs[i];
        const TextRun& run = *item.Text();
        const char letter = run.alignment == 'C' || run.alignment == 'L' ? run.alignment : 'R';
        if (!highlight) dc.SetTextColor(ClassColour(run.colourClass));
        SelectRunFont(dc, run);
        dc.SetTextAlign(TextAlign(letter) | (letter == 'R' ? gdi::kTaUpdateCp : 0));
        if (item.link) {
            DrawLink(dc, item, highlight);
        } else {
            dc.TextOut(offset_.x + item.x, offset_.y + item.y, run.text);
        }
        // An X run gets no blank on its left, so it joins directly to the run before it.
        if (run.alignment == 'X') continue;
        // Set again because the run just drawn may have been C or L, which do not use the current
        // position.
        dc.SetTextAlign(TextAlign('R') | gdi::kTaUpdateCp);
        dc.TextOut(0, 0, " ");
    }
    DrawLeader(dc, *line.runs[leader], remembered.x);
}

void KvPage::DrawLeader(gdi::DeviceContext& dc, const PageItem& leaderRun, std::int32_t from) {
    const TextRun& run = *leaderRun.Text();
    const char character = dc.IsPrinting() || run.text.empty() ? '-' : run.text.front();
    dc.SetTextColor(ClassColour(run.colourClass));
    SelectRunFont(dc, run);
    const std::uint32_t align = TextAlign('R') | gdi::kTaUpdateCp;
    dc.SetTextAlign(align);
    // Ten characters are measured to get the width in tenths of a unit: if ten take 35, one takes
    // 3.5 and a gap of 140 holds 40, where a width rounded to 4 would give 35.
    const std::int32_t tenWide = TextWidth(dc, std::string(10, character));
    gdi::PointL at;
    dc.GetCurrentPositionEx(&at);
    const std::int32_t count = tenWide > 0 ? Clamp32((at.x - from) / (tenWide * 0.1)) : 0;
    if (count > 0 && count < kLeaderRun) {
        dc.TextOut(0, 0, std::string(static_cast<std::size_t>(count), character));
        return;
    }
    const std::string one(1, character);
    // Reached for long leaders and for gaps narrower than one character, which still get one. The
    // position is read back after each character; the loop also ends when it stops moving left, or
    // after 10000 characters, so it cannot run forever.
    for (std::int32_t drawn = 0; at.x > from && drawn < kLeaderRun * kLeaderRun; ++drawn) {
        const std::int32_t before = at.x;
        dc.TextOut(0, 0, one);
        dc.GetCurrentPositionEx(&at);
        if (at.x >= before) break;
    }
}

void KvPage::DrawLink(gdi::DeviceContext& dc, const PageItem& item, bool highlight) {
    const TextRun& run = *item.Text();
    const gdi::ColorRef colour = highlight ? kWhite : kLinkBlue;
    dc.SetTextColor(colour);
    const bool updates = (dc.GetTextAlign() & gdi::kTaUpdateCp) != 0;
    gdi::PointL at{offset_.x + item.x, offset_.y + item.y};
    // A flowing run starts at the current position and not at its own x, so the link rectangle has
    // to be measured from there.
    if (updates) dc.GetCurrentPositionEx(&at);
    gdi::SizeL extent;
    dc.GetTextExtentPoint32(run.text, &extent);
    PageLink& link = *item.link;
    // Placed once per zoom and kept in page coordinates without the drawing offset, so it stays
    // right when the page is drawn at another offset.
    if (link.rect[0] == -1 && link.rect[1] == -1 && link.rect[2] == -1 && link.rect[3] == -1) {
        const std::int32_t x = at.x - offset_.x;
        const std::int32_t bottom = at.y - offset_.y + 1 + (header_.baseline ? extent.cy / 8 : 0);
        const std::uint32_t horizontal = dc.GetTextAlign() & gdi::kTaHorizontalMask;
        // The horizontal alignments share bits, so the masked value is compared as a whole. For
        // right-aligned text the position is its right end, for centred text its middle.
        const std::int32_t left = horizontal == gdi::kTaCenter  ? x - extent.cx / 2
                                  : horizontal == gdi::kTaRight ? x - extent.cx
                                                                : x;
        const std::int32_t right = horizontal == gdi::kTaCenter  ? x + extent.cx / 2
                                   : horizontal == gdi::kTaRight ? x
                                                                 : x + extent.cx;
        link.rect = {left, bottom - extent.cy, right, bottom};
    }
    dc.TextOut(offset_.x + item.x, offset_.y + item.y, run.text);
    gdi::PointL after;
    dc.GetCurrentPositionEx(&after);
    const auto& r = link.rect;
    // With baseline alignment the line lies one unit below the baseline. Otherwise it lies an
    // eighth of the height above the rectangle's bottom: top 285 and bottom 301 give 299.
    const std::int32_t underline =
        header_.baseline ? at.y + 1 : offset_.y + r[3] - (r[3] - r[1]) / 8;
    std::unique_ptr<gdi::Pen> pen = gdi::Pen::Create(gdi::kPsGeometric | gdi::kPsSolid, 1,
                                                     gdi::LogBrush{gdi::kBsSolid, colour});
    gdi::Pen* previous = dc.SelectPen(pen.get());
    dc.MoveToEx(offset_.x + r[0], underline);
    dc.LineTo(offset_.x + r[2], underline);
    dc.SelectPen(previous);
    // Drawing the underline moved the current position; without putting it back, the next flowing
    // run would start at the wrong place.
    dc.MoveToEx(after.x, after.y);
}

void KvPage::DrawHeading(gdi::DeviceContext& dc, const PageItem& item) {
    const TextRun& run = *item.Text();
    const HeadingParts parts = SplitHeading(run.text);
    const auto& p = header_.positions;
    // Keeps the last column index inside the array and at least 1, whatever column count the
    // header gives.
    const std::int32_t n = std::clamp(header_.columns, 1, static_cast<std::int32_t>(p.size()) - 1);
    std::int32_t left = p[1];
    std::int32_t right = p[static_cast<std::size_t>(n)] + header_.columnWidth;
    // This kind spans two columns: 3 to 4 when the text begins with a digit, otherwise 1 to 2. The
    // other kinds span from column 1 to the last one.
    if (item.kind == ItemKind::kHeading1) {
        const bool digit = !run.text.empty() && run.text.front() >= '0' && run.text.front() <= '9';
        left = digit ? p[3] : p[1];
        right = (digit ? p[4] : p[2]) + header_.columnWidth;
    }
    dc.SetTextColor(ClassColour(run.colourClass));
    SelectRunFont(dc, run);
    const std::int32_t x0 = offset_.x + left;
    const std::int32_t x1 = offset_.x + right;
    const std::int32_t y = offset_.y + item.y;
    dc.SetTextAlign(TextAlign('L'));
    dc.TextOut(x0, y, parts.left);
    dc.SetTextAlign(TextAlign('R'));
    dc.TextOut(x1, y, parts.right);
    if (parts.middle.empty()) return;
    // The middle part is centred in the free space between the outer parts, not on the span. With
    // edges 0 and 600, a left part 100 wide and a right part 40 wide, the centre is (100 + 560) /
    // 2 = 330.
    const std::int32_t leftEnd = x0 + TextWidth(dc, parts.left);
    const std::int32_t rightStart = x1 - TextWidth(dc, parts.right);
    dc.SetTextAlign(TextAlign('C'));
    dc.TextOut((leftEnd + rightStart) / 2, y, parts.middle);
}

void KvPage::DrawRule(gdi::DeviceContext& dc, const PageItem& item) {
    const auto& v = std::get<RuleRecord>(item.record).values;
    // A negative thickness is raised to 0 first, since converting it to unsigned would make it
    // huge.
    std::unique_ptr<gdi::Pen> pen = gdi::Pen::Create(
        gdi::kPsGeometric | gdi::kPsSolid, static_cast<std::uint32_t>(std::max(v[4], 0)),
        gdi::LogBrush{gdi::kBsSolid, ClassColour(v[5])});
    gdi::Pen* previous = dc.SelectPen(pen.get());
    dc.MoveToEx(offset_.x + v[0], offset_.y + v[1]);
    dc.LineTo(offset_.x + v[2], offset_.y + v[3]);
    dc.SelectPen(previous);
}

void KvPage::DrawMonoBitmap(gdi::DeviceContext& dc, const PageItem& item) {
    const auto& record = std::get<MonoBitmapRecord>(item.record);
    if (record.bits.empty()) return;
    std::unique_ptr<gdi::Bitmap> bitmap =
        gdi::Bitmap::CreateMonochrome(record.width, record.height, record.bits.data());
    if (!bitmap) return;
    // In GDI the zero bits of a one-bit source take the destination's text colour, so the colour
    // has to be set before the copy. The AND operation used below leaves the page as it is where
    // the source is white.
    dc.SetTextColor(ClassColour(record.colourClass));
    const std::int32_t x = offset_.x + record.x;
    const std::int32_t y = offset_.y + record.y;
    Blit(dc, *bitmap,
         {x, y, x + Clamp32(record.width * record.xScale),
          y + Clamp32(record.height * record.yScale)},
         gdi::kSrcAnd);
}

void KvPage::DrawPicture(gdi::DeviceContext& dc, PageItem& item) {
    auto& picture = std::get<PictureRecord>(item.record);
    if (!picture.image || !picture.image->IsLoaded()) return;
    const DibImage& image = *picture.image;
    // Shrinks or enlarges the box to the image's proportions and centres it in the old one: a 400
    // by 400 image in a 200 by 100 box has scale 0.25, becomes 100 by 100 and moves right by 50.
    // The result is stored in the record and fit is cleared, so this is done once.
    if (picture.width >= 0 && picture.fit) {
        const double scale = std::min(static_cast<double>(picture.width) / image.GetWidth(),
                                      static_cast<double>(picture.height) / image.GetHeight());
        const std::int32_t width = Clamp32(image.GetWidth() * scale);
        const std::int32_t height = Clamp32(image.GetHeight() * scale);
        picture.x += (picture.width - width) / 2;
        picture.y += (picture.height - height) / 2;
        picture.width = width;
        picture.height = height;
        picture.fit = false;
    }
    gdi::RectL box{picture.x, picture.y, 0, 0};
    if (picture.width >= 0) {
        box.right = picture.x + picture.width;
        box.bottom = picture.y + picture.height;
        // Kept in page coordinates, without the drawing offset. A picture sized by its scale
        // factors leaves its link rectangle untouched.
        if (item.link) item.link->rect = {box.left, box.top, box.right, box.bottom};
    } else {
        box.right = picture.x + Clamp32(image.GetWidth() * picture.xScale);
        box.bottom = picture.y + Clamp32(image.GetHeight() * picture.yScale);
    }
    std::unique_ptr<gdi::Bitmap> pixels = PicturePixels(image);
    if (pixels) Blit(dc, *pixels, Moved(box, offset_), gdi::kSrcCopy);
}

// Runs as a separate pass over all blocks before anything else is drawn, so a panel cannot cover
// text, rules or bitmaps, wherever its record stands.
void KvPage::DrawPanels(gdi::DeviceContext& dc, const gdi::RectL& clip, bool all) {
    for (const ColumnBlock& block : blocks_) {
        for (const PageItem& item : block.items) {
            const auto* panel = std::get_if<PanelRecord>(&item.record);
            if (!panel) continue;
            const auto& v = panel->values;
            // The two corners may come in either order, so the rectangle is put in order before it
            // is tested and filled.
            const gdi::RectL rect{std::min(v[0], v[4]), std::min(v[1], v[5]), std::max(v[0], v[4]),
                                  std::max(v[1], v[5])};
            if (!all && !Meets(rect, clip)) continue;
            dc.FillRect(Moved(rect, offset_), gdi::Brush{PanelColour(v[9])});
        }
    }
}

// Gives a rectangle in page coordinates for the clip test alone. For text, lineTop is the y of the
// previous line in the block, so no font has to be measured.
gdi::RectL KvPage::Bounds(const PageItem& item, std::int32_t lineTop) const {
    switch (item.kind) {
        case ItemKind::kListingText: {
            const bool fullWidth = item.block->x == 0;
            const std::int32_t left = fullWidth ? 0 : item.block->x;
            const std::int32_t right = fullWidth ? header_.width : left + header_.columnWidth;
            return {left, lineTop, right, item.y};
        }
        case ItemKind::kHeading:
        case ItemKind::kHeading1:
        case ItemKind::kHeading2:
            // The height of a heading is not known here, so its rectangle reaches up to the top of
            // the page; this can draw one needlessly but does not lose one.
            return {0, 0, header_.width, item.y};
        case ItemKind::kRule: {
            const auto& v = std::get<RuleRecord>(item.record).values;
            // The thickness widens a vertical rule to the right and any other rule downwards.
            const bool vertical = v[0] == v[2];
            return {std::min(v[0], v[2]), std::min(v[1], v[3]),
                    std::max(v[0], v[2]) + (vertical ? v[4] : 0),
                    std::max(v[1], v[3]) + (vertical ? 0 : v[4])};
        }
        case ItemKind::kMonoBitmap: {
            const auto& b = std::get<MonoBitmapRecord>(item.record);
            return {b.x, b.y, b.x + Clamp32(b.width * b.xScale), item.y};
        }
        case ItemKind::kPicture: {
            const auto& p = std::get<PictureRecord>(item.record);
            const std::int32_t imageWidth = p.image ? p.image->GetWidth() : 0;
            const std::int32_t width = p.width >= 0 ? p.width : Clamp32(imageWidth * p.xScale);
            // A picture with its own size ends at that height; item.y was computed from the scale
            // factor and applies to the others.
            const std::int32_t bottom = p.width >= 0 ? p.y + p.height : item.y;
            return {p.x, p.y, p.x + width, bottom};
        }
        default:
            return {};
    }
}

void KvPage::Draw(gdi::DeviceContext& dc) {
    if (layoutPending_) Layout();
    Kv::FontInstaller::InstallAll();
    gdi::RectL clip;
    // A null clip region turns culling off, so all items are drawn.
    const bool all = dc.GetClipBox(clip) == gdi::kNullRegion;
    // Moves the clip box into page coordinates and widens it by 5 on each side: a left edge of 100
    // with an offset of -50 becomes 145.
    clip = {clip.left - 5 - offset_.x, clip.top - 5 - offset_.y, clip.right + 5 - offset_.x,
            clip.bottom + 5 - offset_.y};
    // Keeps the context's font for the end of the drawing; the page's own fonts are destroyed on a
    // change of zoom and must not stay selected.
    gdi::Font* previousFont = dc.SelectFont(nullptr);
    dc.SetBkMode(gdi::kTransparent);
    DrawPanels(dc, clip, all);
    for (ColumnBlock& block : blocks_) {
        std::int32_t lineTop = 0;
        const PageItem* before = nullptr;
        for (PageItem& item : block.items) {
            // A text item starts a line unless the item directly before it is text at the same y.
            // The other runs are skipped here because DrawTextLine draws the whole line from its
            // start.
            const bool lineStart =
                IsText(item) && !(before && IsText(*before) && before->y == item.y);
            before = &item;
            if (IsText(item) && !lineStart) continue;
            const gdi::RectL bounds = Bounds(item, lineTop);
            // Updated after the bounds were taken from the old value but before the clip test, so
            // a line that is not drawn still counts as the top of the next one.
            if (IsText(item)) lineTop = item.y;
            if (!all && !Meets(bounds, clip)) continue;
            switch (item.kind) {
                case ItemKind::kListingText:
                    DrawTextLine(dc, item, false);
                    break;
                case ItemKind::kHeading:
                case ItemKind::kHeading1:
                case ItemKind::kHeading2:
                    DrawHeading(dc, item);
                    break;
                case ItemKind::kRule:
                    DrawRule(dc, item);
                    break;
                case ItemKind::kMonoBitmap:
                    DrawMonoBitmap(dc, item);
                    break;
                case ItemKind::kPicture:
                    DrawPicture(dc, item);
                    break;
                default:
                    break;
            }
        }
    }
    // Comes last so that the black bar covers the normal drawing of the same line. The highlight
    // covers the runs from the selected item on, and printing leaves it out.
    if (!dc.IsPrinting() && selected_ && IsText(*selected_)) DrawTextLine(dc, *selected_, true);
    dc.SelectFont(previousFont);
}

}  // namespace KVF
