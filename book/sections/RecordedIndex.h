#pragma once
// An index known by its book-file record: its kind, its files and, for the article and
// outline kinds, the section whose document it reads. It keeps what the record gives so the
// book reads and writes back whole. It stands for the kinds whose searches are not built:
// it finds nothing and has no entries.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/sections/Index.h"

namespace Kv {

class Section;

class RecordedIndex : public Index {
public:
    struct Files {
        // Full paths: the main file and, for free text, the flat and compressed flat files.
        std::string main;
        std::string flat;
        std::string compressedFlat;
        // The three files as the book file names them.
        std::string writtenMain;
        std::string writtenFlat;
        std::string writtenCompressedFlat;
        // The last file field given, as written.
        std::string Written() const;
    };

    // What a book-file record says of an index.
    struct Record {
        std::string name;
        std::int32_t roleId = 0;
        std::int32_t sectionType = 0;
        std::string languageCode = "enu";
        std::int32_t kind = 0;
        Files files;
        bool aggregate = false;
        // The section whose document the article and outline kinds read.
        Section* owner = nullptr;
    };
    using Maker = std::function<std::unique_ptr<RecordedIndex>(Record)>;

    explicit RecordedIndex(Record record);

    // Installs the class that searches one kind; the index layer above does so at start-up,
    // before books are read. Safe from any thread.
    static void InstallKind(std::int32_t kind, Maker maker);
    // An index for the record: the installed class of its kind, or a RecordedIndex.
    static std::unique_ptr<RecordedIndex> Make(Record record);

    std::int32_t GetKind() const override { return kind_; }
    // Map-file indexes add '|' and the file as written.
    void WriteDescriptor(std::ostream& out) const override;
    void Unload() override {}
    std::vector<IndexHit> FindMatches(std::string&, bool*, bool*) override;
    IndexHit FirstEntry() override;
    IndexHit NextEntry() override;
    std::string GetHitText(const IndexHit&) override { return {}; }
    PageLocation GetHitTarget(const IndexHit&) override { return {}; }
    // The whole "Index4.0" record after its first field: name, role id, kind, main file,
    // language code and, for free text, the flat files; all as the book file names them.
    std::string RecordText() const;

    // The pages of a page-description section as its list file gives them.
    struct ListedPages {
        std::int16_t firstPage = -1;
        std::int16_t pageCount = 0;
        // The section type the list gives, else the index's own.
        std::int32_t sectionType = 0;
    };
    // The page-range and government list kinds answer from their file; other kinds have none.
    virtual std::optional<ListedPages> GetListedPages() { return std::nullopt; }
    // Tells a list index the section it belongs to.
    virtual void SetSection(Section* section) { owner_ = section; }

    const Files& GetFiles() const { return files_; }
    bool IsAggregate() const { return aggregate_; }
    Section* GetOwner() const { return owner_; }

protected:
    // Browsing of the kinds that keep their entries in a vector in entry-number order, each
    // entry with its `number`: the first entry, the entry after the cursor, an entry by hit
    // (std::out_of_range for a number outside the vector).
    template <class Entry>
    IndexHit FirstOf(const std::vector<Entry>& entries, std::size_t& cursor) {
        cursor = 0;
        SetAtEnd(entries.empty());
        return IndexHit(entries.empty() ? 0 : entries.front().number);
    }
    template <class Entry>
    IndexHit NextOf(const std::vector<Entry>& entries, std::size_t& cursor) {
        if (IsAtEnd()) return IndexHit(0);
        ++cursor;
        if (cursor >= entries.size()) {
            SetAtEnd(true);
            return IndexHit(0);
        }
        return IndexHit(entries[cursor].number);
    }
    template <class Entry>
    static const Entry& EntryByNumber(const std::vector<Entry>& entries, const IndexHit& hit) {
        const std::int32_t number = hit.GetEntry();
        if (number < 0 || static_cast<std::size_t>(number) >= entries.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return entries[static_cast<std::size_t>(number)];
    }

private:
    std::int32_t kind_;
    Files files_;
    bool aggregate_;
    Section* owner_;
};

}  // namespace Kv
