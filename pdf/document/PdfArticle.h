#pragma once
// One article thread of a document (/Threads of the catalogue): a thread dictionary with its
// first bead (/F) and its information dictionary (/I) whose /Title names the article.
//
// Titles are cleaned by CompactSpaces and cached; a change of thread drops the cache.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PdfBead;
class PdfDirectObj;
class PdfPage;

class PdfArticle {
public:
    PdfArticle() = default;
    explicit PdfArticle(PdfDirectObj* thread) : thread_(thread) {}
    PdfArticle(const PdfArticle& other) : thread_(other.thread_) {}
    PdfArticle& operator=(const PdfArticle& other);
    ~PdfArticle();

    PdfDirectObj* GetThread() const { return thread_; }
    void SetThread(PdfDirectObj* thread);

    // The title, or its upper-case form; empty when /I or /Title is missing.
    void GetTitle(std::string& out, bool upper);
    const std::string& GetTitleUpper();
    // The object number of the first bead as text; empty when /F is not a reference.
    std::string GetFirstBeadRef() const;
    // The first bead, or null when the thread has none.
    std::unique_ptr<PdfBead> GetFirstBead() const;
    // The page index of the first bead's page; -1 when it names no page of the document.
    std::int32_t GetFirstBeadPageNumber() const;
    // The page of the first bead from the document's page ring; null when it names no page.
    PdfPage* GetFirstBeadPage() const;

private:
    void LoadTitles();

    PdfDirectObj* thread_ = nullptr;
    std::optional<std::string> title_;
    std::optional<std::string> titleUpper_;
};
