#pragma once
// A read of a file at the boundary where the program opens or reads it: whatever the layer below
// throws for the file (a parser's V5R_EXCEPTION naming its method, a standard library's error)
// becomes the file's own v5r::FileFault, so no code above the boundary sees a reader's words.
// The user's cancel (v5r::AbortException), an interrupt by Escape and a fault that already names
// a file pass as they are.

#include <utility>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"

namespace v5r {

// What read answers; fault() makes the file's fault when read throws anything else.
template <typename Read, typename Fault>
decltype(auto) ReadFile(Read&& read, Fault&& fault) {
    try {
        return std::forward<Read>(read)();
    } catch (const FileFault&) {
        throw;
    } catch (const AbortException&) {
        throw;
    } catch (const V5R_INTERRUPT_EXCEPTION&) {
        throw;
    } catch (...) {
        throw std::forward<Fault>(fault)();
    }
}

}  // namespace v5r
