#pragma once
// One sticky note or highlight on a page of a book: a text with a title, a colour and a page
// location, with the record lines it is kept as in the book's notes file.

#include <array>
#include <cstdint>
#include <istream>
#include <string>

#include "book/PageLocation.h"
#include "support/core/Version.h"

namespace Kv {

class AtomicTextFile;

class StickyNote {
public:
    static constexpr std::int32_t kNote = 0;
    static constexpr std::int32_t kHighlight = 1;

    // How far the reader got with a note's lines: all of them; the file ended in the last
    // fields, after the note's place was read; the file ended before its place; or a number
    // field held no number.
    enum class ReadResult { kComplete, kCutAfterPlace, kCutShort, kDamaged };

    // A new note: version 1.0.0, no id, yellow, made now, modified.
    StickyNote();

    const v5r::Version& GetVersion() const { return version_; }
    std::int32_t GetId() const { return id_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetTitle() const { return title_; }
    std::int64_t GetTime() const { return time_; }
    bool IsCollapsed() const { return collapsed_; }
    bool IsModified() const { return modified_; }
    const PageLocation& GetLocation() const { return location_; }
    std::int32_t GetKind() const { return kind_; }
    std::array<std::uint8_t, 3> GetColor() const { return colour_; }
    // Where the note was made: the title of the article at its place, the section's name and
    // its type number (kept in the note's last three fields).
    const std::string& GetArticleTitle() const { return articleTitle_; }
    const std::string& GetSectionName() const { return sectionName_; }
    std::int32_t GetSectionType() const { return sectionType_; }

    void SetText(const std::string& text);
    void SetTitle(const std::string& title);
    void SetLocation(const PageLocation& location);
    void SetKind(std::int32_t kind);
    void SetCollapsed(bool collapsed);
    // Red in the lowest byte, then green, then blue.
    void SetColor(std::uint32_t colour);
    void SetArticleTitle(const std::string& title) { articleTitle_ = title; }
    void SetSectionName(const std::string& name) { sectionName_ = name; }
    void SetSectionType(std::int32_t type) { sectionType_ = type; }

    // The title, or the text's first line when the title is empty.
    std::string GetTextForExport() const;

    // The notes list's own changes: the id it gives, the file version a note is read by, and
    // the flag it clears once the note is in the file.
    void SetId(std::int32_t id) { id_ = id; }
    void SetVersion(const v5r::Version& version) { version_ = version; }
    void ClearModified() { modified_ = false; }

    // Reads the note's fields (after its header line) in the layout of its version. Fields
    // not reached keep their values; a number that is not one makes the note damaged. A note
    // cut short before its place has no page to stand on and is no note to keep.
    ReadResult ReadFields(std::istream& in);
    // Writes the header line and every field in the newest layout. Line breaks in one-line
    // fields are written as blanks so that the file reads back line for line.
    void WriteFields(AtomicTextFile& file) const;

private:
    v5r::Version version_;
    std::int32_t id_ = -1;
    std::string text_;
    std::string title_;
    std::int64_t time_ = 0;
    bool collapsed_ = false;
    bool modified_ = true;
    PageLocation location_;
    std::int32_t kind_ = kNote;
    std::array<std::uint8_t, 3> colour_{255, 255, 0};
    std::string articleTitle_;
    std::string sectionName_;
    std::int32_t sectionType_ = 0;
};

}  // namespace Kv
