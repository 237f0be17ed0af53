/*
 * Turns one sticky note into record lines and back. ReadFields pulls the fields through a
 * FieldReader, which remembers the first failure, so the outcome can be asked for wherever reading
 * stops. The version set on the note beforehand decides which blocks are expected, while
 * WriteFields puts out every block whatever that version is. Reading leaves the modified flag as
 * it was, so the notes list clears it after a load.
 */
#include "book/StickyNote.h"

#include <ctime>
#include <locale>
#include <sstream>
#include <vector>

#include "book/AtomicTextFile.h"
#include "book/TextRecords.h"

namespace Kv {

namespace {

// Both bounds are exclusive: a 1.0.0 note has neither block, a 1.1.0 note has the place but no
// kind or colour, and a 1.2.0 note has both.
const v5r::Version kFirstWithPlace("1.0.0");
const v5r::Version kFirstWithKind("1.1.0");

// The lines of one note, read one field at a time; a field past the end of the file, or a
// number field that does not start with a number, stops the note.
class FieldReader {
public:
    explicit FieldReader(std::istream& in) : in_(in) {}

    bool Line(std::string& out) {
        // The first failure sticks: later reads return false without touching the stream, so
        // callers can chain fields with || and still get the original cause.
        if (result_ != StickyNote::ReadResult::kComplete) return false;
        if (ReadRecordLine(in_, out)) return true;
        result_ =
            placed_ ? StickyNote::ReadResult::kCutAfterPlace : StickyNote::ReadResult::kCutShort;
        return false;
    }
    // The note's page and rectangle are read: an end of the file after them leaves a note.
    void Placed() { placed_ = true; }

    template <typename Value>
    bool Number(Value& out) {
        std::string line;
        if (!Line(line)) return false;
        if (ParseLeadingNumber(line, out)) return true;
        result_ = StickyNote::ReadResult::kDamaged;
        return false;
    }

    StickyNote::ReadResult Result() const { return result_; }

private:
    std::istream& in_;
    StickyNote::ReadResult result_ = StickyNote::ReadResult::kComplete;
    bool placed_ = false;
};

// Each break character becomes one blank, so "a\r\nb" turns into "a", two blanks and "b".
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

std::string RealText(double value) {
    std::ostringstream out;
    // A global locale with a decimal comma or digit grouping would otherwise change how the
    // numbers in the file look.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    // Starts with one empty line, so an empty text is stored as the count 1 and a blank line, and
    // "a\n" as the count 2 with "a" and a blank line.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

}  // namespace

StickyNote::StickyNote()
    : version_("1.0.0"), time_(static_cast<std::int64_t>(std::time(nullptr))) {}

void StickyNote::SetText(const std::string& text) {
    text_ = text;
    modified_ = true;
}

void StickyNote::SetTitle(const std::string& title) {
    title_ = title;
    modified_ = true;
}

void StickyNote::SetLocation(const PageLocation& location) {
    location_ = location;
    modified_ = true;
}

void StickyNote::SetKind(std::int32_t kind) {
    kind_ = kind;
    modified_ = true;
}

void StickyNote::SetCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    modified_ = true;
}

void StickyNote::SetColor(std::uint32_t colour) {
    // 0x00FFFF gives {255, 255, 0}, the default yellow; the bits above the third byte are dropped.
    colour_ = {static_cast<std::uint8_t>(colour & 0xFF),
               static_cast<std::uint8_t>((colour >> 8) & 0xFF),
               static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
    modified_ = true;
}

std::string StickyNote::GetTextForExport() const {
    if (!title_.empty()) return title_;
    // Without a line break find returns npos, and substr then takes the whole text.
    return text_.substr(0, text_.find('\n'));
}

StickyNote::ReadResult StickyNote::ReadFields(std::istream& in) {
    FieldReader reader(in);
    const bool hasKind = version_ > kFirstWithKind;
    const bool hasPlace = version_ > kFirstWithPlace;
    std::int32_t lineCount = 0;
    if (!reader.Number(id_) || !reader.Line(title_) || !reader.Number(lineCount)) {
        return reader.Result();
    }
    text_.clear();
    std::string line;
    // A count of zero or less reads no lines. If the file ends inside the text the loop just
    // stops, and the next Number call fails and returns that result.
    for (std::int32_t i = 0; i < lineCount && reader.Line(line); ++i) {
        if (i > 0) text_ += '\n';
        text_ += line;
    }
    if (hasKind) {
        // Read into a local array first, so a note that breaks off between components keeps its
        // former colour whole.
        std::uint8_t rgb[3] = {0, 0, 0};
        if (!reader.Number(kind_) || !reader.Number(rgb[0]) || !reader.Number(rgb[1]) ||
            !reader.Number(rgb[2])) {
            return reader.Result();
        }
        colour_ = {rgb[0], rgb[1], rgb[2]};
    }
    std::int32_t collapsed = 0;
    if (!reader.Number(time_) || !reader.Number(collapsed)) return reader.Result();
    collapsed_ = collapsed != 0;
    std::string cataloguePath;
    std::string bookCode;
    std::int32_t bookYear = 0;
    std::int32_t sectionIndex = 0;
    // In the oldest layout these four stay empty or zero, and the location below is built with
    // those values.
    if (hasPlace && (!reader.Line(cataloguePath) || !reader.Line(bookCode) ||
                     !reader.Number(bookYear) || !reader.Number(sectionIndex))) {
        return reader.Result();
    }
    std::int32_t pageIndex = 0;
    double box[4] = {0, 0, 0, 0};
    if (!reader.Number(pageIndex) || !reader.Number(box[0]) || !reader.Number(box[1]) ||
        !reader.Number(box[2]) || !reader.Number(box[3])) {
        return reader.Result();
    }
    // Built after all five numbers are in, so a failure above leaves the old location untouched.
    // The rectangle's first two numbers are passed a second time as the location's own
    // coordinates.
    location_ =
        PageLocation(pageIndex, box[0], box[1], {v5r::Rect(box[0], box[1], box[2], box[3])});
    location_.SetCataloguePath(cataloguePath);
    location_.SetBookCode(bookCode);
    location_.SetBookYear(bookYear);
    location_.SetSectionIndex(sectionIndex);
    // From here an end of the file counts as kCutAfterPlace and not kCutShort, so this must follow
    // the last place field and precede the three closing ones.
    reader.Placed();
    if (hasPlace && reader.Line(articleTitle_) && reader.Line(sectionName_)) {
        reader.Number(sectionType_);
    }
    return reader.Result();
}

void StickyNote::WriteFields(AtomicTextFile& file) const {
    // The order of lines has to match ReadFields exactly, since the fields carry no labels. The
    // note's own version is not written, so the file's version line must name a layout with both
    // the kind and the place.
    file.WriteLine("** StickyNote **");
    file.WriteLine(std::to_string(id_));
    file.WriteLine(OneLine(title_));
    const std::vector<std::string> lines = SplitLines(text_);
    file.WriteLine(std::to_string(lines.size()));
    for (const std::string& line : lines) file.WriteLine(OneLine(line));
    file.WriteLine(std::to_string(kind_));
    for (std::uint8_t component : colour_) file.WriteLine(std::to_string(component));
    file.WriteLine(std::to_string(time_));
    file.WriteLine(collapsed_ ? "1" : "0");
    file.WriteLine(OneLine(location_.GetCataloguePath()));
    file.WriteLine(OneLine(location_.GetBookCode()));
    file.WriteLine(std::to_string(location_.GetBookYear()));
    file.WriteLine(std::to_string(location_.GetSectionIndex()));
    file.WriteLine(std::to_string(location_.GetPageIndex()));
    // A location without rectangles still writes four numbers, because the reader counts on those
    // lines being there.
    const v5r::Rect box =
        location_.GetRectangles().empty() ? v5r::Rect() : location_.GetRectangles().front();
    for (double value : {box.x, box.y, box.width, box.height}) file.WriteLine(RealText(value));
    file.WriteLine(OneLine(articleTitle_));
    file.WriteLine(OneLine(sectionName_));
    file.WriteLine(std::to_string(sectionType_));
}

}  // namespace Kv
