#pragma once
// The one start and end of the libraries in a process. Pages, the book file's section records
// and the search-index kinds live in layers above the code that uses them, so they are
// installed into the lower layers here; the application's start-up calls Start before it opens
// any catalogue, book or document, and Stop at exit. Tests, tools and benchmarks do the same.
//
// Without Start, a document refuses to serve pages and a book refuses to load or save (each
// with an exception naming the missing installation), rather than losing records.

namespace Kv {

class Libraries {
public:
    // Installs the page ring, the page picture exports, the sections' book-file reader and every
    // index kind. Calling it again is harmless. User-interface thread.
    static void Start();
    // Removes the private book fonts and their copies, and takes back the installations of
    // Start, so a book opened afterwards fails loudly. User-interface thread, at exit.
    static void Stop();
};

// Start for the life of a scope: a tool's or benchmark's main, a test program's environment.
class StartedLibraries {
public:
    StartedLibraries() { Libraries::Start(); }
    ~StartedLibraries() { Libraries::Stop(); }
    StartedLibraries(const StartedLibraries&) = delete;
    StartedLibraries& operator=(const StartedLibraries&) = delete;
};

}  // namespace Kv
