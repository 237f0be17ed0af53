#include "ui/view/ViewFailureTexts.h"

#include <vector>

#include "book/Book.h"
#include "support/core/FileFault.h"

namespace {

constexpr const char* kInternalError = "Internal Application Error";

}  // namespace

// The text of an error thrown while a place was opened.
// A file's fault and a text the program throws as a string say what failed; an exception's own
// text names the method that threw it ("PdfDocument::InitNonLinear()") or a standard library's
// ("vector::_M_range_check"), no message for a user, so such a failure names the book whose data
// could not be read.
std::string FailureText(const std::exception_ptr& error, const Kv::Book* book) {
    const std::string unreadable =
        book ? v5r::FileFault::Text(book->GetFolder(), v5r::FileFault::Kind::kUnreadable)
             : std::string(kInternalError);
    try {
        std::rethrow_exception(error);
    } catch (const v5r::FileFault& fault) {
        return fault.what();
    } catch (const std::string& thrown) {
        return thrown;
    } catch (const char* thrown) {
        return thrown ? thrown : "";
    } catch (...) {
        return unreadable;
    }
}

// The text that tells a book file that cannot be read, naming the file.
std::string BookFileFailure(const Kv::Book& book) {
    return v5r::FileFault::Text(book.GetFolder() + book.GetFileName(),
                                v5r::FileFault::Kind::kDamaged);
}

std::string EmptyBookFailure(const Kv::Book& book) {
    const std::vector<v5r::FileFault>& faults = book.GetSectionFaults();
    return faults.empty() ? BookFileFailure(book) : faults.front().what();
}

// The text of an error thrown while the file at path was read (none when the file read as no
// document): the file's own fault when the reader told one, else the file is missing or, being
// there, damaged.
std::string FileFailureText(const std::exception_ptr& error, const std::string& path) {
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const v5r::FileFault& fault) {
            return fault.what();
        } catch (...) {
            // Told by the file's state below.
        }
    }
    return v5r::FileFault::NotRead(path).what();
}
