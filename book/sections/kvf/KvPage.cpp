/*
 * Builds a page in memory from a text header file and a text page file, and reads the bitmaps its
 * items name. Load reads the header first, because its columns, indents and relative flag steer
 * the page records; each page line then goes by its tag to a method that appends an item to the
 * current column block. Finish works out the page size, drops overprinted text and ends the
 * building. Items, blocks and links hold plain pointers to one another, so elements must stay at
 * their addresses while more are added, and an item may be erased only through Remove.
 */
#include "book/sections/kvf/KvPage.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "book/sections/RecordScanner.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/streams/V5R_Fstream.h"

namespace KVF {

namespace {

// Lines of a one-bit bitmap file before its rows are read into a 253-character buffer.
constexpr std::size_t kBitmapHeaderLine = 253;
constexpr std::size_t kMaxBitmapRowLine = std::size_t{1} << 20;
// Checked before the pixel buffer is allocated, so the sizes written in a damaged file cannot ask
// for more than 16 MiB.
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{1} << 24;
constexpr std::int32_t kMaxFixedColumns = 4;
// A free-form geometry record holds two positions more than its columns, so the header's positions
// need room for 10.
constexpr std::int32_t kMaxFreeColumns = 8;
constexpr std::size_t kMaxFontFileName = 15;
constexpr std::size_t kMaxFaceName = 31;
// The font description of the header's fonts: TrueType outlines only, proof quality.
constexpr std::int32_t kOutTrueTypeOnly = 7;
constexpr std::int32_t kProofQuality = 2;

// Coordinates come from files and can be any number; a result out of range sticks at the nearest
// limit instead of overflowing.
std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Add(std::int32_t a, std::int64_t b) { return Saturate(std::int64_t{a} + b); }

// Reads one line into line, keeping at most limit characters and dropping the CR of a CR LF;
// tooLong tells that the line held more, the rest of which is consumed, and ended that a line
// feed ended it. False at the end.
bool NextLine(std::streambuf& buf, std::string& line, std::size_t limit, bool& tooLong,
              bool& ended) {
    line.clear();
    tooLong = false;
    int c = buf.sbumpc();
    // ended is left as the line before set it. ForEachRecord relies on this to know, after its
    // loop, whether the last line was complete.
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        // One character beyond the limit is kept, so that a line of exactly limit characters
        // followed by CR LF still passes: the CR is dropped below before the length is tested.
        if (line.size() <= limit) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
        c = buf.sbumpc();
    }
    ended = c == '\n';
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > limit) tooLong = true;
    return true;
}

bool NextLine(std::streambuf& buf, std::string& line, std::size_t limit, bool& tooLong) {
    bool ended = false;
    return NextLine(buf, line, limit, tooLong, ended);
}

// Calls handle(tag, line) for every line of at most KvPage::kMaxLineLength characters. True
// when the file holds lines and its last one ends with a line feed, as every line of a page
// file is written; an empty file or one that stops inside a line was emptied or cut.
template <typename Handler>
bool ForEachRecord(std::istream& in, Handler handle) {
    std::string line;
    bool tooLong = false;
    bool ended = false;
    while (NextLine(*in.rdbuf(), line, KvPage::kMaxLineLength, tooLong, ended)) {
        // An overlong line is skipped as a record but still counts for ended.
        if (tooLong) continue;
        const std::string_view view(line);
        // The tag is what follows the last blank: "2 100 COL" has the tag "COL". A line without a
        // blank is its own tag, and one that ends in a blank has an empty tag, which matches
        // nothing.
        const std::size_t blank = view.rfind(' ');
        handle(blank == std::string_view::npos ? view : view.substr(blank + 1), view);
    }
    return ended;
}

// Opens a page or header file for reading; a file larger than any real one is damaged.
void OpenPageFile(V5R_Fstream& in, const std::string& path) {
    in.rdbuf()->SetSizeCeiling(KvPage::kMaxFileBytes);
    in.open(path, std::ios::in | std::ios::binary);
    // Only the size throws here. A file that did not open is left to the callers, which lets Load
    // try a second name.
    if (in.rdbuf()->PastCeiling()) throw v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
}

// The last component of a name from a file, so that it cannot leave its folder; empty for
// "." and "..".
std::string BaseName(std::string_view name) {
    // Both kinds of slash count on every platform: "..\x/a.bmp" gives "a.bmp". A name that ends in
    // a slash comes out empty.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name == "." || name == "..") return {};
    return std::string(name);
}

// The file name of a bitmap record: the base name of the first text, in lower case.
std::string BitmapName(std::string_view line) {
    std::string name = BaseName(RecordScanner::BarField(line, 1));
    v5r::ToAsciiLower(name);
    return name;
}

// A class outside 1 to 5, 0 among them, gives the default colour.
RgbColour ClassColour(std::int32_t colourClass) {
    switch (colourClass) {
        case 1:
            return {255, 0, 0};
        case 2:
            return {255, 255, 51};
        case 3:
            return {0, 0, 255};
        case 4:
            return {0, 255, 0};
        case 5:
            return {204, 204, 204};
        default:
            return {};
    }
}

std::uint8_t ColourByte(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

std::int32_t FlagDigit(char c) { return v5r::IsAsciiDigit(c) ? c - '0' : 0; }

// A byte of a one-bit bitmap row written as "0xNN, ": its bits in reverse order, inverted.
std::uint8_t MonoByte(unsigned value) {
    // For 0x01 bit 0 moves to the top, giving 0x80, and the inversion makes it 0x7F; 0x00 becomes
    // 0xFF.
    unsigned reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (value & (1U << bit)) reversed |= 0x80U >> bit;
    }
    return static_cast<std::uint8_t>(~reversed);
}

// Reads the hex number at pos and moves pos past it and the commas and blanks behind it, so that
// calls in a row walk along the line: in "0x0F, 0x80" the first call gives 15 and leaves pos at 6.
// The value may be larger than a byte; the caller masks it. False at the end of the text or at
// anything that is not a hex number.
bool ReadHexByte(std::string_view text, std::size_t& pos, unsigned& value) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // std::from_chars does not take a "0x" in base 16; it would read the 0 and stop at the x.
    if (text.substr(pos, 2) == "0x" || text.substr(pos, 2) == "0X") pos += 2;
    const auto [end, error] =
        std::from_chars(text.data() + pos, text.data() + text.size(), value, 16);
    if (error != std::errc()) return false;
    pos = static_cast<std::size_t>(end - text.data());
    while (pos < text.size() && (text[pos] == ',' || text[pos] == ' ')) ++pos;
    return true;
}

// Chooses the method that reads a record in ReadPageLine. The two picture forms share AddPicture,
// which tells them apart by this value.
enum class Parse {
    kText,
    kRule,
    kPanel,
    kMonoBitmap,
    kSizedPicture,
    kScaledPicture,
    kComment,
    kColumn,
    kPageNumber
};

}  // namespace

// What a record tag makes: how its line is read, the item kind, the alignment letter and the
// link kind; alignment tags compute a missing x from their letter.
struct RecordTag {
    std::string_view tag;
    Parse parse;
    ItemKind kind = ItemKind::kListingText;
    char alignment = 'T';
    std::int32_t linkKind = 0;
    bool aligned = false;
};

namespace {

constexpr ItemKind kText = ItemKind::kListingText;

// Matches the whole tag with its case; null for an unknown one, whose line is then ignored. The
// table is static, so the pointer stays valid. "U", "M" and "TH" share the letter of "T" but are
// aligned, so a missing x is filled in for them and not for "T".
const RecordTag* FindTag(std::string_view tag) {
    static const RecordTag kTags[] = {
        {"T", Parse::kText, kText, 'T', 0, false},
        {"LT", Parse::kText, kText, 'L', 0, true},
        {"CT", Parse::kText, kText, 'C', 0, true},
        {"RT", Parse::kText, kText, 'R', 0, true},
        {"XT", Parse::kText, kText, 'X', 0, true},
        {"MT", Parse::kText, kText, 'M', 0, true},
        {"LU", Parse::kText, kText, 'L', 6, true},
        {"CU", Parse::kText, kText, 'C', 6, true},
        {"RU", Parse::kText, kText, 'R', 6, true},
        {"XU", Parse::kText, kText, 'X', 6, true},
        {"U", Parse::kText, kText, 'T', 6, true},
        {"LM", Parse::kText, kText, 'L', 7, true},
        {"CM", Parse::kText, kText, 'C', 7, true},
        {"RM", Parse::kText, kText, 'R', 7, true},
        {"XM", Parse::kText, kText, 'X', 7, true},
        {"M", Parse::kText, kText, 'T', 7, true},
        {"LH", Parse::kText, kText, 'L', 8, true},
        {"CH", Parse::kText, kText, 'C', 8, true},
        {"RH", Parse::kText, kText, 'R', 8, true},
        {"TH", Parse::kText, kText, 'T', 8, true},
        {"H", Parse::kText, ItemKind::kHeading, 'T', 0, false},
        {"H1", Parse::kText, ItemKind::kHeading1, 'T', 0, false},
        {"H2", Parse::kText, ItemKind::kHeading2, 'T', 0, false},
        {"L", Parse::kRule, ItemKind::kRule},
        {"P", Parse::kPanel, ItemKind::kPanel},
        {"IMG", Parse::kMonoBitmap, ItemKind::kMonoBitmap},
        {"DIB", Parse::kSizedPicture, ItemKind::kPicture, 'T', 0},
        {"DIBU", Parse::kSizedPicture, ItemKind::kPicture, 'T', 6},
        {"DIBM", Parse::kSizedPicture, ItemKind::kPicture, 'T', 7},
        {"D", Parse::kScaledPicture, ItemKind::kPicture},
        {"TD", Parse::kScaledPicture, ItemKind::kPicture},
        {"%", Parse::kComment, ItemKind::kComment},
        {"COL", Parse::kColumn},
        {"BPage", Parse::kPageNumber},
    };
    for (const auto& info : kTags) {
        if (info.tag == tag) return &info;
    }
    return nullptr;
}

// Blocks whose first item comes from one of these tags do not link it to the block before.
bool IsHeadingTag(std::string_view tag) {
    return tag == "H" || tag == "H1" || tag == "H2" || tag == "LH" || tag == "CH" || tag == "RH" ||
           tag == "TH";
}

}  // namespace

// Page 123 gives "01/wp0023.kvf" and page 7 "00/wp0007.kvf". The prefix is joined on as it stands,
// so it must bring its own closing slash.
std::string KvPage::PagePath(const std::string& prefix, std::int32_t pageNumber,
                             const char* extension) {
    char name[48];
    std::snprintf(name, sizeof name, "%02d/wp%04d.%s", pageNumber / 100, pageNumber % 100,
                  extension);
    return prefix + name;
}

// Goes by number_ at the time of the call. A "BPage" record changes that number, and with it the
// folder in which the page's bitmaps are looked for.
std::string KvPage::BitmapPath(const std::string& fileName) const {
    char folder[16];
    std::snprintf(folder, sizeof folder, "%02d/", number_ / 100);
    return prefix_ + folder + fileName;
}

// Empties the containers and the pointers into them together, since the pointers would otherwise
// dangle. Any item, block or link pointer taken from the page before is dead afterwards. The zoom
// goes back to 100, never 0, as GetPageRect divides by it.
void KvPage::Clear() {
    ResetDrawing();
    blocks_.clear();
    fonts_.clear();
    links_.clear();
    block_ = nullptr;
    current_ = nullptr;
    selected_ = nullptr;
    layoutPending_ = false;
    width_ = 0;
    height_ = 0;
    zoom_ = 100;
}

std::int32_t KvPage::Load(std::int32_t kind, const std::string& prefix,
                          const std::string& headerPath, const std::string& fontFolder,
                          std::int32_t pageNumber, std::int32_t firstOffset) {
    Clear();
    kind_ = kind;
    prefix_ = prefix;
    headerPath_ = headerPath;
    fontFolder_ = fontFolder;
    number_ = pageNumber;
    firstOffset_ = firstOffset;
    ReadHeader(headerPath);
    std::string path = PagePath(prefix, pageNumber, "kvf");
    V5R_Fstream in;
    OpenPageFile(in, path);
    if (!in.is_open()) {
        // The second name is tried only when the first does not open. path changes only if that
        // works, so when both are missing the fault names the "kvf" file.
        const std::string plain = PagePath(prefix, pageNumber, "pls");
        OpenPageFile(in, plain);
        if (in.is_open()) path = plain;
    }
    if (!in.is_open()) throw v5r::FileFault::NotOpened(path);
    relativeTotal_ = 0;
    const bool whole = ForEachRecord(
        in, [this](std::string_view tag, std::string_view line) { ReadPageLine(tag, line); });
    // What was read from a cut file is thrown away before the fault is raised, so no half page is
    // left behind in the object.
    if (!whole) {
        Clear();
        throw v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
    }
    Finish();
    return 1;
}

// Starts from default values, so nothing of an earlier header survives. Unlike a page file, a
// header whose last line lacks its line feed is accepted: the result of ForEachRecord is not used.
// headerRead_ is set only once the whole file was gone through.
void KvPage::ReadHeader(const std::string& path) {
    fonts_.clear();
    header_ = PageHeader{};
    V5R_Fstream in;
    OpenPageFile(in, path);
    if (!in.is_open()) throw v5r::FileFault::NotOpened(path);
    ForEachRecord(
        in, [this](std::string_view tag, std::string_view line) { ReadHeaderLine(tag, line); });
    headerRead_ = true;
}

void KvPage::ReadHeaderLine(std::string_view tag, std::string_view line) {
    RecordScanner scan(line);
    if (tag == "FT") {
        AddFont(line);
    } else if (tag == "PD") {
        ReadGeometry(line, false);
    } else if (tag == "PF") {
        ReadGeometry(line, true);
    } else if (tag == "ID") {
        // Read into locals first, so that a record with only one number changes neither indent.
        std::int32_t indent1 = 0;
        std::int32_t indent2 = 0;
        if (scan.Int(indent1) && scan.Int(indent2)) {
            header_.indent1 = indent1;
            header_.indent2 = indent2;
        }
    } else if (tag == "LD") {
        // The leader is the very first character of the line, even if that is a blank.
        if (!line.empty()) header_.leader = line.front();
    } else if (tag == "YD") {
        std::int32_t value = 0;
        // Only the value 1 turns relative positions on, while for "TA" below any value but 0
        // counts.
        if (scan.Int(value)) header_.relative = value == 1;
    } else if (tag == "TA") {
        std::int32_t value = 0;
        if (scan.Int(value)) header_.baseline = value != 0;
    }
}

void KvPage::AddFont(std::string_view line) {
    RecordScanner scan(line);
    FontEntry font;
    // A record that breaks off or does not fit the pattern adds no font at all, rather than one
    // with part of its values.
    if (!scan.Int(font.id) || !scan.Int(font.size) || !scan.Real(font.sizeFactor)) return;
    std::string fileName;
    // A bar straight after the size factor means that the font has no file name, which then stays
    // empty.
    if (!scan.Literal(" |")) {
        if (!scan.Word(fileName, kMaxFontFileName) || !scan.Literal(" |")) return;
    }
    const std::string_view face = RecordScanner::BarField(line, 1);
    if (face.size() > kMaxFaceName) return;
    font.fileName = BaseName(fileName);
    font.faceName = std::string(face);
    font.outputPrecision = kOutTrueTypeOnly;
    font.quality = kProofQuality;
    fonts_.push_back(std::move(font));
}

void KvPage::ReadGeometry(std::string_view line, bool freeForm) {
    RecordScanner scan(line);
    // The numbers go into a copy that replaces the header's values only at the end, so a record
    // that is cut short or has too many columns leaves the earlier geometry whole.
    PageHeader geometry = header_;
    const std::int32_t maxColumns = freeForm ? kMaxFreeColumns : kMaxFixedColumns;
    if (!scan.Int(geometry.width) || !scan.Int(geometry.columns) || geometry.columns < 0 ||
        geometry.columns > maxColumns) {
        return;
    }
    // A free-form record with 3 columns holds 5 positions; a fixed one holds 6 whatever its column
    // count. A wrong count here would shift every number read after it.
    const std::int32_t positions = freeForm ? geometry.columns + 2 : kMaxFixedColumns + 2;
    geometry.positions = {};
    for (std::int32_t i = 0; i < positions; ++i) {
        if (!scan.Int(geometry.positions[static_cast<std::size_t>(i)])) return;
    }
    if (!scan.Int(geometry.columnWidth) || !scan.Int(geometry.gutter) ||
        !scan.Int(geometry.marginV1) || !scan.Int(geometry.marginV2) ||
        !scan.Int(geometry.marginLeft) || !scan.Int(geometry.marginRight)) {
        return;
    }
    header_ = geometry;
}

void KvPage::ReadPageLine(std::string_view tag, std::string_view line) {
    const RecordTag* info = FindTag(tag);
    if (!info) return;
    switch (info->parse) {
        case Parse::kText:
            AddText(*info, tag, line);
            break;
        case Parse::kRule:
            AddRule(line);
            break;
        case Parse::kPanel:
            AddPanel(line);
            break;
        case Parse::kMonoBitmap:
            AddMonoBitmap(line);
            break;
        case Parse::kSizedPicture:
        case Parse::kScaledPicture:
            AddPicture(*info, tag, line);
            break;
        case Parse::kComment: {
            PageItem item;
            item.kind = ItemKind::kComment;
            // The whole line is kept, tag included. The comment goes through Append like any item,
            // so it can become the previous of the next one.
            item.record = std::string(line);
            Append(std::move(item), false);
            break;
        }
        case Parse::kColumn:
            StartBlock(line);
            break;
        case Parse::kPageNumber: {
            RecordScanner scan(line);
            scan.Int(number_);
            break;
        }
    }
}

void KvPage::StartBlock(std::string_view line) {
    RecordScanner scan(line);
    ColumnBlock block;
    if (scan.Int(block.index)) scan.Int(block.y);
    // Column indexes start at 1. Any other index puts the block at x 0, which ApplyAlignment takes
    // to mean outside the columns.
    const bool placed = block.index >= 1 && block.index <= header_.columns;
    block.x = placed ? header_.positions[static_cast<std::size_t>(block.index)] : 0;
    block.left = Add(block.x, header_.indent1);
    block.right = Add(block.x, header_.indent2);
    // The last item of the block before, or null if that block got none. It must be taken before
    // current_ is reset; Append uses it to link across blocks.
    block.lastBefore = current_;
    blocks_.push_back(std::move(block));
    block_ = &blocks_.back();
    current_ = nullptr;
    // Relative y values start again from 0 in each block.
    relativeTotal_ = 0;
}

ColumnBlock& KvPage::CurrentBlock() {
    if (!block_) {
        // Records before the first "COL" record go into a full-width block of their own.
        ColumnBlock block;
        block.left = header_.indent1;
        block.right = header_.indent2;
        blocks_.push_back(std::move(block));
        block_ = &blocks_.back();
    }
    return *block_;
}

// Puts the item at the end of the current block and links it to the one before. The first item of
// a block with an index above 1 links to the last item of the block before, so a listing can run
// on from column 1 to column 2; a heading tag or a block of index 0 or 1 starts without that link.
// The reference returned stays valid until the item is removed, as a list does not move its
// elements.
PageItem& KvPage::Append(PageItem item, bool headingStart) {
    ColumnBlock& block = CurrentBlock();
    item.block = &block;
    if (current_) {
        item.previous = current_;
    } else if (block.index > 1 && !headingStart) {
        item.previous = block.lastBefore;
    }
    block.items.push_back(std::move(item));
    current_ = &block.items.back();
    return *current_;
}

// With the relative flag set, each y is a step from the one before: 100, 12, 12 becomes 100, 112,
// 124. Each call moves the total, so it must be made once for each y, in the order of the file.
std::int32_t KvPage::Relative(std::int32_t y) {
    if (!header_.relative) return y;
    relativeTotal_ = Add(relativeTotal_, y);
    return relativeTotal_;
}

void KvPage::AddText(const RecordTag& info, std::string_view tag, std::string_view line) {
    // The fields read "x y (fid:size) C(class)". Reading stops at the first one that does not fit;
    // the rest keep their defaults and the item is still added.
    RecordScanner scan(line);
    PageItem item;
    item.kind = info.kind;
    TextRun run;
    run.alignment = info.alignment;
    (void)(scan.Int(item.x) && scan.Int(item.y) && scan.Literal(" (f") && scan.Int(run.fontId) &&
           scan.Literal(":") && scan.Int(run.fontSize) && scan.Literal(") C(") &&
           scan.Int(run.colourClass));
    // Done before the test below, so that a text left out still moves the running total for the
    // records after it.
    item.y = Relative(item.y);
    const bool plain = tag == "T";
    if (plain && run.colourClass == 2) return;
    run.text = std::string(RecordScanner::BarField(line, 1));
    item.record = std::move(run);
    // The item must be appended before the steps below: they use its block and previous item, and
    // links keep its final address.
    PageItem& added = Append(std::move(item), IsHeadingTag(tag));
    if (info.aligned) ApplyAlignment(info.alignment, added);
    if (info.linkKind != 0) AddLink(added, info.linkKind, line);
    if (plain) ApplyListingRules(added);
}

void KvPage::ApplyAlignment(char letter, PageItem& item) {
    item.Text()->alignment = letter;
    // Only an x of -1 counts as missing. In a column at 100 of width 60, 'L' gives 100, 'C' 130
    // and 'R' 160; outside the columns the left margin and the page width take their place. The
    // letter 'X' leaves the -1.
    if (item.x != -1) return;
    const std::int32_t blockX = item.block->x;
    const bool inColumn = blockX != 0;
    switch (letter) {
        case 'C':
            item.x = inColumn ? Add(blockX, header_.columnWidth / 2)
                              : Add(header_.marginLeft, header_.width / 2);
            break;
        case 'L':
        case 'M':
        case 'T':
            item.x = inColumn ? blockX : header_.marginLeft;
            break;
        case 'R':
            item.x = inColumn ? Add(blockX, header_.columnWidth)
                              : Add(header_.marginLeft, header_.width);
            break;
        default:
            break;
    }
}

// Copies the position, font and colour of item but takes its own text and alignment. It appends to
// the current block, so the run follows item only while item, or a run inserted for it, is the
// last one there.
PageItem& KvPage::InsertRunAfter(PageItem& item, std::string text, char alignment) {
    const TextRun& from = *item.Text();
    PageItem run;
    run.kind = item.kind;
    run.x = item.x;
    run.y = item.y;
    run.record = TextRun{from.fontId, from.fontSize, from.colourClass, alignment, std::move(text)};
    return Append(std::move(run), false);
}

// Tries the rules in turn and stops at the first that applies: a tail of leaders, a phone number
// at the end, then a cross-reference. The item must be a text that was just appended, as the runs
// split off go right behind it.
void KvPage::ApplyListingRules(PageItem& item) {
    TextRun& run = *item.Text();
    const char leader = header_.leader;
    const std::size_t size = run.text.size();
    // If the text is nothing but leaders the search gives npos, and npos + 1 wraps to 0, so
    // leaders equals size and the test below lets the text be. "Smith ...." has size 10 and its
    // last other character at 5, so leaders is 4; it splits into "Smith" and "....".
    const std::size_t leaders = size - std::min(size, run.text.find_last_not_of(leader) + 1);
    if (leaders >= 2 && leaders < size && run.text[size - leaders - 1] != '|') {
        std::string tail = run.text.substr(size - leaders);
        run.text.erase(size - leaders);
        if (run.text.back() == ' ') run.text.pop_back();
        InsertRunAfter(item, std::move(tail), run.alignment);
        return;
    }
    const std::size_t phone = PhoneTailLength(run.text);
    const PageItem* previous = item.previous;
    const std::int32_t rightEdge = Add(item.block->x, header_.columnWidth);
    // First item on its line: the name and the number share one run, which is split. A run that is
    // only a number stays as it is, and the return keeps it from the cross-reference rule.
    if (previous && previous->y != item.y && phone > 0) {
        if (run.text.size() > phone) SplitPhoneTail(item, phone);
        return;
    }
    // The number is a run of its own behind a listing text on the same line, so it moves to the
    // right edge of the column. If the run before holds only leaders, or nothing, it becomes the
    // 'M' run between the two.
    if (previous && previous->y == item.y && previous->kind == ItemKind::kListingText &&
        phone > 0) {
        TextRun& before = *item.previous->Text();
        if (before.text.find_first_not_of(leader) == std::string::npos) before.alignment = 'M';
        run.alignment = 'R';
        item.x = rightEdge;
        return;
    }
    if (IsCrossReference(run.text)) {
        run.alignment = 'R';
        item.x = rightEdge;
    }
}

// Cuts the number off the end and sets it right-aligned at the column's edge. With the leader '.',
// "Smith J .... 555-1234" and a tail of 8 become "Smith J ", a single "." aligned 'M', and
// "555-1234". tailLength must be below the length of the text, which the caller checks.
void KvPage::SplitPhoneTail(PageItem& item, std::size_t tailLength) {
    TextRun& run = *item.Text();
    const char leader = header_.leader;
    std::string phone = run.text.substr(run.text.size() - tailLength);
    run.text.erase(run.text.size() - tailLength);
    std::size_t end = run.text.size();
    while (end > 0 && run.text[end - 1] == ' ') --end;
    // Counts back over the leaders that end the text once its closing blanks are passed; start
    // equal to end means there are none, and the text then stays as it is.
    std::size_t start = end;
    while (start > 0 && run.text[start - 1] == leader) --start;
    if (start < end && start > 0) {
        run.text.erase(start);
        InsertRunAfter(item, std::string(1, leader), 'M');
    } else if (start < end) {
        run.alignment = 'M';
    }
    PageItem& phoneRun = InsertRunAfter(item, std::move(phone), 'R');
    phoneRun.x = Add(item.block->x, header_.columnWidth);
}

// Link and item point to each other, so both must stay in place; Remove takes the link away with
// its item. The target is the second bar text of the line.
void KvPage::AddLink(PageItem& item, std::int32_t kind, std::string_view line) {
    PageLink& link = links_.emplace_back();
    link.kind = kind;
    link.target = std::string(RecordScanner::BarField(line, 2));
    link.item = &item;
    item.link = &link;
}

void KvPage::AddRule(std::string_view line) {
    RecordScanner scan(line);
    RuleRecord rule;
    std::size_t read = 0;
    while (read < rule.values.size() && scan.Int(rule.values[read])) ++read;
    if (read < rule.values.size()) rule.values[5] = 0;
    // Values 1 and 3 are the y values. They go through Relative only if the line held them, so a
    // short record does not disturb the running total; in relative mode the second is a step from
    // the first.
    if (read > 1) rule.values[1] = Relative(rule.values[1]);
    if (read > 3) rule.values[3] = Relative(rule.values[3]);
    PageItem item;
    item.kind = ItemKind::kRule;
    item.x = rule.values[0];
    item.y = rule.values[1];
    item.record = rule;
    Append(std::move(item), false);
}

void KvPage::AddPanel(std::string_view line) {
    RecordScanner scan(line);
    PanelRecord panel;
    std::size_t read = 0;
    while (read < panel.values.size() && scan.Int(panel.values[read])) ++read;
    // The y values stand at 1, 3, 5 and 7 and are made absolute in that order, each counted from
    // the one before in relative mode.
    for (std::size_t y = 1; y < 8 && y < read; y += 2) panel.values[y] = Relative(panel.values[y]);
    PageItem item;
    item.kind = ItemKind::kPanel;
    item.x = panel.values[0];
    item.y = panel.values[1];
    item.record = panel;
    Append(std::move(item), false);
}

void KvPage::AddMonoBitmap(std::string_view line) {
    RecordScanner scan(line);
    PageItem item;
    item.kind = ItemKind::kMonoBitmap;
    MonoBitmapRecord bitmap;
    (void)(scan.Int(item.x) && scan.Int(item.y) && scan.Real(bitmap.xScale) &&
           scan.Real(bitmap.yScale) && scan.Literal(" C(") && scan.Int(bitmap.colourClass));
    item.y = Relative(item.y);
    // Only the name is kept here. The file is opened when ReadMonoBitmap is called, so a missing
    // bitmap does not make the page fail to load.
    bitmap.fileName = BitmapName(line);
    item.record = std::move(bitmap);
    Append(std::move(item), false);
}

void KvPage::AddPicture(const RecordTag& info, std::string_view tag, std::string_view line) {
    RecordScanner scan(line);
    PageItem item;
    item.kind = ItemKind::kPicture;
    PictureRecord picture;
    if (info.parse == Parse::kSizedPicture) {
        // The starting values count if the record breaks off early: no fit, no tint and a colour
        // of 0, 0, 0.
        char fit = '0';
        char tint = '0';
        std::int32_t rgb[3] = {};
        (void)(scan.Int(item.x) && scan.Int(item.y) && scan.Int(picture.width) &&
               scan.Int(picture.height) && scan.Literal(" ") && scan.Char(fit) &&
               scan.Literal(" ") && scan.Char(tint) && scan.Literal(" RGB(") && scan.Int(rgb[0]) &&
               scan.Literal(",") && scan.Int(rgb[1]) && scan.Literal(",") && scan.Int(rgb[2]));
        picture.fit = FlagDigit(fit) != 0;
        picture.tintFlags = FlagDigit(tint);
        picture.colour = {ColourByte(rgb[0]), ColourByte(rgb[1]), ColourByte(rgb[2])};
    } else {
        (void)(scan.Int(item.x) && scan.Int(item.y) && scan.Real(picture.xScale) &&
               scan.Real(picture.yScale));
        // A copy tries the " C(" form, so that scan still stands at the same place for " RGB(" if
        // it fails. With neither form the picture keeps its default colour.
        RecordScanner colour = scan;
        std::int32_t colourClass = 0;
        std::int32_t rgb[3] = {};
        if (colour.Literal(" C(") && colour.Int(colourClass)) {
            picture.colour = ClassColour(colourClass);
        } else if (scan.Literal(" RGB(") && scan.Int(rgb[0]) && scan.Literal(",") &&
                   scan.Int(rgb[1]) && scan.Literal(",") && scan.Int(rgb[2])) {
            picture.colour = {ColourByte(rgb[0]), ColourByte(rgb[1]), ColourByte(rgb[2])};
        }
        picture.tintFlags = tag == "TD" ? 0 : 1;
    }
    item.y = Relative(item.y);
    picture.fileName = BitmapName(line);
    item.record = std::move(picture);
    PageItem& added = Append(std::move(item), false);
    if (info.linkKind != 0) AddLink(added, info.linkKind, line);
}

// Every pointer to the item is mended before it is erased. All blocks are searched, since the
// first item of a later block can link back to this one. Only iterators to the erased item become
// invalid.
void KvPage::Remove(ColumnBlock& block, std::list<PageItem>::iterator item) {
    PageItem* removed = &*item;
    for (ColumnBlock& each : blocks_) {
        if (each.lastBefore == removed) each.lastBefore = removed->previous;
        for (PageItem& other : each.items) {
            if (other.previous == removed) other.previous = removed->previous;
        }
    }
    if (removed->link) {
        links_.remove_if([removed](const PageLink& link) { return link.item == removed; });
    }
    block.items.erase(item);
}

// Drops a text that is printed again in the same place in another colour, keeping the later one:
// the same name at 10, 20 first in class 0 and then in class 1 leaves only class 1. Two equal
// texts of the same colour both stay.
void KvPage::RemoveOverprints() {
    for (ColumnBlock& block : blocks_) {
        for (auto it = block.items.begin(); it != block.items.end();) {
            const TextRun* run = it->Text();
            bool overprinted = false;
            for (auto next = std::next(it); run && next != block.items.end(); ++next) {
                const TextRun* later = next->Text();
                // Only an unbroken run of texts at the same spot is compared; the first item of
                // another kind or place ends the search.
                if (!later || next->x != it->x || next->y != it->y) break;
                if (later->fontId == run->fontId && later->fontSize == run->fontSize &&
                    later->colourClass != run->colourClass && later->text == run->text) {
                    overprinted = true;
                    break;
                }
            }
            // The iterator moves on before Remove erases its item, which would leave it invalid.
            const auto current = it++;
            if (overprinted) Remove(block, current);
        }
    }
}

void KvPage::Finish() {
    width_ = Add(Add(header_.width, header_.marginLeft), header_.marginRight);
    // Starting at 0 gives a page without items the height of its two margins. Only the y of each
    // item counts, not its own height.
    std::int32_t lowest = 0;
    for (const ColumnBlock& block : blocks_) {
        for (const PageItem& item : block.items) lowest = std::max(lowest, item.y);
    }
    height_ = Add(Add(lowest, header_.marginV1), header_.marginV2);
    layoutPending_ = true;
    RemoveOverprints();
    block_ = nullptr;
    current_ = nullptr;
}

v5r::Rect KvPage::GetPageRect() {
    if (layoutPending_) Layout();
    // The division is done in whole numbers before the result becomes a double: a width of 1000 at
    // zoom 150 gives 666.
    const double width = std::int64_t{width_} * 100 / zoom_;
    double height = std::int64_t{height_} * 100 / zoom_;
    // A page at least as wide as it is high gets its height from its width instead: 850 gives
    // about 1100.
    if (width_ > 0 && width_ >= height_) height = width * 1.2941176470588236;
    return v5r::Rect(0, 0, width, height);
}

// The file is text: a line with the width, one with the height, one that is passed over, then a
// line of hex bytes for each row. False if the file does not open or its sizes are missing, not
// positive or too large; the record is then left as it was.
bool KvPage::ReadMonoBitmap(MonoBitmapRecord& bitmap) const {
    V5R_Fstream in(BitmapPath(bitmap.fileName), std::ios::in | std::ios::binary);
    if (!in.is_open()) return false;
    std::string line;
    bool tooLong = false;
    std::int32_t size[2] = {};
    for (std::int32_t& value : size) {
        if (!NextLine(*in.rdbuf(), line, kBitmapHeaderLine, tooLong)) return false;
        RecordScanner scan(line);
        if (!scan.Int(value)) return false;
    }
    const auto [width, height] = size;
    if (width <= 0 || height <= 0) return false;
    // Whole bytes, rounded up to an even number: a width of 8 gives 2 and one of 20 gives 4.
    // Worked out in 64 bits, so the product with the height cannot overflow before it is tested.
    const std::int64_t rowBytes = ((std::int64_t{width} + 7) / 8 + 1) / 2 * 2;
    if (rowBytes * height > kMaxBitmapBytes) return false;
    NextLine(*in.rdbuf(), line, kBitmapHeaderLine, tooLong);
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rowBytes = static_cast<std::int32_t>(rowBytes);
    bitmap.bits.assign(static_cast<std::size_t>(rowBytes * height), 0);
    // Whole groups of 8 pixels only, so never more than rowBytes. For a width of 20 two bytes are
    // read and the rest of the row stays 0.
    const auto groups = static_cast<std::size_t>(width / 8);
    for (std::int64_t row = 0; row < height; ++row) {
        // A file with too few rows is no failure: the missing rows stay 0 and the result is still
        // true.
        if (!NextLine(*in.rdbuf(), line, kMaxBitmapRowLine, tooLong)) break;
        std::uint8_t* out = bitmap.bits.data() + row * rowBytes;
        std::size_t pos = 0;
        unsigned value = 0;
        for (std::size_t group = 0; group < groups && ReadHexByte(line, pos, value); ++group) {
            out[group] = MonoByte(value & 0xFFU);
        }
    }
    return true;
}

// The image is handed over only after it has loaded, so a failure leaves the record's earlier
// image in place.
bool KvPage::LoadPicture(PictureRecord& picture) const {
    auto image = std::make_shared<DibImage>();
    if (!image->Load(BitmapPath(picture.fileName))) return false;
    picture.image = std::move(image);
    return true;
}

}  // namespace KVF
