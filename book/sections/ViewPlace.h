#pragma once
// What the reader has on screen, as the page-view log and the link wrapper need it: the
// catalogue of the current view state (the document's catalogue when the state names none),
// the book and the section at the state's indexes, and the machine hash that stands for the
// reader's machine. Anything the state points past is left null.

#include <cstdint>
#include <string>

namespace Kv {

class Archive;
class Book;
class Section;

struct ViewPlace {
    Archive* catalogue = nullptr;
    Book* book = nullptr;
    Section* section = nullptr;
    std::int32_t pageIndex = 0;

    static ViewPlace Current();
    // The catalogue of the open document; set by the application, read on the user-interface
    // thread.
    static void SetDocumentCatalogue(Archive* catalogue);
    // 32 zeros when no platform factory has been made.
    static std::string MachineHash();
};

}  // namespace Kv
