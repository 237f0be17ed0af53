#pragma once
// What the main view reads of the program's document: the catalogue, the tear-pages catalogue
// and the book, section and heading asked for; the title the view sets. The application's
// document implements it.

#include <memory>
#include <string>

namespace Kv {
class Archive;
}

class ViewDocument {
public:
    virtual Kv::Archive* GetCatalogue() = 0;
    virtual Kv::Archive* GetTearPages() = 0;
    // The same, held, for the view's history entries that show a tear page.
    virtual const std::shared_ptr<Kv::Archive>& GetHeldTearPages() const = 0;
    virtual const std::string& GetRequestedBook() const = 0;
    virtual const std::string& GetRequestedSection() const = 0;
    virtual const std::string& GetRequestedHeading() const = 0;
    virtual void SetTitle(const std::string& title) = 0;

protected:
    ~ViewDocument() = default;
};
