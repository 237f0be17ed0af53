#pragma once
// The open book's sticky notes as the main view keeps them: the book's notes file in the
// user's documents folder, read when the book is first asked for and kept while it stays open.

#include <functional>
#include <memory>
#include <string>

namespace Kv {
class Book;
class StickyNoteList;
}  // namespace Kv

class ViewNotes {
public:
    ViewNotes();
    ~ViewNotes();
    ViewNotes(const ViewNotes&) = delete;
    ViewNotes& operator=(const ViewNotes&) = delete;

    // The book's notes, read from its notes file when another book's were held; tell gets what
    // reading the file reports. Null while notes and highlights are both switched off.
    Kv::StickyNoteList* For(Kv::Book& book, const std::function<void(const std::string&)>& tell);

private:
    std::unique_ptr<Kv::StickyNoteList> notes_;
    Kv::Book* book_ = nullptr;
};
