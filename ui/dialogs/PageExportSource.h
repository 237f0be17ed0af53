#pragma once
// What the page export dialogs read of the view they export from: the window they sit over,
// the book, section and page it shows, the page control showing it and the document's
// catalogue. The main view implements it.

#include <cstdint>

class wxWindow;
namespace Kv {
class Archive;
class Book;
class Section;
}  // namespace Kv
namespace MFC_Controls {
class PdfCtrl;
}

class PageExportSource {
public:
    virtual wxWindow* GetExportWindow() = 0;
    virtual Kv::Book* GetCurrentBook() const = 0;
    virtual Kv::Section* GetSection() const = 0;
    // The shown page index; -1 when no page is shown.
    virtual std::int32_t GetPageIndex() const = 0;
    virtual MFC_Controls::PdfCtrl* GetPageControl() const = 0;
    // The catalogue the program opened, also while a tear page of another one shows.
    virtual Kv::Archive* GetDocumentCatalogue() const = 0;

protected:
    ~PageExportSource() = default;
};
