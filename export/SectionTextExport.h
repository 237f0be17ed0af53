#pragma once
// The section's data for the web site as '|'-separated text files in an export root:
// "<G>section.out" (the section), "<G>page_label.out" (one record per page) and
// "<G>section_index.out" (one record per index), G the group type in three digits, and every
// index's own text export. A value that holds '|', a carriage return or a line feed has them
// written as "%7C", "%0D" and "%0A", so it cannot split its record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace v5r {
class TaskProgress;
}

namespace Kv {

class SectionPDF;

class SectionTextExport {
public:
    explicit SectionTextExport(SectionPDF& section) : section_(section) {}

    // Reopens the section's document and writes the files that are out of date (or all of
    // them with force); kind is the web-edition kind that gives the layout code. The files of
    // the export (those of its group's prefix ending in ".out") change together or not at all
    // (FileSetReplacement); nothing else in the root is touched. Waits for the root's turn
    // and a shared turn of every folder above it (ExportLock::InOrder).
    void Export(const std::string& root, const std::string& firstKey, const std::string& secondKey,
                bool force, std::int32_t kind, const std::shared_ptr<v5r::TaskProgress>& progress);

    // The value as one field of a record.
    static std::string Field(std::string_view value);
    // The layout code of "section.out" for a kind and group type.
    static std::int32_t LayoutCode(std::int32_t kind, std::int32_t groupType, std::int32_t flashLayout);

private:
    // Writes the files into root, a folder name that ends in '/'.
    void WriteFiles(const std::string& root, bool force, std::int32_t kind,
                    const std::shared_ptr<v5r::TaskProgress>& progress);
    std::string Record(std::initializer_list<std::string> fields) const;
    // Each file is written whole before it replaces the one before; a failure throws
    // PublishFailure and leaves the earlier file as it was.
    void WriteSection(const std::string& file, std::int32_t kind);
    void WritePageLabels(const std::string& file,
                         const std::shared_ptr<v5r::TaskProgress>& progress);
    void WriteIndexList(const std::string& file);
    // Whether the document opens at a page, and which.
    bool OpenAction(std::int32_t& page);

    SectionPDF& section_;
    std::string first_;
    std::string second_;
    std::string group_;
};

}  // namespace Kv
